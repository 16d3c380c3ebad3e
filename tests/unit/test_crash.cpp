// Fatal signals: the game shuts SDL down and dies of the signal itself,
// also when the signal was held off meanwhile or the shutdown hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "shell/shell.h"
#include "testutil.h"

namespace {

using ::testing::KilledBySignal;

class Crash : public ::testing::TestWithParam<int> {};

TEST_P(Crash, EndsWithTheSignalsOwnStatus)
{
    EXPECT_EXIT(
        {
            OpenScreen(32);
            CatchFatalSignals();
            raise(GetParam());
        },
        KilledBySignal(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Crash,
    ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
    [](const ::testing::TestParamInfo<int>& info) -> std::string {
        switch (info.param) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        }
        return "signal_" + std::to_string(info.param);
    });

TEST(CrashHeld, ASignalSentDuringAnXCallWaitsForItsEnd)
{
    EXPECT_EXIT(
        {
            OpenScreen(32);
            CatchFatalSignals();
            HoldFatalSignals();
            // A hold inside a hold (a toggle during start-up) leaves the
            // outer one in force.
            HoldFatalSignals();
            ReleaseFatalSignals();
            raise(SIGSEGV);
            fputs("still here while held\n", stderr);
            ReleaseFatalSignals();
            fputs("not reached\n", stderr);
        },
        KilledBySignal(SIGSEGV), "^still here while held\n$");
}

// A mixer that never returns keeps SDL_Quit waiting for the audio thread
// forever: the alarm must end the process, with the signal's own status.
static volatile bool mixing = false;
static void NeverReturns(void*, Uint8*, int)
{
    mixing = true;
    for (;;)
        pause();
}

TEST(CrashHeld, AShutdownThatHangsStillEndsWithinTwoSeconds)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            OpenScreen(32);
            SDL_InitSubSystem(SDL_INIT_AUDIO);
            if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0)
                exit(3);
            CatchFatalSignals();
            Mix_SetPostMix(NeverReturns, NULL);
            while (!mixing)
                SDL_Delay(1);
            raise(SIGBUS);
        },
        KilledBySignal(SIGBUS), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace
