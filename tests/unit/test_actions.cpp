// One pass of the main loop: the keys, the throw's flight, the charge and
// the shell's limits.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/shell.h"
#include "testutil.h"

namespace {

class Actions : public ::testing::Test {
protected:
    Uint8 keys[SDLK_LAST];
    SDL_Event event;

    void SetUp() override
    {
        ResetGameState();
        level1 = {300000, 120};
        memset(keys, 0, sizeof keys);
        memset(&event, 0, sizeof event);
    }
    void TearDown() override { ResetGameState(); }

    SDL_Event Key(Uint8 type, SDLKey sym)
    {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        return e;
    }
};

TEST_F(Actions, KeysStartTheirActionsOnlyInTheRoundWhileIdle)
{
    SDL_Event motion;
    memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;

    // Title screen: the arrows other than Down do nothing.
    keys[SDLK_UP] = keys[SDLK_LEFT] = keys[SDLK_RIGHT] = 1;
    HandleEvent(motion, keys);
    WhiskStart(keys);
    EXPECT_EQ(moodi, MODE_IDLE);
    EXPECT_FALSE(heitto);

    // Up and Left held together: the throw wins, as Up is tested first.
    leveli = 1;
    sdlgt = 1234;
    keys[SDLK_RIGHT] = 0;
    HandleEvent(motion, keys);
    EXPECT_EQ(moodi, MODE_THROW);
    EXPECT_EQ(moodi2, MODE_THROW);
    EXPECT_TRUE(heitto);
    EXPECT_TRUE(vvoima);
    EXPECT_EQ(valiaika, 1234);
    EXPECT_EQ(valiaika2, 0);

    // Left alone while idle starts a beer.
    moodi = moodi2 = MODE_IDLE;
    keys[SDLK_UP] = 0;
    vstamina = 55;
    HandleEvent(motion, keys);
    EXPECT_EQ(moodi, MODE_BEER);
    EXPECT_EQ(moodi2, MODE_BEER);
    EXPECT_EQ(valiaika2, 1234);
    EXPECT_EQ(vstamina, 0);

    // Nothing starts while an effect is still pending.
    moodi = MODE_IDLE;
    keys[SDLK_RIGHT] = 1;
    WhiskStart(keys);
    EXPECT_EQ(moodi2, MODE_BEER);
}

TEST_F(Actions, QuitEscapeAndSpace)
{
    SDL_Event quit;
    memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    EXPECT_TRUE(HandleEvent(quit, keys));
    EXPECT_TRUE(HandleEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE), keys));
    EXPECT_FALSE(HandleEvent(Key(SDL_KEYUP, SDLK_ESCAPE), keys));
    EXPECT_FALSE(HandleEvent(Key(SDL_KEYDOWN, SDLK_SPACE), keys));
    EXPECT_EQ(leveli, 1);
    HandleEvent(Key(SDL_KEYDOWN, SDLK_SPACE), keys);
    EXPECT_EQ(leveli, 1);
}

TEST_F(Actions, WhiskRestartsEveryPassAfterALoneUpRelease)
{
    leveli = 1;
    keys[SDLK_RIGHT] = 1;
    SDL_Event up = Key(SDL_KEYUP, SDLK_UP);
    for (int pass = 0; pass < 3; pass++) {
        sdlgt = 1000.0f * (pass + 1);
        vkrapula = 7;
        WhiskStart(keys);
        EXPECT_EQ(moodi, MODE_WHISK);
        EXPECT_EQ(valiaika3, sdlgt);
        EXPECT_EQ(vkrapula, 0);
        // The last event polled stays a release of Up: it acts again.
        UpRelease(up);
        EXPECT_EQ(moodi, MODE_IDLE);
        EXPECT_EQ(moodi2, MODE_IDLE);
    }
    EXPECT_EQ(heittox, 100);
    EXPECT_EQ(heittoy, 320);

    // A release of another key, or a press of Up, changes nothing.
    moodi = moodi2 = MODE_BEER;
    UpRelease(Key(SDL_KEYUP, SDLK_LEFT));
    UpRelease(Key(SDL_KEYDOWN, SDLK_UP));
    UpRelease(event); // nothing polled yet
    EXPECT_EQ(moodi, MODE_BEER);
}

// The release test reads the key of the last event whatever its type. In a
// mouse motion those bytes are the relative move: (384, 512) is no key at
// all, and the sanitizer build would trap on reading it as one.
TEST_F(Actions, UpReleaseReadsAnyEventsBytesAsAPlainNumber)
{
    SDL_Event motion;
    memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.state = 0; // no button: reads as "released"
    motion.motion.xrel = 384;
    motion.motion.yrel = 512;
    moodi = moodi2 = MODE_THROW;
    vvoima = true;
    UpRelease(motion);
    EXPECT_EQ(moodi, MODE_THROW);
    EXPECT_TRUE(vvoima);

    // Bytes that happen to spell Up (273) release it, as ever.
    Uint32 up = SDLK_UP;
    memcpy(&motion.key.keysym.sym, &up, sizeof up);
    UpRelease(motion);
    EXPECT_EQ(moodi, MODE_IDLE);
    EXPECT_EQ(moodi2, MODE_IDLE);
    EXPECT_FALSE(vvoima);
}

