// Screenshots for the README, made by the game's own code: the real
// start-up, title screen and round frames on SDL's dummy display at 32 bpp.
// Keys come from a script and time from a clock of our own (the link wraps
// SDL_GetTicks and SDL_Delay), so every run draws the very same pixels.
//
//   lumpeko_shots title|throw|faint OUT.bmp    (from the repository root)
//   lumpeko_shots script FILE OUTDIR [--record REPLAY]
//   lumpeko_shots replay REPLAY OUT.bmp
//
// The picture is the display as the process ends, which is the last frame
// flipped. "faint" finishes as the game does when the bather faints: with
// status 1, from inside the round.
//
// A script (the browser tests' frames, the replays kept as test fixtures)
// is a line per step: "key NAME down" or "key NAME up" (an SDL key name),
// "close" (the window closed), "clock MS" (the clock, which stands still
// otherwise, moves on at once), "pace MS" (from then on, each pass moves
// the clock on by MS), "passes N" (N passes), "shot NAME" (the frame as
// OUTDIR/NAME.bmp), and "end STATUS NAME [escape|close]" (passes until the
// game ends, by its rules or by Escape or a closed window given then; its
// last frame as OUTDIR/NAME.bmp, and the tool ends with the game's status,
// which the caller checks against STATUS). A "#" starts a comment. After a
// key or a close come a few passes, for the game to take the event; a shot
// comes after a few more. With --record the game is written down as it
// plays.
//
// "replay" watches a recording as fast as it goes (--replay REPLAY --fast),
// on the same display, and keeps its last frame.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "shell/game.h"
#include "shell/shell.h"

namespace {

Uint32 gTicks;      // the clock every SDL_GetTicks of the game reads
std::string gOut;   // the picture's file
Uint32 gPassMs = 1; // the length of one pass: about the game's pace

} // namespace

extern "C" Uint32 __wrap_SDL_GetTicks() { return gTicks; }

extern "C" void __wrap_SDL_Delay(Uint32 ms) { gTicks += ms; }

