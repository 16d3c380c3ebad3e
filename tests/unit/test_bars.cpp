// The meter bars: extents and colours, pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "round/round.h"
#include "testutil.h"

namespace {

const Uint32 kBlack = 0;

class Bars : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenScreen(32));
        SDL_FillRect(screen, NULL, 0);
        voima = stamina = kuumuus = krapula = 0;
    }
    void TearDown() override
    {
        voima = 0;
        stamina = 100;
        kuumuus = 30;
        krapula = 0;
    }
    Uint32 At(int x, int y) { return PixelRGB(screen, x, y); }
};

TEST_F(Bars, FullMarkLineAlwaysDrawnAndEmptyBarsDrawNothing)
{
    stamina = -5;    // after charging a throw
    krapula = -0.3f; // just under 0 after the whisk
    pylvas(120);
    for (int x = 800; x < 1024; x++)
        ASSERT_EQ(At(x, 160), 0xff00ffu) << x;
    EXPECT_EQ(At(799, 160), kBlack);
    for (int y = 161; y <= 560; y++)
        for (int x : {820, 839, 900, 919, 980, 999})
            ASSERT_EQ(At(x, y), kBlack) << x << "," << y;
    EXPECT_EQ(At(810, 30), kBlack);
}

struct Step {
    const char* bar;
    int i;
    Uint32 colour;
};

// Colours at telling steps; each bar is long enough to hold them all.
TEST_F(Bars, ColoursAtTellingSteps)
{
    kuumuus = 120.0f * 410 / 400; // 410 steps
    stamina = 410 / 4.0f;
    krapula = 410 / 4.0f;
    voima = 300;
    pylvas(120);
    const Step steps[] = {
        {"heat", 0, 0xff6400},
        {"heat", 7, 0xff6300},
        {"heat", 100, 0xff4b00},
        {"heat", 399, 0xff0100},
        {"heat", 400, 0xff0000},
        {"heat", 404, 0xffff00},
        {"stamina", 3, 0x00ff64},
        {"stamina", 8, 0x00ff62},
        {"stamina", 203, 0x00ff32},
        {"stamina", 407, 0x00ffff},
        {"hangover", 0, 0x050564},
        {"hangover", 4, 0x070764},
        {"hangover", 11, 0x0a0a64},
        {"hangover", 100, 0x434364},
        {"hangover", 200, 0x828264},
        {"hangover", 399, 0xfcfc64},
        {"hangover", 400, 0xffff64},
        {"hangover", 404, 0x010164},
        {"power", 0, 0xff6400},
        {"power", 116, 0xff4700},
        {"power", 119, 0xff4700},
    };
    for (const Step& s : steps) {
        std::string bar = s.bar;
        if (bar == "power") {
            for (int y = 30; y < 50; y++)
                ASSERT_EQ(At(810 + s.i, y), s.colour) << bar << " step " << s.i;
        } else {
            int x0 = bar == "heat" ? 980 : bar == "stamina" ? 900 : 820;
            for (int x = x0; x < x0 + 20; x++)
                ASSERT_EQ(At(x, 560 - s.i), s.colour) << bar << " step " << s.i;
        }
    }
    // A bar past full covers the line where it crosses it.
    EXPECT_EQ(At(985, 160), 0xff0000u);
    EXPECT_EQ(At(960, 160), 0xff00ffu);
}

struct Length {
    float* quantity;
    float value;
    int x, y;   // last pixel of the bar
    int nx, ny; // first pixel past it
};

TEST_F(Bars, LengthsTruncateTowardZero)
{
    const Length cases[] = {
        {&stamina, 25, 900, 461, 900, 460},    // 100 rows
        {&stamina, 0.25f, 900, 560, 900, 559}, // 1 row
        {&kuumuus, 120, 980, 161, 980, 160},   // full: the line stays whole
        {&krapula, 100, 820, 161, 820, 160}, {&voima, 300, 929, 30, 930, 30}, // 120 columns
    };
    for (const Length& c : cases) {
        SetUp();
        *c.quantity = c.value;
        pylvas(120);
        EXPECT_NE(At(c.x, c.y), kBlack) << c.value;
        EXPECT_TRUE(At(c.nx, c.ny) == kBlack || At(c.nx, c.ny) == 0xff00ffu) << c.value;
    }
    SetUp();
    stamina = 0.2f;
    voima = 2.4f;
    pylvas(120);
    EXPECT_EQ(At(900, 560), kBlack);
    EXPECT_EQ(At(810, 30), kBlack);
    // Top four rows of a stamina of 25.
    SetUp();
    stamina = 25;
    pylvas(120);
    EXPECT_EQ(At(910, 461), 0x00ff4cu);
    EXPECT_EQ(At(910, 464), 0x00ff4cu);
}