TEST_F(Actions, WaterRisesToThePowerThenFallsAndLands)
{
    // At rest the water never lands, and the first pass moves nothing.
    LandingTest();
    FlightStep();
    EXPECT_EQ(vesi.getx(), 100);
    EXPECT_EQ(vesi.gety(), 320);

    heitto = true;
    voima = 30;
    dt = 2;
    int rising = 0;
    while (!jaa && rising < 100) {
        FlightStep();
        rising++;
    }
    // Six steps of 6 px reach 36 above the line, past 30; the seventh turns.
    EXPECT_EQ(rising, 7);
    EXPECT_FLOAT_EQ(vesi.gety(), 320 - 36);
    EXPECT_FLOAT_EQ(vesi.getx(), 100 + 7 * 6);
    EXPECT_EQ(heittox, 6);

    int passes = 0;
    while (heitto && passes < 1000) {
        FlightStep();
        LandingTest();
        passes++;
    }
    EXPECT_FALSE(heitto);
    EXPECT_FALSE(jaa);
    EXPECT_EQ(voima, 0);
    EXPECT_EQ(vesi.getx(), 100);
    EXPECT_EQ(vesi.gety(), 320);
    EXPECT_EQ(passes, (800 - 284) / 6 + 1);
}

TEST_F(Actions, ChargeStopsPastTheCapAndCostsStamina)
{
    vvoima = true;
    dt = 7;
    for (int i = 0; i < 100; i++)
        ChargePower();
    EXPECT_GE(voima, 300);
    EXPECT_LT(voima, 300 + 70);
    EXPECT_FLOAT_EQ(stamina, 100 - voima / 10);

    // Released: no more charge.
    vvoima = false;
    voima = 10;
    ChargePower();
    EXPECT_EQ(voima, 10);
}

TEST_F(Actions, ClockFollowsTheTicksFromInitialisation)
{
    SDL_Init(SDL_INIT_TIMER);
    ReadClock();
    // The first pass measures everything since SDL started.
    EXPECT_NEAR(sdlgt, td2, 0.01);
    EXPECT_FLOAT_EQ(dt, td2 * 0.1f);
    SDL_Delay(20);
    ReadClock();
    EXPECT_GE(dt, 2.0f);
    EXPECT_NEAR(sdlgt, td2, 1.0);
}

TEST_F(Actions, EachActionPlaysOnItsOwnChannel)
{
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048), 0);
    static Uint8 noise[44100 * 4];
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(noise, sizeof noise);
    perkele = bisse = vihta = loylykauha = chunk;

    // Down swears on the title screen too.
    keys[SDLK_DOWN] = 1;
    HandleEvent(event, keys);
    EXPECT_TRUE(Mix_Playing(0));
    EXPECT_FALSE(Mix_Playing(2));
    keys[SDLK_DOWN] = 0;

    leveli = 1;
    keys[SDLK_UP] = 1;
    HandleEvent(event, keys);
    EXPECT_TRUE(Mix_Playing(2));
    keys[SDLK_UP] = 0;
    moodi = moodi2 = MODE_IDLE;
    keys[SDLK_LEFT] = 1;
    HandleEvent(event, keys);
    EXPECT_TRUE(Mix_Playing(1));
    keys[SDLK_LEFT] = 0;
    moodi = moodi2 = MODE_IDLE;
    keys[SDLK_RIGHT] = 1;
    WhiskStart(keys);
    EXPECT_TRUE(Mix_Playing(3));

    // A chunk that failed to load is skipped; the action still happens.
    Mix_HaltChannel(-1);
    perkele = bisse = vihta = loylykauha = nullptr;
    moodi = moodi2 = MODE_IDLE;
    keys[SDLK_RIGHT] = 0;
    keys[SDLK_LEFT] = keys[SDLK_DOWN] = 1;
    HandleEvent(event, keys);
    EXPECT_EQ(moodi, MODE_BEER);
    EXPECT_EQ(Mix_Playing(-1), 0);

    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
}

TEST_F(Actions, LimitsFireStrictlyAbove)
{
    sdlgt = 300000;
    kuumuus = 120;
    TimeLimit();
    OverHeat();
    SUCCEED() << "at the limits the game goes on";

    EXPECT_EXIT(
        {
            sdlgt = 300000.5f;
            TimeLimit();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            kuumuus = 120.01f;
            OverHeat();
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
