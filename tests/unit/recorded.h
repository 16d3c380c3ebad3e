// The game as a process starts it, on the dummy display at 32 bits with
// the committed data/, driven by a recording: the fixture of the tests
// that play recorded games.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/shell.h"
#include "testutil.h"

class RecordedGames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenScreen(32);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048);
        LoadImages();
        SetTransperent();
    }

    void SetUp() override
    {
        ResetGameState();
        for (CSpriteBase* b : {&ukko2base, &kaljabase, &piiskabase, &kiuasbase, &ukkobase,
                 &tyhjabase, &vesibase, &krapulabase, &staminabase})
            *b = CSpriteBase(); // what they held stays: tests only
        for (CSprite* s :
            {&ukko2, &kalja, &piiska, &kiuas, &ukko, &tyhja, &vesi, &krapula2, &stamina2})
            *s = CSprite();
        testing::internal::CaptureStdout();
        LoadAssets();
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override
    {
        recordPath = replayPath = nullptr;
        replayFast = false;
        OpenReplayFiles(); // live again
        SpriteTicks = SDL_GetTicks;
        ResetGameState();
    }

    // What main does with --replay: -1 to go on, else the status.
    static int Open(const std::string& path)
    {
        replayPath = path.c_str();
        replayFast = true;
        const int status = OpenReplayFiles();
        return status < 0 ? BeginReplays() : status;
    }

    // Plays the recording at path as the game does, calling probe after
    // each pass with its number; returns GameQuit's status when the game
    // quits. The rules' ends exit: EXPECT_EXIT them.
    static int Play(const std::string& path, const std::function<void(int)>& probe = {})
    {
        const int status = Open(path);
        if (status >= 0)
            return status;
        SDL_Event event = {};
        for (int pass = 1;; pass++) {
            const bool done = GamePass(event);
            if (probe)
                probe(pass);
            if (done)
                return GameQuit();
        }
    }
};
