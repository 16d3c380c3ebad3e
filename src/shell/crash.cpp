// A fatal signal ends the game at once, with the display restored if it can be.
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

sigset_t HoldFatalSignals()
{
    sigset_t set = FatalSet(), before;
    pthread_sigmask(SIG_BLOCK, &set, &before);
    return before;
}

void ReleaseFatalSignals(const sigset_t& before) { pthread_sigmask(SIG_SETMASK, &before, NULL); }

// Xlib keeps a lock while it talks to the X server, and SDL_Quit would wait
// for it forever from a handler that ran inside: the calls that talk to X
// hold the fatal signals off, and a signal sent meanwhile waits for them.
void Flip(SDL_Surface* screen)
{
    sigset_t before = HoldFatalSignals();
    SDL_Flip(screen);
    ReleaseFatalSignals(before);
}

int PollEvent(SDL_Event* event)
{
    sigset_t before = HoldFatalSignals();
    int got = SDL_PollEvent(event);
    ReleaseFatalSignals(before);
    return got;
}
