// Shared helpers of the unit tests.
#pragma once
#include <SDL.h>

#include <cstdlib>
#include <cstring>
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

// A temporary directory removed with everything in it at the end of scope,
// in TMPDIR, which main points at the run's own scratch folder: that goes
// at exit, so a death test's child, which never reaches the end of a
// scope, leaves nothing behind either. The name stays short: the font's
// paths must fit in 100 characters.
struct TempDir {
    std::string path;
    TempDir()
    {
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/XXXXXX";
        path = mkdtemp(&tmpl[0]);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Puts the round's quantities, modes, throw and clock back to their values
// at process start (the game itself never resets them).
inline void ResetGameState()
{
    level1 = {300000, 120};
    leveli = 0;
    moodi = moodi2 = MODE_IDLE;
    kuumuus = 30.0f;
    krapula = 0;
    stamina = 100.0f;
    voima = 0;
    heitto = jaa = vvoima = false;
    heittox = 100.0f;
    heittoy = 0;
    valiaika = valiaika2 = valiaika3 = 0;
    vstamina = vkrapula = 0;
    td = td2 = 0;
    dt = 0;
    sdlgt = 0;
    memset(str, 0, sizeof str);
    vesi.set(100, 320);
}

// Writes a w x h BMP of one colour (with a black border pixel) to path.
inline void WriteBMP(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_FillRect(s, NULL, SDL_MapRGB(s->format, r, g, b));
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

// A frame-set directory of one frame of w x h in one colour, with no key.
inline std::string WriteFrameSet(
    const TempDir& dir, const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    std::string path = dir / name;
    std::system(("mkdir -p '" + path + "'").c_str());
    WriteBMP(path + "/f.bmp", w, h, r, g, b);
    FILE* f = fopen((path + "/info").c_str(), "w");
    fprintf(f, "FILES: 1\nf.bmp 100 -1 0 0\n");
    fclose(f);
    return path;
}
