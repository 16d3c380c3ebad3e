// STUB: to be replaced by the font loader.
#include "font/font.h"
SDLFont* initFont(const char*, float, float, float, float) { return nullptr; }
void drawString(SDL_Surface*, SDLFont*, int, int, const char*, ...) {}
int stringWidth(SDLFont*, const char*, ...) { return 0; }
void freeFont(SDLFont*) {}
void fontDrawIMG(SDL_Surface*, SDL_Surface*, int, int, int, int, int, int) {}
