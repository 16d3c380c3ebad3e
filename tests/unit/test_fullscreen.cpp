// Fullscreen where SDL cannot toggle it (the dummy driver here, classic SDL
// on Windows): the video mode is set again, and whatever surface that gives
// is the one every sprite draws on.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "testutil.h"

namespace {

TEST(Fullscreen, WithoutAToggleTheModeIsSetAgainBothWays)
{
    ASSERT_TRUE(OpenScreen(32));
    ASSERT_FALSE(screen->flags & SDL_FULLSCREEN);
    ASSERT_EQ(SDL_WM_ToggleFullScreen(screen), 0) << "this driver toggles after all";

    ToggleFullscreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
    EXPECT_EQ(screen->w, 1024);
    EXPECT_EQ(screen->h, 600);

    ToggleFullscreen();
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
    EXPECT_EQ(screen->w, 1024);
}

// A mode set may hand back another surface: each of the game's nine sprites
// must then draw on it, and none on the old one.
TEST(Fullscreen, ANewSurfaceReachesEverySprite)
{
    ASSERT_TRUE(OpenScreen(32));
    TempDir dir;
    CSpriteBase block;
    block.init(WriteFrameSet(dir, "block", 8, 8, 250, 20, 200).c_str());
    CSprite* sprites[]
        = {&ukko2, &kalja, &piiska, &kiuas, &ukko, &tyhja, &vesi, &krapula2, &stamina2};
    int n = 0;
    for (CSprite* s : sprites) {
        s->init(&block, screen);
        s->set(20.0f * n++, 30);
    }
    SDL_Surface* old = screen;
    SDL_FillRect(old, NULL, 0);
    SDL_Surface* other = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 600, 32, old->format->Rmask,
        old->format->Gmask, old->format->Bmask, 0);
    ASSERT_TRUE(other);
    SDL_FillRect(other, NULL, 0);

    UseScreen(other);
    EXPECT_EQ(screen, other);
    for (CSprite* s : sprites) {
        s->clearBG();
        s->updateBG();
        s->draw();
    }
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(PixelRGB(other, 20 * i + 4, 34), 0xFA14C8u) << "sprite " << i;
        EXPECT_EQ(PixelRGB(old, 20 * i + 4, 34), 0u)
            << "sprite " << i << " drew on the old surface";
    }

    UseScreen(old);
    SDL_FreeSurface(other);
}

} // namespace
