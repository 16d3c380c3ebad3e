// The window on the desktop: fullscreen and back, and a larger window.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "shell/game.h"
#include "shell/shell.h"

// SDL_WM_ToggleFullScreen keeps the display surface on both SDL 1.2s: the
// classic one sets a video mode (or centres the picture in black), the
// SDL2-backed one scales the picture to the desktop. It talks to X, so the
// fatal signals wait meanwhile.
void ToggleFullscreen()
{
    sigset_t before = HoldFatalSignals();
    SDL_WM_ToggleFullScreen(screen);
    ReleaseFatalSignals(before);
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
    char value[32];
    snprintf(value, sizeof value, "%g", windowScale);
    setenv("SDL12COMPAT_WINDOW_SCALING", value, 1);
}
