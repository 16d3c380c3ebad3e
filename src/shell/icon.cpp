// The window's icon: the stove, for task bars and window switchers.
#include "shell/shell.h"

// Before the video mode is set, as SDL 1.2 wants. A missing or broken file
// leaves the window without an icon and says nothing. The surface is kept,
// like every picture of the game, in case SDL holds on to it.
void SetIcon()
{
    SDL_Surface* icon = SDL_LoadBMP("data/icon.bmp");
    if (!icon)
        return;
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 0, 255, 0));
    SDL_WM_SetIcon(icon, NULL);
}
