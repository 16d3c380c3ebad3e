// The game shell: start-up, the asset catalogue, the title screen, the
// steps of one pass of the main loop, and shutdown.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

// How a game ended: the four ends of the rules (status 1), a quit by Escape
// or a closed window (status 0), or a signal that stopped the recording.
enum GameEnd { END_QUIT, END_TIME, END_HEAT, END_STAMINA, END_HANGOVER, END_SIGNAL };
const char* EndName(int end); // "quit", "time", "heat", "stamina", ...

// The end of a game as the outcome line and a recording's trailer give it.
struct Outcome {
    Uint8 end = END_QUIT;
    Uint8 status = 0; // the exit status
    Uint8 signal = 0; // END_SIGNAL: which one
    Uint32 passes = 0;
    float clock = 0;  // sdlgt
    Uint64 state = 0; // StateChecksum()
};

// The command line: fills fullscreenAtStart and windowScale, or prints the
// help, the version or what is wrong. -1: go on; else the status to exit
// with (0, or 64 for a bad command line).
int ParseOptions(int argc, char** argv);

// Start-up: SDL, the window, audio, every asset, the caption, the pictures.
// Ends the process with status 1 or 2 when SDL or the video mode fails.
// StartStep runs the next of its steps, and is false once it has run the
// last; StartUp runs them all at once on the desktop, and in a browser
// leaves them to MainLoop, which lets the page run between two.
bool StartStep();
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
// First thing of all: on Windows, the console the game was started from; in
// a browser, the recording the page gives to be watched.
void StartPlatform();
// On Windows, the folder that holds data/ when the game was started away
// from it (after the command line's files are open); nothing elsewhere.
void FindData();
// Passes until the player quits. In a browser the page's animation frames
// run them, and the end of the game comes from there: this never returns.
void MainLoop();
// The frame that ends a round stays on the display: two seconds in the
// window on the desktop (at the end of a replay a key, a click or a closed
// window ends the wait if viewerEnds); in a browser the page keeps it.
void HoldEndPicture(bool viewerEnds = false);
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
// While a game is written down on Linux, a hang-up ends it between two
// passes (HangUpSignal gives SIGHUP then, else 0), and the game then dies
// of it as it always did (DieOfSignal). Nothing elsewhere.
void CatchHangUp();
int HangUpSignal();
[[noreturn]] void DieOfSignal(int sig);
// In a browser the page keeps every game (RecordsEveryGame), and hears how
// each ended with its recording, or how a replay it gave ended. lasted:
// the round's time on the game clock, ms.
bool RecordsEveryGame();
void GameEnded(const Outcome& o, float lasted, const std::vector<Uint8>* recording, bool replay);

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

// The game's one source of time and input (door.cpp): what SDL says,
// written down with --record; or, with --replay, what the recording says.
// The pass takes its keys, events and clock readings from here, and the
// sprites their time (SpriteTicks); nothing else reads either.
Uint32 Ticks();                   // SDL_GetTicks
const Uint8* PassKeys();          // a pass begins: the key state it reads
bool NextEvent(SDL_Event& event); // SDL_PollEvent; F11, Alt+Enter and M act here
// A replay at its pace: ms until its next pass is due, 0 to run it now.
// The player's Escape or a closed window stops the replay meanwhile.
Uint32 ReplayWait();
// Before start-up (replayfile.cpp): --record's file made, or --replay's
// read and checked; then (BeginReplays, where data/ is) the data's
// fingerprint written down or compared. -1 to go on, else the status to
// end with: 65 for a replay that cannot be watched, 73 for a recording
// that cannot be written.
int OpenReplayFiles();
int BeginReplays();
// The ends (ends.cpp). GameOver: one of the four ends of the rules: the
// end written down or said, the end picture held (the round's two ends,
// and every end of a replay on a display), then exit(1). GameQuit: the
// same for a quit, after ShutDown; returns 0, the status.
[[noreturn]] void GameOver(GameEnd end);
int GameQuit();
// A fatal signal's handler: the recording ends with its last whole pass.
void RecordingStopped(int sig);
// The line a replay of a game that ended so prints, "replay: ...".
std::string OutcomeLine(const Outcome& o);
// A hash of the whole state of the game, and one of what in the data can
// change how a game goes (checksum.cpp), the same on every platform.
Uint64 StateChecksum();
Uint64 DataFingerprint(const char* dir = "data");
// DataFingerprint() of data/, made the first time it is asked for and kept:
// a recording kept in memory takes it at its end, and the page's game has
// made it by then in a task of its own (web.cpp), not in the pass that
// ends the game.
Uint64 KeptFingerprint();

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
