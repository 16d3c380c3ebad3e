// One frame of the round with a chosen dt: the hit on the stove, the beer
// and whisk effects, the decay, the ends and the power text.
#include <gtest/gtest.h>

#include "round/round.h"
#include "testutil.h"

namespace {

class Round : public ::testing::Test {
protected:
    static CSpriteBase waterSet, spotSet;

    static void SetUpTestSuite()
    {
        OpenScreen(32);
        // A 40 x 40 splash and a 100 x 50 stove spot, as plain blocks. The
        // files go as soon as the sets are loaded: a death test's child runs
        // this again and then exits, with no tear-down to remove them.
        TempDir dir;
        waterSet.init(WriteFrameSet(dir, "vesi", 40, 40, 90, 90, 255).c_str());
        spotSet.init(WriteFrameSet(dir, "kansi", 100, 50, 200, 60, 20).c_str());
    }

    void SetUp() override
    {
        ASSERT_TRUE(OpenScreen(32));
        ResetGameState();
        leveli = 1;
        vesi.init(&waterSet, screen);
        tyhja.init(&spotSet, screen);
        vesi.set(100, 320);
        tyhja.set(425, 445);
    }
    void TearDown() override { ResetGameState(); }

    void Hit() { vesi.set(440, 450); }
};

CSpriteBase Round::waterSet, Round::spotSet;

TEST_F(Round, HitOnTheStoveHeatsBelowTheCapOnly)
{
    dt = 2.5f;
    Leveler(screen); // water at rest, far from the stove
    EXPECT_EQ(kuumuus, 30);

    Hit();
    for (int i = 0; i < 3; i++)
        Leveler(screen);
    EXPECT_FLOAT_EQ(kuumuus, 37.5f) << "every frame of overlap heats";

    // Just below the cap a whole dt is added, past it: nothing.
    kuumuus = 119.5f;
    Leveler(screen);
    EXPECT_FLOAT_EQ(kuumuus, 122.0f);
    Leveler(screen);
    EXPECT_FLOAT_EQ(kuumuus, 122.0f);
    kuumuus = 120;
    Leveler(screen);
    EXPECT_EQ(kuumuus, 120);
}

TEST_F(Round, BeerWaitsThenActsForExactlyOneHundredFrames)
{
    dt = 1;
    stamina = 50;
    moodi = moodi2 = MODE_BEER;
    valiaika2 = 1000;
    sdlgt = 9000; // not yet strictly past the wait
    Leveler(screen);
    EXPECT_EQ(moodi, MODE_BEER);
    EXPECT_EQ(krapula, 0);

    sdlgt = 9000.5f;
    for (int frame = 1; frame <= 100; frame++) {
        ASSERT_EQ(moodi2, MODE_BEER) << frame;
        Leveler(screen);
        EXPECT_EQ(moodi, MODE_IDLE);
    }
    EXPECT_EQ(vstamina, 100);
    EXPECT_EQ(moodi2, MODE_IDLE);
    EXPECT_FLOAT_EQ(krapula, 100);
    // +0.1 per frame from the beer, -0.01 from the decay.
    EXPECT_NEAR(stamina, 50 + 100 * 0.1 - 101 * 0.01, 1e-3);
}

TEST_F(Round, WhiskWaitsThenEasesTheHangover)
{
    dt = 3;
    krapula = 20;
    moodi = moodi2 = MODE_WHISK;
    valiaika3 = 500;
    sdlgt = 2500;
    Leveler(screen);
    EXPECT_EQ(moodi, MODE_WHISK);
    EXPECT_EQ(krapula, 20);

    sdlgt = 2501;
    for (int frame = 0; frame < 100; frame++)
        Leveler(screen);
    EXPECT_EQ(moodi2, MODE_IDLE);
    EXPECT_EQ(vkrapula, 100);
    // 0.3 a frame stops once at or below 0, less than one step under it.
    EXPECT_LE(krapula, 0);
    EXPECT_GT(krapula, -0.3f);

    // A code of 0 or 3 in moodi2 changes nothing here.
    moodi2 = MODE_THROW;
    krapula = 5;
    Leveler(screen);
    EXPECT_EQ(krapula, 5);
}

TEST_F(Round, StaminaDecaysAndTheEndsComeStrictly)
{
    dt = 10;
    stamina = 50;
    Leveler(screen);
    EXPECT_FLOAT_EQ(stamina, 49.9f);

    // Exactly 1 and exactly 100 go on.
    dt = 0;
    stamina = 1;
    krapula = 100;
    Leveler(screen);

    EXPECT_EXIT(
        {
            stamina = 0.99f;
            Leveler(screen);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            krapula = 100.01f;
            Leveler(screen);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(Round, PowerTextIsNeverCut)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0, "0.000000"},
        {300, "300.000000"},
        {3.4028235e38f, "340282346638528859811704183484516925440.000000"},
    };
    dt = 0;
    for (auto& c : cases) {
        voima = c.value;
        Leveler(screen);
        EXPECT_STREQ(str, c.text);
    }
}

} // namespace

// Whatever the background leaves uncovered is cleared to black; one that
// covers the display with no see-through pixel shows alone.
TEST_F(Round, TheFrameStartsBlackWhereTheBackgroundLeavesIt)
{
    SDL_Surface* kept = tausta;
    const struct {
        const char* what;
        int w, h;
        bool keyed;
        Uint32 at500; // the pixel (500, 500) after the frame
    } cases[] = {
        {"no background", 0, 0, false, 0},
        {"a small one", 100, 100, false, 0},
        {"a whole keyed one", 1024, 600, true, 0},
        {"a whole opaque one", 1024, 600, false, 0x336699},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tausta = c.w ? SDL_CreateRGBSurface(SDL_SWSURFACE, c.w, c.h, 32, 0xff0000, 0xff00, 0xff, 0)
                     : nullptr;
        if (tausta) {
            const Uint32 blue = SDL_MapRGB(tausta->format, 0x33, 0x66, 0x99);
            SDL_FillRect(tausta, NULL, blue);
            if (c.keyed)
                SDL_SetColorKey(tausta, SDL_SRCCOLORKEY, blue);
        }
        SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 255, 255, 255));
        Leveler(screen);
        EXPECT_EQ(PixelRGB(screen, 500, 500), c.at500);
        if (tausta)
            SDL_FreeSurface(tausta);
    }
    tausta = kept;
}
