// Start-up: the committed data/ loads whole and quietly, and the sprites
// stand where the round draws them.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "testutil.h"

namespace {

// Opens a 32-bit screen and the audio mixer, then runs the three start-up loaders with stdout
// captured and expects them to print nothing. It then checks that the font, tunes, sounds,
// pictures and sprite bases came out non-null and built, that the sprites stand at their start
// positions, and the first and fourth levels' settings. A second test runs StartUp in a child
// process with an unknown video driver and expects exit status 1.
TEST(Catalogue, CommittedDataLoadsWholeAndQuietly)
{
    ASSERT_TRUE(OpenScreen(32));
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048), 0);

    testing::internal::CaptureStdout();
    LoadAssets();
    LoadImages();
    SetTransperent();
    // Flushed before the capture is read, so output the loaders left in stdout's buffer is counted
    // too.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_TRUE(font1);
    for (void* p : {(void*)music1, (void*)music2, (void*)bisse, (void*)vihta, (void*)perkele,
             (void*)loyly, (void*)loylykauha, (void*)back, (void*)tausta, (void*)sauna,
             (void*)puska, (void*)kuusi, (void*)koivu})
        EXPECT_TRUE(p);
    EXPECT_FALSE(music3);
    for (CSpriteBase* b : {&ukko2base, &kaljabase, &piiskabase, &kiuasbase, &ukkobase, &tyhjabase,
             &vesibase, &krapulabase, &staminabase}) {
        EXPECT_EQ(b->mBuilt, 1);
        EXPECT_GE(b->mNumframes, 1);
    }
    // Two distinct pointers mean each base loaded its own frames, so changing one base's frames
    // leaves the other's alone.
    EXPECT_NE(tyhjabase.mAnim, krapulabase.mAnim) << "loaded twice, each its own";

    const struct {
        CSprite* sprite;
        float x, y;
    } places[] = {
        {&stamina2, 500, 400},
        {&krapula2, 500, 400},
        {&tyhja, 425, 445},
        {&vesi, 100, 320},
        {&kalja, 10, 285},
        {&piiska, 10, 285},
        {&kiuas, 10, 285},
        {&ukko2, 10, 285},
        {&ukko, 150, 363},
    };
    for (auto& p : places) {
        EXPECT_EQ(p.sprite->getx(), p.x);
        EXPECT_EQ(p.sprite->gety(), p.y);
        EXPECT_GT(p.sprite->getw(), 0);
    }
    // The four poses swap in one place, so they share one size.
    for (CSprite* pose : {&kalja, &piiska, &kiuas}) {
        EXPECT_EQ(pose->getw(), ukko2.getw());
        EXPECT_EQ(pose->geth(), ukko2.geth());
    }
    EXPECT_EQ(level1.aika, 300000);
    EXPECT_EQ(level1.lampotila, 120);
    EXPECT_EQ(level4.lampotila, 120);

    ShutDown();
    Mix_CloseAudio();
}

TEST(Catalogue, SdlThatCannotStartEndsWithStatusOne)
{
    // EXPECT_EXIT runs the block in a child process, so SDL_Quit and the changed environment never
    // reach the other tests. SDL_Quit comes first so that StartUp starts video afresh and reads
    // the driver name.
    EXPECT_EXIT(
        {
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            StartUp();
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