TEST_F(Bars, HugeQuantitiesStayOnTheScreen)
{
    // A long pass can make any quantity leap; the guard pages of the heap
    // under the sanitizers catch a write past the surface.
    for (float v : {1e4f, 1e9f, 3e38f}) {
        SetUp();
        voima = stamina = kuumuus = krapula = v;
        pylvas(120);
        EXPECT_NE(At(900, 0), kBlack);
        EXPECT_NE(At(1023, 40), kBlack);
    }
}

// The bars as plotting every pixel with DrawPixel draws them, in the order
// of the algorithm: the reference for the bars' own row writes.
void PlottedBars(int lampotila)
{
    int voima123 = (int)(voima / 50000 * 100 * 200);
    int stamina2 = (int)(stamina * 4);
    int kuumuus2 = (int)(kuumuus / lampotila * 100 * 4);
    int krapula2 = (int)(krapula * 4);
    for (int x = 800; x < 1024; x++)
        DrawPixel(screen, x, 160, 255, 0, 255);
    for (int i = 0; i < kuumuus2; i++)
        for (int x = 980; x < 1000; x++)
            DrawPixel(screen, x, 560 - i, 255, (Uint8)(100 - i / 4), 0);
    for (int i = 0; i < stamina2; i++)
        for (int x = 900; x < 920; x++)
            DrawPixel(screen, x, 560 - i, 0, 255, (Uint8)(100 - i / 4));
    for (int i = 0; i < voima123; i++)
        for (int y = 30; y < 50; y++)
            DrawPixel(screen, 810 + i, y, 255, (Uint8)(100 - i / 4), 0);
    for (int i = 0; i < krapula2; i++) {
        Uint8 c = (Uint8)((int)((i / 4) * 2.5) + 5);
        for (int x = 820; x < 840; x++)
            DrawPixel(screen, x, 560 - i, c, c, 100);
    }
}

// Whole surfaces byte for byte, rows wider than the picture included, at
// every depth: bars empty, partial, full, past full and past the edges.
TEST(BarsExact, SamePixelsAsPlottingEachOne)
{
    const struct {
        float voima, stamina, kuumuus, krapula;
        int lampotila;
    } cases[] = {
        {290, 95, 115, 95, 120}, {300, 100, 120, 100, 120}, {0, 0, 0, 0, 120},
        {-5, -3, -0.3f, -1, 120}, {2.4f, 0.25f, 0.2f, 25.1f, 80},
        {301.7f, 101.3f, 121.9f, 100.9f, 120},
        {1000, 150, 200, 140.5f, 120}, // past the right and top edges
    };
    SDL_Surface* display = screen;
    for (int bpp : {32, 24, 16, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + " bpp");
        int pitch = 1024 * bpp / 8 + 8;
        std::vector<Uint8> pixels(pitch * 600), plotted;
        Uint32 r = 0xff0000, g = 0xff00, b = 0xff;
        if (bpp == 16)
            r = 0xf800, g = 0x7e0, b = 0x1f;
        if (bpp == 8)
            r = g = b = 0;
        SDL_Surface* s = SDL_CreateRGBSurfaceFrom(pixels.data(), 1024, 600, bpp, pitch, r, g, b, 0);
        ASSERT_TRUE(s);
        if (bpp == 8) {
            SDL_Color palette[256];
            for (int i = 0; i < 256; i++)
                palette[i] = {(Uint8)(i & 0xe0), (Uint8)(i << 3 & 0xe0), (Uint8)(i << 6), 0};
            SDL_SetColors(s, palette, 0, 256);
        }
        screen = s;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.voima << " " << c.stamina << " " << c.kuumuus
                                            << " " << c.krapula << " of " << c.lampotila);
            voima = c.voima;
            stamina = c.stamina;
            kuumuus = c.kuumuus;
            krapula = c.krapula;
            for (size_t i = 0; i < pixels.size(); i++)
                pixels[i] = (Uint8)(i * 2654435761u >> 13);
            PlottedBars(c.lampotila);
            plotted = pixels;
            for (size_t i = 0; i < pixels.size(); i++)
                pixels[i] = (Uint8)(i * 2654435761u >> 13);
            pylvas(c.lampotila);
            size_t at = 0;
            while (at < pixels.size() && pixels[at] == plotted[at])
                at++;
            EXPECT_EQ(at, pixels.size())
                << "first difference at x " << at % pitch / (bpp / 8) << ", y " << at / pitch;
        }
        SDL_FreeSurface(s);
    }
    screen = display;
    voima = 0;
    stamina = 100;
    kuumuus = 30;
    krapula = 0;
}

} // namespace
