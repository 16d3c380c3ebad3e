// Any bytes as the "info" file of a frame set whose directory holds a few
// small frames, then a sprite shown from whatever loaded: a set that loads
// only in part must still be safe to draw, save, restore and collide.
#include <SDL.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzenv.h"
#include "sprite/CSprite.h"
#include "sprite/CSpriteBase.h"

namespace {

CSpriteBase gPrimer; // one frame that always loads
CSprite gSprite;     // shown from the fuzzed set
CSprite gOther;      // its partner in the collision tests

// 8 x 8 at 24 bits, pure green (the game's key colour) down the diagonal.
void WriteTrueColour(const std::string& path)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 200, 40, 10));
    for (int i = 0; i < 8; i++) {
        SDL_Rect px = {(Sint16)i, (Sint16)i, 1, 1};
        SDL_FillRect(s, &px, SDL_MapRGB(s->format, 0, 255, 0));
    }
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

// 4 x 6 palettised, one index a row.
void WritePalettised(const std::string& path)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 6, 8, 0, 0, 0, 0);
    SDL_Color colours[6] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0},
        {9, 9, 9, 0}, {255, 255, 255, 0}};
    SDL_SetColors(s, colours, 0, 6);
    for (int y = 0; y < 6; y++)
        memset((Uint8*)s->pixels + y * s->pitch, y, 4);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

// Frame sets live until exit in the game; here each input's set goes, so
// that memory stays flat and the leak check sees what the loader lost.
void FreeSet(CSpriteBase& set)
{
    for (int i = 0; i < set.mNumframes; i++)
        if (set.mAnim[i].image)
            SDL_FreeSurface(set.mAnim[i].image);
    free(set.mAnim);
    set = CSpriteBase();
}

// The three calls of a frame, at a place that may reach past the screen.
void Show(CSprite& sprite, float x, float y)
{
    sprite.set(x, y);
    sprite.clearBG();
    sprite.updateBG();
    sprite.draw();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // gDir is the set's directory; its "info" is rewritten per input.
    FuzzSetUp();
    WriteTrueColour(gDir + "/a.bmp");
    WritePalettised(gDir + "/b.bmp");
    const char text[] = "BM, but no bitmap\n";
    WriteFile(gDir + "/c.txt", text, sizeof text - 1);
    mkdir((gDir + "/sub").c_str(), 0700);
    WriteTrueColour(gDir + "/sub/d.bmp");

    std::string primer = gDir + "/primer";
    mkdir(primer.c_str(), 0700);
    WriteTrueColour(primer + "/a.bmp");
    const char info[] = "FILES: 1\na.bmp 10 0 255 0\n";
    WriteFile(primer + "/info", info, sizeof info - 1);
    if (gPrimer.init(primer.c_str()) != 0)
        abort();
    gOther.init(&gPrimer, gScreen);
    Show(gOther, 300, 200);
    // Drawn once, so clearBG restores from the first input on, every time.
    gSprite.init(&gPrimer, gScreen);
    Show(gSprite, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A name that climbs out of the set's directory could reach any file
    // on the machine (a device that never ends, another fuzzer's output):
    // that would test the machine, not the loader.
    if (memmem(data, size, "..", 2))
        return 0;
    WriteFile(gDir + "/info", data, size);

    CSpriteBase set;
    set.init(gDir.c_str());

    // The same sprite every time, put back to a known state first: its
    // saved background is the only thing it owns, and init replaces it.
    gSprite.init(&gPrimer, gScreen);
    gSprite.setFrame(0);
    gSprite.stopAnim();
    gSprite.init(&set, gScreen);
    gSprite.setSpeed(0); // steps on every draw a tick after the last

    const float places[][2] = {{10, 10}, {-3.5f, -5}, {1020, 597}, {296, 190}, {-40000, 5e9f}};
    for (const auto& p : places) {
        Show(gSprite, p[0], p[1]);
        Sprite_Collide(gSprite, gOther);
        Sprite_Collide(gOther, gSprite);
    }
    gSprite.setFrame(set.mNumframes - 1);
    Show(gSprite, 100, 100);
    gSprite.setFrame(1 << 30);
    gSprite.rewind();
    gSprite.toggleAnim();
    Show(gSprite, 101, 99);
    if (gSprite.getw() < 0 || gSprite.geth() < 0 || gSprite.getFrame() < 0)
        abort();

    gSprite.init(&gPrimer, gScreen); // lets go of the set before it goes
    FreeSet(set);
    return 0;
}
