// Recorded games: the file's codes, its header and trailer, bad files, and
// the game played again from a recording, exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "recorded.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "testutil.h"

namespace {

std::vector<Uint8> Bytes(const ReplayWriter& w) { return w.out.bytes; }

RecordedEvent KeyEvent(Uint8 type, Uint32 sym)
{
    RecordedEvent e;
    e.type = type;
    e.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.sym = sym;
    return e;
}

// One pass as the game writes it: its clock readings, its events with the
// keys after each, the keys after the last.
struct Pass {
    std::vector<Sint32> ticks; // the first before the events, the rest after
    std::vector<RecordedEvent> events;
    std::vector<Uint8> keys; // after each event, then after the drain
};

void Write(ReplayWriter& w, const Pass& p)
{
    w.Tick(p.ticks[0]);
    for (size_t i = 0; i < p.events.size(); i++)
        w.Event(p.events[i], p.keys[i]);
    w.DrainEnd(p.keys.back());
    for (size_t i = 1; i < p.ticks.size(); i++)
        w.Tick(p.ticks[i]);
    w.EndPass();
}

void ExpectPass(ReplayReader& r, const Pass& p, const char* which)
{
    SCOPED_TRACE(which);
    ASSERT_EQ(r.NextPass(), ReplayReader::PASS);
    EXPECT_EQ(r.Tick(), p.ticks[0]);
    RecordedEvent e;
    for (size_t i = 0; i < p.events.size(); i++) {
        ASSERT_TRUE(r.Event(e));
        EXPECT_EQ(e.type, p.events[i].type);
        EXPECT_EQ(e.state, p.events[i].state);
        EXPECT_EQ(e.sym, p.events[i].sym);
        EXPECT_EQ(r.Keys(), p.keys[i]);
    }
    EXPECT_FALSE(r.Event(e));
    EXPECT_EQ(r.Keys(), p.keys.back());
    for (size_t i = 1; i < p.ticks.size(); i++)
        EXPECT_EQ(r.Tick(), p.ticks[i]);
    EXPECT_EQ(r.state, ReplayReader::FINE);
}

const Pass kTitle = {{17, 0, 0}, {}, {0}};
const Pass kUp = {{1, 0, 1, 0}, {KeyEvent(SDL_KEYDOWN, SDLK_UP)}, {1, 1}};
// Times going back, the longest steps, a garbage key event that another
// event type leaves, and keys that change between the events of a pass.
const Pass kOdd = {{INT_MIN, INT_MAX, -1, 0},
    {KeyEvent(SDL_KEYUP, SDLK_UP), {SDL_MOUSEMOTION, 0, 0xffffffffu}, KeyEvent(SDL_KEYDOWN, 0)},
    {0, 15, 3, 8}};

Outcome SomeEnd()
{
    Outcome o;
    o.end = END_HANGOVER;
    o.status = 1;
    o.passes = 1234567;
    o.clock = 98765.4321f;
    o.state = 0x0123456789abcdefull;
    return o;
}

} // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackInItsOrder)
{
    ReplayWriter w;
    w.Header("1.2.3", 0xfeedfacecafebeefull);
    ReplayWriter once = w;
    for (int i = 0; i < 1001; i++)
        Write(w, kTitle);
    Write(w, kUp);
    // A thousand passes alike are one code.
    Write(once, kTitle);
    Write(once, kUp);
    EXPECT_LE(w.out.bytes.size(), once.out.bytes.size() + 3);
    w.Pad();
    Write(w, kUp); // still said again after the padding
    Write(w, kOdd);
    w.Tick(3); // a pass the rules end halfway
    w.End(SomeEnd());
    const std::vector<Uint8> bytes = Bytes(w);

    ReplayReader r;
    std::string why;
    ASSERT_TRUE(r.Open(bytes.data(), bytes.size(), why)) << why;
    EXPECT_EQ(r.format, kReplayFormat);
    EXPECT_EQ(r.version, "1.2.3");
    EXPECT_EQ(r.fingerprint, 0xfeedfacecafebeefull);
    ASSERT_TRUE(r.hasEnd);
    const Outcome o = SomeEnd();
    EXPECT_EQ(r.recorded.end, o.end);
    EXPECT_EQ(r.recorded.status, o.status);
    EXPECT_EQ(r.recorded.passes, o.passes);
    EXPECT_EQ(r.recorded.clock, o.clock);
    EXPECT_EQ(r.recorded.state, o.state);

    for (int i = 0; i < 1001; i++)
        ExpectPass(r, kTitle, "title");
    ExpectPass(r, kUp, "up");
    ExpectPass(r, kUp, "up again");
    ExpectPass(r, kOdd, "odd");
    ASSERT_EQ(r.NextPass(), ReplayReader::PASS);
    EXPECT_EQ(r.Tick(), 3);
    // The game ended there; a reader that went on would find the end code.
}

