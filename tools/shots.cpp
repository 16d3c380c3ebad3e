// Screenshots for the README, made by the game's own code: the real
// start-up, title screen and round frames on SDL's dummy display at 32 bpp.
// Keys come from a script and time from a clock of our own (the link wraps
// SDL_GetTicks and SDL_Delay), so every run draws the very same pixels.
//
//   lumpeko_shots title|throw|faint OUT.bmp    (from the repository root)
//
// The picture is the display as the process ends, which is the last frame
// flipped. "faint" finishes as the game does when the bather faints: with
// status 1, from inside the round.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "shell/game.h"
#include "shell/shell.h"

namespace {

Uint32 gTicks;            // the clock every SDL_GetTicks of the game reads
const char* gOut;         // the picture's file
const Uint32 kPassMs = 1; // the length of one pass: about the game's pace

} // namespace

extern "C" Uint32 __wrap_SDL_GetTicks() { return gTicks; }

extern "C" void __wrap_SDL_Delay(Uint32 ms) { gTicks += ms; }

namespace {

// Registered after the start-up's SDL_Quit, so it runs first: the display
// is still there, whether main returns or the round calls exit.
void Save()
{
    if (SDL_SaveBMP(screen, gOut) != 0) {
        fprintf(stderr, "lumpeko_shots: %s: %s\n", gOut, SDL_GetError());
        _exit(3);
    }
}

// One pass of the main loop, the game's own, a millisecond after the last.
void Pass()
{
    static SDL_Event event; // outlives the pass, as in main()
    gTicks += kPassMs;
    GamePass(event);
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3
        || (strcmp(argv[1], "title") && strcmp(argv[1], "throw") && strcmp(argv[1], "faint"))) {
        fprintf(stderr, "usage: lumpeko_shots title|throw|faint OUT.bmp\n");
        return 2;
    }
    gOut = argv[2];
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
    atexit(Save);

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