namespace {

// Registered after the start-up's SDL_Quit, so it runs first: the display
// is still there, whether main returns or the round calls exit.
void Save()
{
    if (SDL_SaveBMP(screen, gOut.c_str()) != 0) {
        fprintf(stderr, "lumpeko_shots: %s: %s\n", gOut.c_str(), SDL_GetError());
        _exit(3);
    }
}

// One pass of the main loop, the game's own, a millisecond after the last
// (or as a script paces it). A quit ends as main ends it.
void Pass()
{
    static SDL_Event event; // outlives the pass, as in main()
    gTicks += gPassMs;
    if (GamePass(event)) {
        ShutDown();
        exit(GameQuit());
    }
}

void Passes(int n)
{
    for (int i = 0; i < n; i++)
        Pass();
}

// A key goes down or up as X would send it: the event, and the held state
// (the dummy display keeps no key state of its own).
void Key(SDLKey key, bool down)
{
    SDL_GetKeyState(NULL)[key] = down;
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void KeyDown(SDLKey key) { Key(key, true); }
void Close()
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
void KeyUp(SDLKey key) { Key(key, false); }

// From the title into a round some way along: a beer or two behind, the
// stove warm. Then the bather sits for a moment.
void IntoRound(float stamina0)
{
    Passes(5);
    KeyDown(SDLK_SPACE);
    Pass();
    KeyUp(SDLK_SPACE);
    krapula = 38;
    kuumuus = 78;
    stamina = stamina0;
    Passes(600);
}

// The passes run after a key and before a shot: enough for the events to
// be taken, and for a clock step to move what the pass after it moves.
const int kSettle = 4;
// The passes an "end" waits for the game to end: five minutes of the clock
// at a millisecond a pass.
const int kLongest = 300000;

int Script(const char* file, const char* outdir)
{
    FILE* f = fopen(file, "r");
    if (!f) {
        perror(file);
        return 2;
    }
    gPassMs = 0;
    char line[256];
    int number = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        char word[32] = "", name[64] = "", arg[64] = "", how[64] = "";
        if (line[0] == '#' || sscanf(line, "%31s %63s %63s %63s", word, name, arg, how) < 1)
            continue;
        if (!strcmp(word, "key") && (!strcmp(arg, "down") || !strcmp(arg, "up"))) {
            SDLKey key = SDLK_UNKNOWN;
            for (int k = SDLK_FIRST; k < SDLK_LAST; k++)
                if (!strcmp(SDL_GetKeyName((SDLKey)k), name))
                    key = (SDLKey)k;
            if (key == SDLK_UNKNOWN) {
                fprintf(stderr, "%s:%d: no key \"%s\"\n", file, number, name);
                return 2;
            }
            Key(key, !strcmp(arg, "down"));
            Passes(kSettle);
        } else if (!strcmp(word, "close")) {
            Close();
            Passes(kSettle);
        } else if (!strcmp(word, "pace") && name[0]) {
            gPassMs = (Uint32)atoi(name);
        } else if (!strcmp(word, "passes") && name[0]) {
            Passes(atoi(name));
        } else if (!strcmp(word, "clock")) {
            // The passes that see it come with the next shot or end.
            gTicks += (Uint32)atoi(name);
        } else if (!strcmp(word, "shot") && name[0]) {
            Passes(kSettle);
            gOut = std::string(outdir) + "/" + name + ".bmp";
            Save();
        } else if (!strcmp(word, "end") && arg[0]
            && (!how[0] || !strcmp(how, "escape") || !strcmp(how, "close"))) {
            // The game ends the process: its status is the tool's. It may
            // be ended here by Escape or a closed window, or go on until
            // its rules end it.
            gOut = std::string(outdir) + "/" + arg + ".bmp";
            atexit(Save);
            if (!strcmp(how, "escape"))
                KeyDown(SDLK_ESCAPE);
            else if (!strcmp(how, "close"))
                Close();
            Passes(kLongest);
            fprintf(stderr, "%s:%d: the game did not end\n", file, number);
            return 3;
        } else {
            fprintf(stderr, "%s:%d: not a step: %s", file, number, line);
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool script
        = (argc == 4 || (argc == 6 && !strcmp(argv[4], "--record"))) && !strcmp(argv[1], "script");
    const bool replay = argc == 4 && !strcmp(argv[1], "replay");
    if (!script && !replay
        && (argc != 3
            || (strcmp(argv[1], "title") && strcmp(argv[1], "throw")
                && strcmp(argv[1], "faint")))) {
        fprintf(stderr,
            "usage: lumpeko_shots title|throw|faint OUT.bmp\n"
            "       lumpeko_shots script FILE OUTDIR [--record REPLAY]\n"
            "       lumpeko_shots replay REPLAY OUT.bmp\n");
        return 2;
    }
    if (!script)
        gOut = argv[replay ? 3 : 2];
    // The game's own command line, for its replays.
    char* options[] = {argv[0], (char*)"--record", argv[argc - 1], nullptr};
    char* watch[] = {argv[0], (char*)"--replay", argv[2], (char*)"--fast", nullptr};
    int status = -1;
    if (script && argc == 6)
        status = ParseOptions(3, options);
    else if (replay)
        status = ParseOptions(4, watch);
    if (status < 0)
        status = OpenReplayFiles();
    if (status < 0)
        status = BeginReplays();
    if (status >= 0)
        return status;
    // The dummy display opens at 8 bits with a palette unless asked for
    // more; with 32 set first, the start-up's own mode (depth 0, "as now")
    // keeps it. No sound device: the dummy one takes what the mixer plays.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(1024, 600, 32, SDL_SWSURFACE)) {
        fprintf(stderr, "lumpeko_shots: %s\n", SDL_GetError());
        return 2;
    }
    StartUp();
    if (screen->format->BitsPerPixel != 32) {
        fprintf(stderr, "lumpeko_shots: the display has %d bits per pixel, not 32\n",
            screen->format->BitsPerPixel);
        return 2;
    }
    if (script)
        return Script(argv[2], argv[3]);
    atexit(Save);
    if (replay) {
        for (;;)
            Pass();
    }

    if (strcmp(argv[1], "title") == 0) {
        Passes(5);
        return 0;
    }
    if (strcmp(argv[1], "throw") == 0) {
        // Up held: the water is thrown at once and rises while the power
        // charges; the picture is a quarter of a second into the hold, the
        // water clear of the ladle and the bar not yet full.
        IntoRound(84);
        KeyDown(SDLK_UP);
        Passes(240);
        return 0;
    }
    // The bather, nearly spent, charges one throw too many and faints.
    IntoRound(9);
    KeyDown(SDLK_UP);
    Passes(2000);
    fprintf(stderr, "lumpeko_shots: the round did not end\n");
    return 3;
}
