// The data's fingerprint covers what can change how a game goes, and no
// more; a replay of 1.5.0, whose fingerprint was a hash of all of data/,
// still plays to its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "recorded.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "testutil.h"

namespace {

// Checks that DataFingerprint over a copied data directory changes when a frame set's timing, a
// frame's width or height, or a frame's presence changes, and stays the same when pictures, sounds
// or font bytes change. It then replays the recordings kept under tests/replays/1.5.0 in child
// processes, each expected to print its recorded line and exit with its recorded status. Finally
// it patches a recording's header to see which pairs of format and fingerprint Open accepts. Read,
// Write, Changed and CopyData are the file helpers these tests share.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A byte of a file changed.
std::function<void(const std::string&)> Changed(size_t at)
{
    return [at](const std::string& path) {
        std::string b = Read(path);
        ASSERT_LT(at, b.size()) << path;
        // XOR with 0x55 flips four bits, so the byte always ends up different from before.
        b[at] ^= 0x55;
        Write(path, b);
    };
}

// A copy of the committed data/ in dir.
void CopyData(const TempDir& dir)
{
    // The source path is relative, so the tests must run from the repository root where data/
    // lives.
    ASSERT_EQ(std::system(("cp -R data '" + dir.path + "/'").c_str()), 0);
}

} // namespace

TEST(Fingerprint, CoversTheFrameSetsAndNotWhatOnlyShowsOrSounds)
{
    const Uint64 committed = DataFingerprint();
    // In the offsets below, 54 is the size of a standard BMP header, so those bytes fall in pixel
    // data. Offsets 18 and 22 are the BMP header's width and height fields.
    const struct {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> change;
        bool same;
    } cases[] = {
        {"a frame's colours", "kalja/kalja2.bmp", Changed(54 + 3000), true},
        {"the round's background", "tausta2.bmp", Changed(54 + 5000), true},
        {"the title's picture", "taustaspritet/sauna.bmp", Changed(54 + 10), true},
        {"the tune", "aanet/lurppa.OGG", Changed(2000), true},
        {"a sound", "aanet/bisse.wav", Changed(2000), true},
        {"the font's widths", "font1/font.dat", Changed(0), true},
        {"the font's pixels", "font1/font.raw", Changed(100), true},
        {"a frame set's timing", "kalja/info",
            [](const std::string& p) {
                std::string b = Read(p);
                const size_t at = b.find("kalja3.bmp 520");
                ASSERT_NE(at, std::string::npos);
                // "kalja3.bmp" takes indices 0-9, so index 13 is the last digit of 520, and the
                // timing becomes 521.
                b[at + 13] = '1';
                Write(p, b);
            },
            false},
        {"a frame's width", "vesi/vesi1.bmp", Changed(18), false},
        {"a frame's height", "kansi/kansi1.bmp", Changed(22), false},
        {"a frame gone", "ukko/ukko4.bmp", [](const std::string& p) { unlink(p.c_str()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        CopyData(dir);
        const std::string data = dir / "data";
        // The untouched copy must match first, so a differing result can only come from the
        // change.
        ASSERT_EQ(DataFingerprint(data.c_str()), committed);
        c.change(data + "/" + c.file);
        EXPECT_EQ(DataFingerprint(data.c_str()) == committed, c.same);
    }
}

namespace {

class Replays150 : public RecordedGames {
protected:
    // The outcome line becomes a regex in which only dots are escaped, so "0.000" turns into
    // "0\.000".
    static std::string Escaped(const std::string& line)
    {
        std::string r;
        for (char c : line)
            r += c == '.' ? std::string("\\.") : std::string(1, c);
        return r;
    }
};

} // namespace

// The recordings that 1.5.0 kept, as it wrote them: the line it printed,
// and the status, on stderr here (the parent sees only that).
TEST_F(Replays150, EachPlaysToItsLine)
{
    std::istringstream outcomes(Read("tests/replays/1.5.0/outcomes.txt"));
    std::string name, line;
    int status, count = 0;
    // Each entry is a name, a status and the rest of the line. The getline keeps the space before
    // the line, which substr(1) drops.
    while (outcomes >> name >> status && std::getline(outcomes, line)) {
        line = line.substr(1);
        SCOPED_TRACE(name);
        const std::string path = "tests/replays/1.5.0/" + name + ".replay";
        // In the child, dup2 points stdout at stderr, because EXPECT_EXIT matches only stderr.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                exit(Play(path));
            },
            testing::ExitedWithCode(status), "^" + Escaped(line) + "\n$");
        count++;
    }
    EXPECT_EQ(count, 6);
}

TEST_F(Replays150, OnlyWhatThisDataPlaysAsIsWatched)
{
    const std::string good = Read("tests/replays/1.5.0/quit.replay");
    // Byte 8 holds the format and byte 10 a length, so the 8-byte little-endian fingerprint starts
    // at 11 plus that length.
    ASSERT_EQ(good[8], 1); // format 1
    const size_t at = 11 + (Uint8)good[10];
    auto with = [&](int format, Uint64 fingerprint) {
        std::string b = good;
        b[8] = (char)format;
        for (int i = 0; i < 8; i++)
            b[at + i] = (char)(fingerprint >> (8 * i));
        return b;
    };
    Uint64 old = 0;
    // Rebuilds the stored fingerprint from its little-endian bytes, starting with the highest.
    for (int i = 7; i >= 0; i--)
        old = old << 8 | (Uint8)good[at + i];
    TempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"1.5.0's data", good, true},
        {"another whole data of format 1", with(1, old ^ 1), false},
        {"this data's fingerprint in format 1", with(1, DataFingerprint()), false},
        {"1.5.0's whole data in format 2", with(2, old), false},
        {"this data's in format 2", with(2, DataFingerprint()), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / std::to_string(n++);
        Write(path, c.bytes);
        testing::internal::CaptureStderr();
        const int status = Open(path);
        const std::string said = testing::internal::GetCapturedStderr();
        // Open returns -1 when it will play the file and 65 when it refuses it.
        EXPECT_EQ(status, c.plays ? -1 : 65);
        if (!c.plays) {
            EXPECT_NE(said.find(": recorded with other data than this game's (by Lumpeko 1.5.0)\n"),
                std::string::npos)
                << said;
        }
    }

    // 1.5.0's data by name, where the frame sets are no longer its own.
    const std::string path = dir / "0";
    // File "0" still holds the untouched 1.5.0 bytes. With a copy of data/ whose frame width is
    // changed, those old bytes no longer match.
    CopyData(dir);
    Changed(18)(dir / "data/vesi/vesi1.bmp");
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // Open reads data/ relative to the working directory, so the test switches to the copy and
    // switches back before anything is checked.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    testing::internal::CaptureStderr();
    const int status = Open(path);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(status, 65);
    EXPECT_NE(said.find("recorded with other data than this game's (by Lumpeko 1.5.0)"),
        std::string::npos)
        << said;
}
