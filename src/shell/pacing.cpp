// How much of each animation frame a browser gives the passes. The rest is
// the browser's: to put the last pass's picture on the screen, lay out and
// paint the page, and mix the sound. A fixed share in ms cannot suit every
// device: a phone's CPU spends longer on the browser's part and misses
// frames (40 shown a second instead of 60), and a 120 Hz screen has no room
// for 12 ms at all. So the passes get what the display's frame interval
// leaves after the browser's part, both as measured, and never more than
// three quarters of the interval: the beer and the whisk follow the pass
// rate, and on a device that keeps up it stays what it always was.
#include <algorithm>

#include "shell/shell.h"

namespace {
const double kMaxShare = 0.75;
// However slow the browser's part, the passes keep this much of a frame.
const double kMinShare = 0.1;
// Room left for what the measures miss (a key, a sound buffer).
const double kSpareMs = 1.0;
// A gap of a quarter second is the page away or busy elsewhere.
const double kAway = 250.0;
// The display's interval is the shortest seen over this long.
const double kWindowMs = 2000.0;
// Every so many frames one runs a single pass: while frames come late,
// that one still shows the display's true interval.
const int kProbeEvery = 120;
} // namespace

double PassBudget::Begin(double frameTime, double restMs)
{
    if (last >= 0) {
        const double interval = frameTime - last;
        if (interval > 0 && interval < kAway)
            shortest = std::min(shortest, interval);
    }
    if (frameTime - windowStart >= kWindowMs) {
        if (shortest < kAway)
            frameMs = std::clamp(shortest, 4.0, 50.0);
        shortest = kAway;
        windowStart = frameTime;
    }
    last = frameTime;
    // The browser's part: what four frames in five of the last ones took
    // at most. A machine busy with something else now and then is no
    // reason to run fewer passes in every frame.
    if (restMs >= 0 && restMs < kAway) {
        rests[restCount++ % kRests] = restMs;
        const int n = std::min(restCount, kRests);
        double sorted[kRests];
        std::copy(rests, rests + n, sorted);
        std::nth_element(sorted, sorted + n * 4 / 5, sorted + n);
        browserMs = sorted[n * 4 / 5];
    }
    budget = std::clamp(frameMs - browserMs - kSpareMs, kMinShare * frameMs, kMaxShare * frameMs);
    if (++frames % kProbeEvery == 0)
        budget = 0;
    return budget;
}

// The last pass ends as far past the budget, on average, as others end short
// of it.
bool PassBudget::More(double elapsed) const { return elapsed + passMs / 2 < budget; }

void PassBudget::End(double elapsed, int passes)
{
    if (passes > 0)
        passMs = passMs * 0.8 + 0.2 * elapsed / passes;
}
