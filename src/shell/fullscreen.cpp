// The window on the desktop: fullscreen and back, and a larger window.
#include <cstdio>
#include <initializer_list>

#include "shell/game.h"
#include "shell/shell.h"

// The classic SDL 1.2 on X sets a video mode (or centres the picture in
// black) and the SDL2-backed one scales the picture to the desktop, both
// keeping the display surface. Where the toggle does nothing (classic SDL
// on Windows), the video mode is set again with or without SDL_FULLSCREEN.
// Both talk to X on Linux, so the fatal signals wait meanwhile.
void ToggleFullscreen()
{
    HoldFatalSignals();
    if (!SDL_WM_ToggleFullScreen(screen)) {
        const Uint32 was = screen->flags & SDL_FULLSCREEN;
        SDL_Surface* display = SetVideoMode(was ^ SDL_FULLSCREEN);
        // The old surface is gone after a failed call: back to the old mode.
        if (!display)
            display = SetVideoMode(was);
        if (!display)
            NoVideoMode();
        UseScreen(display);
    }
    ReleaseFatalSignals();
}

// Setting the mode may give a new surface; the sprites draw on the one they
// were given, and keep what they saved of the background (the next frame
// redraws the whole picture anyway).
void UseScreen(SDL_Surface* display)
{
    screen = display;
    for (CSprite* sprite :
        {&ukko2, &kalja, &piiska, &kiuas, &ukko, &tyhja, &vesi, &krapula2, &stamina2})
        sprite->setScreen(display);
}

// Before SDL starts: the SDL2-backed library reads its variable then, and
// scales on the GPU. Classic SDL cannot scale a window at all.
void ScaleWindow()
{
    if (windowScale == 1.0f)
        return;
    const SDL_version* v = SDL_Linked_Version();
    if (SDL_VERSIONNUM(v->major, v->minor, v->patch) < SDL_VERSIONNUM(1, 2, 50)) {
        fprintf(stderr,
            "lumpeko: SDL %d.%d.%d cannot scale the window (--scale needs sdl12-compat): "
            "playing at 1024x600\n",
            v->major, v->minor, v->patch);
        return;
    }
    // Lives on in the environment.
    static char variable[64];
    snprintf(variable, sizeof variable, "SDL12COMPAT_WINDOW_SCALING=%g", windowScale);
    SDL_putenv(variable);
}
