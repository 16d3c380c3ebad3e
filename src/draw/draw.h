// Surface helpers: loading pictures in the display's format and drawing
// onto the display surface `screen`.
#pragma once
#include <SDL.h>

// Loads a BMP and converts it to the display's format; null (with a message
// naming the file) when it cannot be read or converted.
SDL_Surface* ImageLoad(const char* file);

// Blit the whole of img (or its w x h rectangle at (x2, y2)) to (x, y) of
// the global display surface. A null image draws nothing.
void DrawIMG(SDL_Surface* img, int x, int y);
void DrawIMG(SDL_Surface* img, int x, int y, int w, int h, int x2, int y2);

// Plots one pixel at any depth; pixels outside the surface are left out.
void DrawPixel(SDL_Surface* screen, int x, int y, Uint8 R, Uint8 G, Uint8 B);

// Fills the w x h block at (x, y) with a pixel value of the surface's own
// format, at any depth, leaving out what lies beyond the surface (a long
// pass can push a meter far past its range). Takes no lock.
void DrawBlock(SDL_Surface* s, int x, int y, int w, int h, Uint32 pixel);

// Lock and unlock only when SDL says direct pixel access needs it.
void Slock(SDL_Surface* screen);
void Sulock(SDL_Surface* screen);
