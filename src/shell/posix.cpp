// What the game does on Linux and other POSIX systems that it does not on
// Windows: a fatal signal ends the game at once, with the display restored
// if it can be.
#include <csignal>
#include <unistd.h>

#include "shell/shell.h"

static const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static volatile sig_atomic_t fatalSignal = 0;

static sigset_t FatalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : fatalSignals)
        sigaddset(&set, sig);
    return set;
}

// If SDL_Quit hangs anyway, the alarm ends the process all the same.
static void OnAlarm(int)
{
    sigset_t set = FatalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, NULL);
    raise(fatalSignal);
    _exit(128 + fatalSignal); // not reached: the handler was reset
}

static void OnFatal(int sig)
{
    fatalSignal = sig;
    signal(SIGALRM, OnAlarm);
    alarm(1);
    RecordingStopped(sig);
    SDL_Quit(); // puts the desktop's video mode back
    raise(sig);
}

void CatchFatalSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = OnFatal;
    sigemptyset(&sa.sa_mask);
    // Reset on entry, so that raising the signal again, or a second fault
    // inside SDL_Quit, ends the process with this signal's own status;
    // not deferred, so that the raise takes effect inside the handler.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : fatalSignals)
        sigaction(sig, &sa, NULL);
}

// Holds nest (a fullscreen toggle during start-up): the outermost one keeps
// the mask it found and the last release gives it back.
static int holds = 0;
static sigset_t unheld;

void HoldFatalSignals()
{
    sigset_t set = FatalSet(), before;
    pthread_sigmask(SIG_BLOCK, &set, &before);
    if (holds++ == 0)
        unheld = before;
}

void ReleaseFatalSignals()
{
    if (holds > 0 && --holds == 0)
        pthread_sigmask(SIG_SETMASK, &unheld, NULL);
}

// Xlib keeps a lock while it talks to the X server, and SDL_Quit would wait
// for it forever from a handler that ran inside: the calls that talk to X
// hold the fatal signals off, and a signal sent meanwhile waits for them.
void Flip(SDL_Surface* screen)
{
    HoldFatalSignals();
    SDL_Flip(screen);
    ReleaseFatalSignals();
}

int PollEvent(SDL_Event* event)
{
    HoldFatalSignals();
    int got = SDL_PollEvent(event);
    ReleaseFatalSignals();
    return got;
}

// The terminal is the console, and data/ is where the game was started.
void StartPlatform() {}
void FindData() {}

// A hang-up waits for the pass to end, so that the recording ends whole.
static volatile sig_atomic_t hungUp = 0;

static void OnHangUp(int) { hungUp = 1; }

void CatchHangUp()
{
    struct sigaction sa = {};
    sa.sa_handler = OnHangUp;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, NULL);
}

int HangUpSignal() { return hungUp ? SIGHUP : 0; }

void DieOfSignal(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}
