// The share of a browser's animation frames that the passes get, on a
// model of a browser: a frame starts on a tick of the display, runs its
// passes, then the browser's own work (showing the picture, the sound);
// the next one starts on the first tick after all of that, and the page
// tells the budget how long the browser's part took.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/shell.h"

namespace {

struct Shown {
    double framesPerSecond;
    double passesPerSecond;
};

// Runs the model for a while, then measures for ten seconds. fixedMs > 0
// runs the passes for that long instead, as the page did before.
Shown Play(PassBudget& budget, double tickMs, double passMs, double restMs, double fixedMs = 0)
{
    double t = 0;
    long frames = 0, passes = 0;
    const double warm = 5000, end = warm + 10000;
    while (t < end) {
        budget.Begin(t, t > 0 ? restMs : -1);
        double elapsed = 0;
        int n = 0;
        do {
            elapsed += passMs;
            ++n;
        } while (fixedMs > 0 ? elapsed < fixedMs : budget.More(elapsed));
        budget.End(elapsed, n);
        if (t >= warm) {
            ++frames;
            passes += n;
        }
        t = std::max(t + tickMs, std::ceil((t + elapsed + restMs) / tickMs - 1e-9) * tickMs);
    }
    return {frames / 10.0, passes / 10.0};
}

struct Display {
    const char* what; // also the case's name, in CamelCase
    double tickMs, passMs, restMs;
    double minFps;
    bool keepsPasses; // the display keeps up with the passes of before
};

class Pacing : public ::testing::TestWithParam<Display> {};

TEST_P(Pacing, ShowsTheDisplaysRateAndKeepsThePassRate)
{
    const Display d = GetParam();
    PassBudget budget;
    const Shown got = Play(budget, d.tickMs, d.passMs, d.restMs);
    EXPECT_GE(got.framesPerSecond, d.minFps) << d.what;
    // Where a device kept up with 12 ms of passes at 60 Hz, they keep their
    // rate within 10 %: the beer and the whisk last as long as ever.
    if (d.keepsPasses) {
        PassBudget unused;
        const Shown before = Play(unused, 1000.0 / 60, d.passMs, d.restMs, 12.0);
        EXPECT_NEAR(got.passesPerSecond, before.passesPerSecond, before.passesPerSecond * 0.1)
            << d.what;
    }
    EXPECT_NEAR(budget.frameMs, d.tickMs, 0.01) << d.what;
}

INSTANTIATE_TEST_SUITE_P(Displays, Pacing,
    ::testing::Values(Display {"ADesktopAt60Hz", 1000.0 / 60, 0.7, 2.5, 59.5, true},
        // Twice the frames, twice the browser's part of them.
        Display {"ADesktopAt120Hz", 1000.0 / 120, 0.7, 2.0, 119, false},
        Display {"ADisplayAt50Hz", 20.0, 0.7, 2.5, 49.5, true},
        Display {"APhoneClassCpuAt60Hz", 1000.0 / 60, 2.8, 9.0, 55, false},
        Display {"ASlowPassAt144Hz", 1000.0 / 144, 3.0, 1.5, 130, false}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.what); });

// A page hidden for a minute, or busy elsewhere, comes back with the
// budget it had.
TEST(Pacing, TimeAwayIsNotTheBrowsers)
{
    PassBudget budget;
    Play(budget, 1000.0 / 60, 0.7, 2.5);
    const double before = budget.Begin(15000, 2.5);
    EXPECT_EQ(budget.Begin(15000 + 60000, 60000), before);
    EXPECT_NEAR(budget.frameMs, 1000.0 / 60, 0.01);
}

// A frame now and then that the browser took long over (the machine busy
// with something else) leaves the budget as it was; several in a row
// shrink it.
TEST(Pacing, SlowFramesCountWhenTheyAreMany)
{
    PassBudget budget;
    const double tick = 1000.0 / 60;
    Play(budget, tick, 0.7, 2.5);
    double t = 15000;
    const double before = budget.Begin(t, 2.5);
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(budget.Begin(t += tick, i % 10 == 0 ? 20.0 : 2.5), before);
    for (int i = 0; i < 10; i++)
        budget.Begin(t += tick, 9.0);
    EXPECT_NEAR(budget.Begin(t += tick, 9.0), tick - 9.0 - 1.0, 0.01);
}

// Every frame runs a pass, however slow the passes or the browser.
TEST(Pacing, EveryFrameRunsAPass)
{
    PassBudget budget;
    budget.Begin(0, 30);
    budget.End(40, 1);
    budget.Begin(50, 30);
    EXPECT_FALSE(budget.More(40));
}

} // namespace
