// Shared helpers of the unit tests.
#pragma once
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "shell/game.h"

// Opens the 1024 x 600 dummy display at the given depth and makes it the
// game's `screen`.
inline SDL_Surface* OpenScreen(int bpp = 32)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_Init(SDL_INIT_VIDEO);
    screen = SDL_SetVideoMode(1024, 600, bpp, SDL_SWSURFACE);
    return screen;
}

// The pixel (x, y) of a surface as R, G, B.
inline void PixelRGB(SDL_Surface* s, int x, int y, Uint8& r, Uint8& g, Uint8& b)
{
    Uint8* p = (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    switch (s->format->BytesPerPixel) {
    case 1: v = *p; break;
    case 2: v = *(Uint16*)p; break;
    case 3: v = p[0] | p[1] << 8 | p[2] << 16; break;
    case 4: v = *(Uint32*)p; break;
    }
    SDL_GetRGB(v, s->format, &r, &g, &b);
}

inline Uint32 PixelRGB(SDL_Surface* s, int x, int y)
{
    Uint8 r, g, b;
    PixelRGB(s, x, y, r, g, b);
    return (Uint32)r << 16 | (Uint32)g << 8 | b;
}

// A temporary directory removed with everything in it at the end of scope.
struct TempDir {
    std::string path;
    TempDir()
    {
        char tmpl[] = "/tmp/lumpeko-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};
