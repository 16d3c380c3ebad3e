// The game shell: start-up, the asset catalogue, the title screen, the
// steps of one pass of the main loop, and shutdown.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

// The command line: fills fullscreenAtStart and windowScale, or prints the
// help, the version or what is wrong. -1: go on; else the status to exit
// with (0, or 64 for a bad command line).
int ParseOptions(int argc, char** argv);

// Start-up: SDL, the window, audio, every asset, the caption, the pictures.
// Ends the process with status 1 or 2 when SDL or the video mode fails.
void StartUp();
void LoadAssets();     // font, frame sets and sprites, music, levels, chunks
void LoadImages();     // the six background pictures
void SetTransperent(); // colour keys of the title decorations
void DrawStart(SDL_Surface* screen);
// The 1024 x 600 display, double-buffered, with SDL_FULLSCREEN or 0; null
// when SDL cannot set it. NoVideoMode says so and ends the game, status 2.
SDL_Surface* SetVideoMode(Uint32 fullscreen);
void NoVideoMode();
void ShutDown(); // frees the music, four chunks and the font

// What differs by platform: posix.cpp on Linux, windows.cpp on Windows,
// and desktop.cpp on both; web.cpp in a browser.
// First thing of all: on Windows, the console the game was started from and
// the folder that holds data/; nothing elsewhere.
void StartPlatform();
// Passes until the player quits. In a browser the page's animation frames
// run them, and the end of the game comes from there: this never returns.
void MainLoop();
// The frame that ends a round stays on the display: two seconds in the
// window on the desktop; in a browser the page keeps it.
void HoldEndPicture();
// On Linux SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT: SDL_Quit, then die
// of the signal, within about a second even if SDL_Quit hangs. Windows
// keeps its own handling of a fault.
void CatchFatalSignals();
// Blocks those signals in the calling thread until the matching release;
// holds nest, and threads started meanwhile keep them blocked.
void HoldFatalSignals();
void ReleaseFatalSignals();
// SDL_Flip and SDL_PollEvent, which talk to the X server, with the fatal
// signals held off until they return.
void Flip(SDL_Surface* screen);
int PollEvent(SDL_Event* event);

// In a browser, how long the passes of one animation frame may run
// (pacing.cpp): what the display's frame interval, as the frames' time
// stamps show it, leaves after the browser's own part of a frame, from a
// tenth of it up to three quarters. All in ms.
class PassBudget {
public:
    // At the start of a frame whose time stamp is frameTime, restMs after
    // the last frame's passes ended the browser was done with that frame
    // (below 0: not known). Returns the budget.
    double Begin(double frameTime, double restMs);
    // True while a pass more would end within it, elapsed ms in.
    bool More(double elapsed) const;
    // After the frame's passes, elapsed ms in all.
    void End(double elapsed, int passes);

    double frameMs = 1000.0 / 60; // the display's interval, as measured
    double browserMs = 0;         // the browser's part of a frame
    double passMs = 0;            // what a pass costs, on average

private:
    double last = -1;       // the last frame's time stamp
    double shortest = 250;  // the shortest interval in this window
    double windowStart = 0; // when this window began
    double budget = 0;      // this frame's
    int frames = 0;
    static constexpr int kRests = 30; // the browser's part of the last frames
    double rests[kRests] = {};
    int restCount = 0;
};

// One pass of the main loop: the steps below in their order, then the
// title screen or a frame of the round. True once the player has quit (the
// pass still runs to its end). event outlives the passes: the Up release
// is tested on the last event polled, in this pass or an earlier one.
bool GamePass(SDL_Event& event);

// The steps of one pass, in the order GamePass runs them.
void FlightStep();                                           // moves the thrown water (previous dt)
void LandingTest();                                          // water below y 800 lands
void ReadClock();                                            // td, td2, dt and the game clock
bool HandleEvent(const SDL_Event& event, const Uint8* keys); // true: quit
void WhiskStart(const Uint8* keys);                          // Right, once per pass
void UpRelease(const SDL_Event& event);                      // on the last event polled
void TimeLimit();                                            // may exit(1)
void ChargePower();
void OverHeat(); // may exit(1)

// The player's comforts (fullscreen.cpp, icon.cpp, mute.cpp).
void ScaleWindow();                      // --scale, before SDL starts
void SetIcon();                          // before the video mode
void ToggleFullscreen();                 // F11, Alt+Enter, --fullscreen
void UseScreen(SDL_Surface* display);    // a new display surface for all
void ToggleMute();                       // M
void ComfortKey(const SDL_Event& event); // F11, Alt+Enter and M

// Plays a chunk once on its fixed channel; a missing chunk is skipped.
void PlaySound(int channel, Mix_Chunk* chunk);