TEST(ReplayFile, BytesThatAreNoReplay)
{
    ReplayWriter good;
    good.Header("1.5.0", 1);
    Write(good, kTitle);
    good.End(Outcome());
    const std::vector<Uint8> replay = Bytes(good);
    auto with = [&](size_t at, Uint8 value) {
        std::vector<Uint8> b = replay;
        b[at] = value;
        return b;
    };
    const struct {
        const char* what;
        std::vector<Uint8> bytes;
        const char* why;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a Lumpeko replay"},
        {"the magic's newline made CR LF", with(5, '\r'), "not a Lumpeko replay"},
        {"magic alone", std::vector<Uint8>(replay.begin(), replay.begin() + 8), "cut short"},
        {"a newer format", with(8, kReplayFormat + 1), "newer than this game reads"},
        {"format 0", with(8, 0), "format is 0"},
        {"a version of 200 bytes", with(10, 200), "a version of 200 bytes"},
        {"a version that is not text", with(11, 7), "not text"},
        {"header cut", std::vector<Uint8>(replay.begin(), replay.begin() + 20), "cut short"},
        {"an end of no kind", with(replay.size() - 32, 99), "an end of code 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayReader r;
        std::string why;
        EXPECT_FALSE(r.Open(c.bytes.data(), c.bytes.size(), why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// However a recording is cut, or whatever its body holds, the reader never
// reads past it, and every read ends.
TEST(ReplayFile, CutOrDamagedBodiesEnd)
{
    ReplayWriter w;
    w.Header("1.5.0", 1);
    for (int i = 0; i < 20; i++) {
        Write(w, i % 3 ? kTitle : kUp);
        if (i % 7 == 0)
            w.Pad();
    }
    Write(w, kOdd);
    w.End(SomeEnd());
    const std::vector<Uint8> whole = Bytes(w);

    auto readAll = [](const std::vector<Uint8>& b) {
        ReplayReader r;
        std::string why;
        if (!r.Open(b.data(), b.size(), why))
            return ReplayReader::DAMAGED;
        RecordedEvent e;
        for (int passes = 0; passes < 100000; passes++) {
            if (r.NextPass() != ReplayReader::PASS)
                return r.state;
            r.Tick();
            while (r.Event(e))
                r.Keys();
            r.Keys();
            for (int i = 0; i < 3; i++)
                r.Tick();
        }
        ADD_FAILURE() << "no end";
        return r.state;
    };

    int cut = 0;
    for (size_t n = 8; n < whole.size(); n++) {
        std::vector<Uint8> b(whole.begin(), whole.begin() + n);
        if (readAll(b) == ReplayReader::CUT)
            cut++;
    }
    EXPECT_GT(cut, 0);
    // Past the header, any byte turned into anything.
    for (size_t at = 24; at < whole.size(); at += 3) {
        for (Uint8 v : {0x00, 0xff, 0x55}) {
            std::vector<Uint8> b = whole;
            b[at] = v;
            readAll(b);
        }
    }
    // A pass, then zeros: a number longer than 32 bits is damage, not a
    // long read. (Zeros where a pass would begin are the end's code.)
    std::vector<Uint8> zeros(whole.begin(), whole.begin() + 24);
    zeros.push_back(0x80);
    zeros.insert(zeros.end(), 64, 0x00);
    EXPECT_EQ(readAll(zeros), ReplayReader::DAMAGED);
}

TEST(ReplayFile, HashIsTheSameFromAnyStart)
{
    // The same bytes at another alignment hash the same: read as bytes.
    Uint8 buf[64];
    for (int i = 0; i < 64; i++)
        buf[i] = (Uint8)(i * 37 + 11);
    const Uint64 h = Hash64(0, buf + 1, 40);
    Uint8 moved[64];
    memcpy(moved + 3, buf + 1, 40);
    EXPECT_EQ(Hash64(0, moved + 3, 40), h);
    EXPECT_NE(Hash64(0, buf + 1, 39), h);
    EXPECT_NE(Hash64(1, buf + 1, 40), h);
    // A known value: the hash must not change, or every replay would.
    EXPECT_EQ(Hash64(0, "Lumpeko", 7), 0xea88d5f9576228d3ull);
}

namespace {

class Replays : public RecordedGames {
protected:
    static std::string Fixture(const char* name) { return std::string("tests/replays/") + name; }

    // What a death test's child says as the game ends it, which is all its
    // parent sees but the status: its standard output (the outcome line),
    // then what say gives (the rules end the game within a pass, before a
    // probe sees that pass). A check that failed in the child is said
    // first, so that no pattern matches and the test fails. The output
    // waits in the run's scratch folder, which the parent removes.
    static void SayAtExit(std::function<std::string()> say)
    {
        static std::function<std::string()> said;
        static std::string out;
        said = std::move(say);
        const char* tmp = getenv("TMPDIR");
        out = std::string(tmp && *tmp ? tmp : "/tmp") + "/stdout-XXXXXX";
        const int fd = mkstemp(&out[0]);
        fflush(stdout);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            ADD_FAILURE() << out << ": " << strerror(errno);
        close(fd);
        atexit([] {
            fflush(stdout);
            std::ifstream in(out, std::ios::binary);
            std::string line(
                (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            line += said();
            const testing::TestResult& result
                = *testing::UnitTest::GetInstance()->current_test_info()->result();
            std::string failed;
            int failures = 0;
            for (int i = 0; i < result.total_part_count(); i++) {
                const testing::TestPartResult& part = result.GetTestPartResult(i);
                if (part.failed() && failures++ < 5)
                    failed += "line " + std::to_string(part.line_number()) + ": " + part.summary()
                        + "\n";
            }
            if (failures)
                failed = std::to_string(failures) + " checks failed in the child:\n" + failed;
            fputs((failed + line).c_str(), stderr);
            fflush(stderr);
        });
    }
};

// quit.replay: the title, Space, a second of the round, Escape.
TEST_F(Replays, TheRoundStartsWithItsMetersAndEscapeQuits)
{
    int roundAt = 0;
    testing::internal::CaptureStdout();
    const int status = Play(Fixture("quit.replay"), [&](int pass) {
        if (leveli == 1 && !roundAt) {
            roundAt = pass;
            EXPECT_EQ(kuumuus, 30.0f);
            EXPECT_EQ(krapula, 0.0f);
            EXPECT_EQ(voima, 0.0f);
            EXPECT_FLOAT_EQ(stamina, 99.99f); // this frame's decay, 0.01 at 10 ms
            EXPECT_EQ(moodi, MODE_IDLE);
        }
        EXPECT_EQ(dt, 1.0f); // 10 ms a pass
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(roundAt, 21);
    EXPECT_NEAR(stamina, 100 - 0.01 * (129 - 21 + 1), 1e-3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "replay: quit, clock 1290.000 ms, 129 passes, state 3ad262a63bd3079e\n");
}

TEST_F(Replays, AClosedWindowQuits)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Play(Fixture("closed.replay")), 0);
    EXPECT_EQ(leveli, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "replay: quit, clock 510.000 ms, 51 passes, state 0d3a6f324a39d934\n");
}

// stamina.replay: throws charged to the full, at 20 ms a pass.
TEST_F(Replays, ThrowsChargeFlyLandAndCostStamina)
{
    auto play = [&] {
        float before = stamina, power = voima;
        bool flying = false, falling = false;
        int throws = 0, landings = 0;
        SayAtExit([&] {
            return std::to_string(throws) + " throws, " + std::to_string(landings)
                + " landed, stamina below 1: " + std::to_string(stamina < 1) + "\n";
        });
        Play(Fixture("stamina.replay"), [&](int) {
            const float spent = before - stamina, gained = voima - power;
            before = stamina;
            power = voima;
            EXPECT_EQ(dt, 2.0f);
            if (vvoima && gained > 0) {
                // Charging: 20 power a pass, and 2 stamina with the decay.
                EXPECT_EQ(gained, 20.0f);
                EXPECT_NEAR(spent, 2.02, 1e-4);
            } else if (leveli) {
                // Up held at the full 300 charges no more: the decay alone.
                EXPECT_TRUE(!vvoima || voima == 300.0f);
                EXPECT_NEAR(spent, 0.02, 1e-4);
            }
            EXPECT_LE(voima, 300.0f);
            if (heitto && !flying)
                throws++;
            if (!heitto && flying) {
                landings++;
                EXPECT_EQ(voima, 0.0f);
                EXPECT_EQ(vesi.getx(), 100.0f);
                EXPECT_EQ(vesi.gety(), 320.0f);
            }
            if (heitto && jaa && !falling) {
                // The peak: the first pass that finds it more than voima up.
                const float height = 320 - vesi.gety();
                EXPECT_GT(height, voima);
                EXPECT_LE(height, voima + 3 * dt);
            }
            falling = heitto && jaa;
            flying = heitto;
            // Full throws fly over the stove.
            EXPECT_EQ(kuumuus, 30.0f);
        });
    };
    EXPECT_EXIT(play(), testing::ExitedWithCode(1),
        "^replay: stamina, clock 9780.000 ms, 489 passes, state c8876505cb8e8458\n"
        "3 throws, 2 landed, stamina below 1: 1\n$");
}

// heat.replay: throws of 128 power at 32 ms a pass land on the stones.
TEST_F(Replays, WaterOnTheStonesHeatsUntilTheHeatPasses120)
{
    auto play = [&] {
        float before = kuumuus;
        int hits = 0;
        SayAtExit([&] {
            char said[40];
            snprintf(said, sizeof said, "%d hits to %.1f\n", hits, kuumuus);
            return std::string(said);
        });
        Play(Fixture("heat.replay"), [&](int) {
            EXPECT_EQ(dt, 3.2f);
            const bool hit = Sprite_Collide(vesi, tyhja) == 1;
            if (hit && before < 120) {
                EXPECT_EQ(kuumuus, before + dt);
                hits++;
            } else {
                EXPECT_EQ(kuumuus, before);
            }
            before = kuumuus;
        });
    };
    EXPECT_EXIT(play(), testing::ExitedWithCode(1),
        "^replay: heat, clock 9088.000 ms, 284 passes, state 36f683086a1731fe\n"
        "29 hits to 122.8\n$");
}

// hangover.replay: a beer at 100 ms a pass, the whisk, a beer at 120 ms.
TEST_F(Replays, BeerAndWhiskActAfterTheirWaitForAHundredFrames)
{
    auto play = [&] {
        int effects = 0; // frames of either effect
        int was = MODE_IDLE, beers = 0, whisks = 0;
        float before = krapula;
        SayAtExit([&] {
            char said[64];
            snprintf(said, sizeof said, "%d effect frames, hangover %.1f\n", effects, krapula);
            return std::string(said);
        });
        Play(Fixture("hangover.replay"), [&](int) {
            // The wait: the action's pose, no effect yet.
            if (moodi == MODE_BEER) {
                EXPECT_LE(sdlgt, valiaika2 + 8000);
            }
            if (moodi == MODE_WHISK) {
                EXPECT_LE(sdlgt, valiaika3 + 2000);
            }
            // An effect's frame: its counter one up, the pose idle.
            if (vstamina == beers + 1) {
                effects++;
                EXPECT_GT(sdlgt, valiaika2 + 8000);
                EXPECT_EQ(moodi, MODE_IDLE);
                EXPECT_EQ(krapula, before < 100 ? before + dt : before);
            }
            if (vkrapula == whisks + 1) {
                effects++;
                EXPECT_GT(sdlgt, valiaika3 + 2000);
                EXPECT_EQ(moodi, MODE_IDLE);
                EXPECT_EQ(krapula, before - dt * 0.1f);
            }
            // The hundredth frame ends the effect.
            if (was == MODE_BEER && moodi2 == MODE_IDLE) {
                EXPECT_EQ(vstamina, 100);
                EXPECT_EQ(krapula, 100.0f); // exactly 100: not yet too much
                EXPECT_GE(stamina, 100.0f);
                EXPECT_LT(stamina, 100.0f + 0.1f * dt);
            }
            if (was == MODE_WHISK && moodi2 == MODE_IDLE) {
                EXPECT_EQ(vkrapula, 100);
                EXPECT_EQ(krapula, 0.0f);
            }
            was = moodi2;
            beers = vstamina;
            whisks = vkrapula;
            before = krapula;
        });
    };
    // 100 of the beer, 100 of the whisk, 8 of the second beer seen, and the
    // ninth carries the hangover past 100.
    EXPECT_EXIT(play(), testing::ExitedWithCode(1),
        "^replay: hangover, clock 44520.000 ms, 430 passes, state 07ba4e747e3ef11a\n"
        "208 effect frames, hangover 108.0\n$");
}

// time.replay: 270 s of title, then the round, at 500 ms a pass.
TEST_F(Replays, TheTimeLimitEndsTheGameJustPastFiveMinutes)
{
    auto play = [&] {
        float last = 0;
        SayAtExit([&] {
            char said[64];
            snprintf(said, sizeof said, "round %d, last pass at %.0f ms\n", leveli, last);
            return std::string(said);
        });
        Play(Fixture("time.replay"), [&](int) {
            EXPECT_LE(sdlgt, 300000.0f) << "a pass past five minutes ran to its end";
            last = sdlgt;
        });
    };
    // The pass at exactly five minutes runs to its end; the next one ends
    // the game by time as it reads the clock.
    EXPECT_EXIT(play(), testing::ExitedWithCode(1),
        "^replay: time, clock 300500.000 ms, 172 passes, state d808528b3e9ff325\n"
        "round 1, last pass at 300000 ms\n$");
}

// A game recorded on SDL's own clock, with keys as the player gives them,
// plays again to the same end: a replay that went another way would end
// with status 65.
TEST_F(Replays, ARecordedGamePlaysAgainExactly)
{
    TempDir dir;
    const std::string file = dir / "game.replay";
    auto record = [&] {
        recordPath = file.c_str();
        ASSERT_LT(OpenReplayFiles(), 0);
        ASSERT_LT(BeginReplays(), 0);
        SDL_Event event = {};
        auto key = [](SDLKey k, bool down) {
            SDL_GetKeyState(NULL)[k] = down;
            SDL_Event e = {};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = k;
            SDL_PushEvent(&e);
        };
        // Whatever the machine's pace, each step takes a few milliseconds.
        auto passes = [&](int ms) {
            for (Uint32 until = SDL_GetTicks() + ms; SDL_GetTicks() < until;)
                GamePass(event);
        };
        passes(30);
        key(SDLK_SPACE, true);
        passes(20);
        key(SDLK_SPACE, false);
        key(SDLK_UP, true);
        passes(60);
        key(SDLK_UP, false);
        key(SDLK_RIGHT, true);
        passes(40);
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        SDL_PushEvent(&motion);
        key(SDLK_RIGHT, false);
        passes(40);
        key(SDLK_ESCAPE, true);
        bool done = false;
        while (!done)
            done = GamePass(event);
        EXPECT_EQ(GameQuit(), 0);
        TearDown();
        SetUp();
    };
    record();
    EXPECT_EXIT(
        {
            record();
            SayAtExit([] { return std::string(); });
            exit(Play(file));
        },
        testing::ExitedWithCode(0),
        "^replay: quit, clock [0-9.]+ ms, [0-9]+ passes, state [0-9a-f]{16}\n$");
}

TEST_F(Replays, BadFilesSayWhatIsWrongAndEndWith65)
{
    TempDir dir;
    std::ifstream in(Fixture("quit.replay"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    std::string otherData = good;
    otherData[24 - 1] ^= 1; // the fingerprint's last byte
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {dir / "missing.replay", "missing.replay: No such file or directory"},
        {dir.path, ": a directory, not a Lumpeko replay"},
        {put("empty", ""), "empty: empty, not a Lumpeko replay"},
        {put("text", "FILES: 3\n"), "text: not a Lumpeko replay"},
        {put("other", otherData), "other: recorded with other data than this game's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // One line; the death test's child has a scratch directory of its own.
        EXPECT_EXIT(exit(Open(c.path)), testing::ExitedWithCode(65), "^lumpeko: [^\n]*\n$");
        testing::internal::CaptureStderr();
        Open(c.path);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.says), std::string::npos);
    }
}

TEST_F(Replays, ACutRecordingPlaysToWhereItEndsAndSaysSo)
{
    TempDir dir;
    std::ifstream in(Fixture("stamina.replay"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without its trailer and a few bytes before it, as a killed recording.
    bytes.resize(bytes.size() - 32 - 20);
    std::ofstream(dir / "cut.replay", std::ios::binary) << bytes;
    const std::string path = dir / "cut.replay";
    // Every whole pass it holds is played; the one it stops in counts as
    // the game's last, as the pass of any end does.
    EXPECT_EXIT(
        {
            int passes = 0;
            SayAtExit([&] { return std::to_string(passes) + " passes played\n"; });
            Play(path, [&](int pass) { passes = pass; });
        },
        testing::ExitedWithCode(65),
        "^lumpeko: .*cut.replay: the recording stops after 475 passes, before its game "
        "ended: it was cut short\n"
        "replay: cut short, clock 9500.000 ms, 475 passes, state 5f70b1ac48521d1d\n"
        "474 passes played\n$");
    // A body of garbage is damage, found where it is read.
    bytes.resize(60);
    bytes += std::string(40, '\0');
    bytes[59] = (char)0x80;
    std::ofstream(dir / "bad.replay", std::ios::binary) << bytes;
    const std::string bad = dir / "bad.replay";
    EXPECT_EXIT(Play(bad), testing::ExitedWithCode(65),
        "^lumpeko: .*bad.replay: damaged after [0-9]+ passes\n$");
}

} // namespace
