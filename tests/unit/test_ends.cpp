// The outcome line, the one the desktop prints and the page is given.
#include <gtest/gtest.h>

#include "shell/shell.h"

// Checks that OutcomeLine renders each kind of end as one replay line. The line holds the end's
// name (with the signal number for END_SIGNAL), the clock in milliseconds to three decimals, the
// pass count, and the state as sixteen lowercase hex digits. The cases cover a zero clock, a
// negative clock, a large pass count and an all-ones state.
TEST(OutcomeLine, SaysTheEndAndKeepsTheClocksThousandths)
{
    const struct {
        int end, signal;
        float clock;
        Uint32 passes;
        Uint64 state;
        const char* line;
    } cases[] = {
        {END_QUIT, 0, 0, 1, 0, "replay: quit, clock 0.000 ms, 1 passes, state 0000000000000000"},
        {END_TIME, 0, 300500.125f, 172, 0xd808528b3e9ff325ull,
            "replay: time, clock 300500.125 ms, 172 passes, state d808528b3e9ff325"},
        {END_HEAT, 0, 9088.5f, 284, 0x36f683086a1731feull,
            "replay: heat, clock 9088.500 ms, 284 passes, state 36f683086a1731fe"},
        {END_STAMINA, 0, 0.25f, 2, 1,
            "replay: stamina, clock 0.250 ms, 2 passes, state 0000000000000001"},
        {END_HANGOVER, 0, 1290, 20000000, ~0ull,
            "replay: hangover, clock 1290.000 ms, 20000000 passes, state ffffffffffffffff"},
        {END_SIGNAL, 15, -1.5f, 3, 0x10,
            "replay: signal 15, clock -1.500 ms, 3 passes, state 0000000000000010"},
    };
    for (const auto& c : cases) {
        Outcome o;
        o.end = (Uint8)c.end;
        o.signal = (Uint8)c.signal;
        o.clock = c.clock;
        o.passes = c.passes;
        o.state = c.state;
        EXPECT_EQ(OutcomeLine(o), c.line);
    }
}
