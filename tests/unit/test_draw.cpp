// Surface helpers: pixels at every depth, both blits, loading, locking.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/draw.h"
#include "testutil.h"

namespace {

// Checks the drawing helpers on surfaces the tests build themselves. DrawPixel is tried at 8, 16,
// 24 and 32 bits per pixel and with rows wider than the picture, DrawIMG in both its whole and
// rectangle forms, ImageLoad with its conversion and its error line, and Slock/Sulock. Pixels are
// read back through PixelRGB, either as one packed 0xRRGGBB value or into three bytes. Gradient
// images hold each pixel's column in red and its row in green, so a value read back shows which
// source pixel landed where.
class DrawPixelDepth : public ::testing::TestWithParam<int> {};

TEST_P(DrawPixelDepth, WritesMappedColourOnlyAtItsPixel)
{
    int bpp = GetParam();
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, bpp, 0, 0, 0, 0);
    ASSERT_TRUE(s);
    // At 8 bits the palette holds black, a near-red and a near-blue, so pure red has to map to
    // entry 1.
    if (bpp == 8) {
        SDL_Color pal[3] = {{0, 0, 0, 0}, {250, 10, 10, 0}, {10, 10, 250, 0}};
        SDL_SetColors(s, pal, 0, 3);
    }
    // Zeroing every row lets the neighbour checks tell a stray write apart from what the surface
    // held before.
    memset(s->pixels, 0, s->h * s->pitch);

    DrawPixel(s, 3, 2, 255, 0, 0);

    Uint8* row = (Uint8*)s->pixels + 2 * s->pitch;
    int bytes = s->format->BytesPerPixel;
    // Neighbours stay untouched.
    for (int i = 0; i < bytes; i++) {
        EXPECT_EQ(row[2 * bytes + i], 0) << "left neighbour, byte " << i;
        EXPECT_EQ(row[4 * bytes + i], 0) << "right neighbour, byte " << i;
    }
    Uint8 r, g, b;
    PixelRGB(s, 3, 2, r, g, b);
    if (bpp == 8) {
        EXPECT_EQ(row[3], 1) << "nearest palette entry";
    } else if (bpp == 16) {
        // At 16 bits red keeps fewer bits, so 255 may read back a little lower.
        EXPECT_GE(r, 248);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    } else {
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    }
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Draw, DrawPixelDepth, ::testing::Values(8, 16, 24, 32),
    [](const ::testing::TestParamInfo<int>& info) {
        return "depth_" + std::to_string(info.param);
    });

TEST(Draw, DrawPixelUsesPitchAndStaysInside)
{
    // A surface over a buffer whose rows are wider than the picture.
    static Uint32 buf[4 * 16];
    memset(buf, 0, sizeof buf);
    // The pitch is 64 bytes, so row 1 starts at buf[16]. A write that stepped by the width would
    // land at buf[4] instead.
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(buf, 4, 4, 32, 16 * 4, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_TRUE(s);
    DrawPixel(s, 0, 1, 255, 255, 255);
    EXPECT_EQ(buf[16] & 0xffffff, 0xffffffu);
    EXPECT_EQ(buf[4], 0u);

    // Outside the surface: nothing is written anywhere.
    Uint32 before[4 * 16];
    memcpy(before, buf, sizeof buf);
    // The last point also checks that a very large coordinate does not wrap back into the buffer.
    int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {100000, 100000}};
    for (auto& p : outside)
        DrawPixel(s, p[0], p[1], 1, 2, 3);
    EXPECT_EQ(memcmp(before, buf, sizeof buf), 0);
    SDL_FreeSurface(s);
}

SDL_Surface* Gradient(int w, int h)
{
    SDL_Surface* img = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ((Uint32*)img->pixels)[y * img->pitch / 4 + x] = (Uint32)(x << 16 | y << 8 | 7);
    return img;
}

TEST(Draw, DrawImgWholeClipsAtTheLeftEdge)
{
    ASSERT_TRUE(OpenScreen(32));
    SDL_FillRect(screen, NULL, 0);
    SDL_Surface* img = Gradient(30, 20);
    DrawIMG(img, -10, 0);
    // Drawn at x -10, screen column 0 shows image column 10 (0x0a0007) and column 19 shows image
    // column 29. Column 20 lies past the 30-pixel image's right edge.
    EXPECT_EQ(PixelRGB(screen, 0, 0), 0x0a0007u) << "column 10 of the image at x 0";
    EXPECT_EQ(PixelRGB(screen, 19, 19), 0x1d1307u);
    EXPECT_EQ(PixelRGB(screen, 20, 0), 0u);
    DrawIMG(nullptr, 0, 0); // a missing picture draws nothing
    SDL_FreeSurface(img);
}

TEST(Draw, DrawImgRectangleCopiesTheBlock)
{
    ASSERT_TRUE(OpenScreen(32));
    SDL_FillRect(screen, NULL, 0);
    SDL_Surface* img = Gradient(40, 40);
    // Copies a 20x10 block starting at source (5,6) to screen (100,50). The first pixel is image
    // (5,6) = 0x050607, and the last, at (119,59), is image (24,15) = 0x180f07.
    DrawIMG(img, 100, 50, 20, 10, 5, 6);
    EXPECT_EQ(PixelRGB(screen, 100, 50), 0x050607u);
    EXPECT_EQ(PixelRGB(screen, 119, 59), 0x180f07u);
    EXPECT_EQ(PixelRGB(screen, 120, 50), 0u);
    EXPECT_EQ(PixelRGB(screen, 100, 60), 0u);
    SDL_FreeSurface(img);
}

TEST(Draw, ImageLoadConvertsOrReportsTheFile)
{
    ASSERT_TRUE(OpenScreen(32));
    TempDir dir;
    SDL_Surface* img = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_EQ(SDL_SaveBMP(img, (dir / "a.bmp").c_str()), 0);
    SDL_FreeSurface(img);

    SDL_Surface* loaded = ImageLoad((dir / "a.bmp").c_str());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 7);
    EXPECT_EQ(loaded->h, 5);
    // The 24-bit BMP comes back in the screen's pixel format.
    EXPECT_EQ(loaded->format->BitsPerPixel, screen->format->BitsPerPixel);
    SDL_FreeSurface(loaded);

    std::string missing = dir / "none.bmp";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ImageLoad(missing.c_str()), nullptr);
    fflush(stdout);
    // The expected message ends in two newlines.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR opening file " + missing + "\n\n");
}

TEST(Draw, LockOnlyWhenSurfaceMustBeLocked)
{
    SDL_Surface* sw = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    Slock(sw);
    // A plain software surface needs no lock, so Slock leaves its lock count at 0.
    EXPECT_EQ(sw->locked, 0u);
    Sulock(sw);

    // An RLE-accelerated surface (encoded at its first blit) must be locked.
    SDL_SetColorKey(sw, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    SDL_BlitSurface(sw, NULL, target, NULL);
    SDL_FreeSurface(target);
    ASSERT_TRUE(SDL_MUSTLOCK(sw));
    Slock(sw);
    EXPECT_EQ(sw->locked, 1u);
    Sulock(sw);
    EXPECT_EQ(sw->locked, 0u);
    SDL_FreeSurface(sw);
}

} // namespace
