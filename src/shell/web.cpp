// What the game does in a browser that it does not on the desktop: the
// page's animation frames run the passes, a hidden page stops the game and
// its clock, each end of the game ends the program for real and gives the
// page its status and the game's recording, and the page keeps the picture
// that ends a round. There is no console and no signal to mind.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/game.h"
#include "shell/shell.h"

extern "C" Uint32 __real_SDL_GetTicks();

namespace {

// Outlives each pass: the Up release is tested on the last event polled.
SDL_Event event = {};

// A hidden page (another tab, another app, the screen off) gets no
// animation frames, but the time goes on: the first pass back would take
// all of it as its dt, and a minute away would end the round. So the time
// spent hidden is taken out of SDL's ticks, and the sound waits too.
bool hidden = false;
Uint32 hiddenAt = 0;
Uint32 hiddenFor = 0;

EM_JS(void, WatchVisibility, (), {
    var tell = function() { _PageHidden(document.hidden ? 1 : 0); };
    Module["pageVisibility"] = tell;
    document.addEventListener("visibilitychange", tell);
    tell();
});

EM_JS(void, UnwatchVisibility, (),
    { document.removeEventListener("visibilitychange", Module["pageVisibility"]); });

// The page shows what the game is at: Start idle in the round, Sound
// crossed out while muted. It hears of each change, after the pass that
// made it, instead of guessing from the keys it passes on.
EM_JS(void, TellPage, (int round, int silent), {
    if (Module["onState"])
        Module["onState"](!!round, !!silent);
});

int toldStarted = -1;
int toldMuted = -1;

void TellState()
{
    const int started = leveli != 0;
    if (started == toldStarted && muted == toldMuted)
        return;
    toldStarted = started;
    toldMuted = muted;
    TellPage(started, muted);
}

// The time stamp of the animation frame being run: the display's own beat,
// where the moment a callback starts would wander with the browser's work.
EM_JS(double, FrameTime, (), {
    return document.timeline && document.timeline.currentTime != null
        ? document.timeline.currentTime
        : performance.now();
});

// The browser's part of a frame: from the end of the passes of its
// animation frame's task until the browser runs its next task, after it
// has drawn the picture, laid out and painted the page. A message posted
// then is that task, or the task that goes on with the frame's passes,
// whichever runs first (PassesResumed). Below 0 until the first one comes.
EM_JS(void, PassesEnded, (), {
    var p = Module["sdlPacing"];
    if (!p) {
        p = Module["sdlPacing"]
            = {channel : new MessageChannel(), restMs : -1, end : 0, waiting : false};
        // The first task after the passes, once.
        p.came = function()
        {
            if (p.waiting)
                p.restMs = performance.now() - p.end;
            p.waiting = false;
        };
        p.channel.port1.onmessage = p.came;
    }
    p.end = performance.now();
    p.waiting = true;
    p.channel.port2.postMessage(0);
});

EM_JS(void, PassesResumed, (), {
    if (Module["sdlPacing"])
        Module["sdlPacing"].came();
});

// The passes of a frame that go on after its animation frame draw into the
// screen without handing the canvas a picture: the next frame's first
// pass hands it all that changed, and the end of the game its last.
EM_JS(void, HoldPictures, (int hold), {
    if (Module["sdlVideo"])
        Module["sdlVideo"].held = !!hold;
});

EM_JS(double, BrowserMs, (), { return Module["sdlPacing"] ? Module["sdlPacing"].restMs : -1; });

// Passes back to back for the budget of each animation frame. No pass
// waits for anything: there is no frame limiter here either. A replay
// watched as fast as it goes runs its passes for a tenth of a second before
// the browser has its frame, whatever the display's pace: nobody plays it,
// and the page still answers.
PassBudget budget;

// A frame's passes run in tasks of at most this long (and a pass): the
// first in the animation frame, the rest each in a task of its own (the
// loop's "immediate" timing) after the browser has drawn the frame, so
// that the page answers between two, as on a phone whose CPU is four
// times slower no task of passes blocks it for long.
const double kTaskMs = 8.0;
bool goingOn = false;    // this frame's passes go on in a task after its animation frame
double frameElapsed = 0; // ms that this frame's passes have taken in its earlier tasks
int framePasses = 0;

// The start runs a step at a time, each in a task of its own (a message
// posted to the page: the loop's "immediate" timing), so that the page
// keeps answering and drawing between two; then the passes, at the
// animation frames.
bool starting = true;
int startSteps = 0;

void Start()
{
    if (startSteps == 0)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    starting = StartStep();
    if (startSteps++ == 0) {
        // The game's clock counts from SDL's start, the first step.
        WatchVisibility();
        atexit(UnwatchVisibility);
    }
    // The mixer lets the sound it opens play: not on a hidden page.
    if (hidden)
        SDL_PauseAudio(1);
    if (!starting)
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// The recording's end takes the data's fingerprint: made while the title
// shows, in a task of its own after the first picture, which it would
// have delayed, instead of in the pass that ends the game. A replay
// watched records nothing.
bool fingerprintAsked = false;

void MakeFingerprint(void*) { KeptFingerprint(); }

// The frame's passes are over: the next come at the next animation frame.
void FrameDone()
{
    if (!fingerprintAsked && !replayPath) {
        fingerprintAsked = true;
        emscripten_async_call(MakeFingerprint, nullptr, 0);
    }
    budget.End(frameElapsed, framePasses);
    if (goingOn) {
        goingOn = false;
        HoldPictures(0);
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}

void Frame()
{
    if (starting) {
        Start();
        return;
    }
    if (hidden) {
        if (goingOn)
            FrameDone();
        return;
    }
    if (goingOn) {
        PassesResumed();
    } else {
        budget.Begin(FrameTime(), BrowserMs());
        frameElapsed = 0;
        framePasses = 0;
    }
    const double start = emscripten_get_now();
    double elapsed = 0;
    bool more = true;
    do {
        // A replay at its pace runs the passes that are due.
        if (ReplayWait() > 0) {
            more = false;
            break;
        }
        if (GamePass(event)) {
            // What main does after the loop on the desktop.
            ShutDown();
            exit(GameQuit());
        }
        TellState();
        ++framePasses;
        elapsed = emscripten_get_now() - start;
        more = replayFast ? frameElapsed + elapsed < 100 : budget.More(frameElapsed + elapsed);
    } while (more && elapsed < kTaskMs);
    frameElapsed += elapsed;
    if (!goingOn)
        PassesEnded();
    if (!more) {
        FrameDone();
    } else if (!goingOn) {
        goingOn = true;
        HoldPictures(1);
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void PageHidden(int now)
{
    if (now == hidden)
        return;
    hidden = now;
    if (hidden) {
        hiddenAt = __real_SDL_GetTicks();
    } else {
        hiddenFor += __real_SDL_GetTicks() - hiddenAt;
    }
    SDL_PauseAudio(hidden);
}

// Linked in place of SDL_GetTicks (--wrap=SDL_GetTicks): the game's clock
// stands still while the page is hidden.
extern "C" Uint32 __wrap_SDL_GetTicks()
{
    return (hidden ? hiddenAt : __real_SDL_GetTicks()) - hiddenFor;
}

// Emscripten's exit() only halts while a main loop keeps the program alive,
// and the loop would go on drawing. Linked in place of exit (--wrap=exit),
// every end of the game (Escape, the time, the heat, the stamina, the
// hangover) stops the loop where it is; then, in a task of its own, the
// atexit handlers run (SDL_Quit) and the page's Module.onExit hears the
// status. The pass that ends a game and the end itself, together, held a
// phone's page for a tenth of a second.
namespace {

int exitStatus = 0;

void ExitNow(void*) { emscripten_force_exit(exitStatus); }

} // namespace

extern "C" [[noreturn]] void __wrap_exit(int status)
{
    exitStatus = status;
    emscripten_cancel_main_loop();
    emscripten_async_call(ExitNow, nullptr, 0);
    emscripten_unwind_to_js_event_loop();
}

// Linked in place of calloc (--wrap=calloc): memory above the heap's break
// has never been used, as a wasm memory starts and grows zeroed and the
// allocator never gives any back, so only what lies below the break the
// block was found under is zeroed. SDL's surfaces are most of the game's
// memory, and zeroing them took a phone's CPU 80 ms of the start.
extern "C" void* __wrap_calloc(size_t n, size_t size)
{
    if (size && n > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t bytes = n * size;
    char* const fresh = static_cast<char*>(sbrk(0));
    char* const p = static_cast<char*>(malloc(bytes));
    if (p && p < fresh)
        memset(p, 0, std::min<size_t>(bytes, fresh - p));
    return p;
}

extern "C" SDL_RWops* __real_SDL_RWFromFile(const char* file, const char* mode);

namespace {

int SDLCALL CloseWhole(SDL_RWops* rw)
{
    free(rw->hidden.mem.base);
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

// Linked in place of SDL_RWFromFile (--wrap=SDL_RWFromFile): a file to read
// is read whole at once. SDL's bitmap loader reads a row at a time, and
// every read is a call into the browser's file system in JavaScript: some
// thousands at the start.
extern "C" SDL_RWops* __wrap_SDL_RWFromFile(const char* file, const char* mode)
{
    if (strcmp(mode, "rb") != 0 && strcmp(mode, "r") != 0)
        return __real_SDL_RWFromFile(file, mode);
    FILE* f = fopen(file, "rb");
    long size = -1;
    if (f && fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    Uint8* bytes
        = size >= 0 && size <= INT_MAX ? static_cast<Uint8*>(malloc(size ? size : 1)) : nullptr;
    const bool whole
        = bytes && fseek(f, 0, SEEK_SET) == 0 && fread(bytes, 1, size, f) == (size_t)size;
    if (f)
        fclose(f);
    SDL_RWops* rw = whole ? SDL_RWFromConstMem(bytes, (int)size) : nullptr;
    if (!rw) {
        free(bytes);
        // SDL says why, as without the wrap.
        return __real_SDL_RWFromFile(file, mode);
    }
    rw->close = CloseWhole;
    return rw;
}

// The start is run by MainLoop, a step at a time.
void StartUp() {}

// The first step comes from a timer, not an animation frame: a page opened
// hidden starts the game too.
void MainLoop() { emscripten_set_main_loop(Frame, 1000, 1); }

// The page keeps the last frame on its canvas, and the game ends at once.
void HoldEndPicture(bool) {}

// A replay to watch comes from the page (Module.replay, its bytes) as the
// one file the command line names: the page gives --replay replay.
EM_JS(void, PutReplay, (), {
    if (Module["replay"])
        FS.writeFile("replay", Module["replay"]);
});

void StartPlatform() { PutReplay(); }
void FindData() {}

bool RecordsEveryGame() { return true; }

// The page hears how the game ended, with its recording (a game played)
// or without (a replay watched), and the line a replay of it prints.
EM_JS(void, TellEnd,
    (const char* end, int status, double clock, double lasted, unsigned passes, const char* state,
        const char* line, const Uint8* bytes, int size, int replay),
    {
        if (!Module["onGameEnd"])
            return;
        Module["onGameEnd"]({
            end : UTF8ToString(end),
            status : status,
            clock : clock,
            lasted : lasted,
            passes : passes,
            state : UTF8ToString(state),
            line : UTF8ToString(line),
            recording : size ? HEAPU8.slice(bytes, bytes + size) : null,
            replay : !!replay
        });
    });

void GameEnded(const Outcome& o, float lasted, const std::vector<Uint8>* recording, bool replay)
{
    char state[17];
    snprintf(state, sizeof state, "%08x%08x", (unsigned)(o.state >> 32), (unsigned)o.state);
    TellEnd(EndName(o.end), o.status, o.clock, lasted, o.passes, state, OutcomeLine(o).c_str(),
        recording ? recording->data() : nullptr, recording ? (int)recording->size() : 0, replay);
}

void CatchHangUp() {}
int HangUpSignal() { return 0; }
void DieOfSignal(int sig) { exit(128 + sig); }
void CatchFatalSignals() {}
void HoldFatalSignals() {}
void ReleaseFatalSignals() {}
void Flip(SDL_Surface* screen) { SDL_Flip(screen); }
int PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }
