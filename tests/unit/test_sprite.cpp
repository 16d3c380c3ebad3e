// Frame sets, sprites and collision, on small frame sets the tests write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sprite/CSprite.h"
#include "sprite/CSpriteBase.h"
#include "testutil.h"

using namespace std::string_literals;

namespace {

// Colours are written as 0xRRGGBB, the same form that RGB returns, so a colour key read back from
// a frame compares with these constants directly.
const Uint32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;
const Uint32 kYellow = 0xffff00, kCyan = 0x00ffff;
// The colour key of "k.bmp" in the background tests; the pattern has it at
// (35, 45), under the sprite's first place.
const Uint32 kPatternKey = 0x232d40;

// Writes the bytes exactly as given, in binary mode, so the CR LF cases and the NUL inside the
// first info string reach the file unchanged. ASSERT_TRUE in a void helper returns only from this
// helper, not from the calling test.
void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A w x h bitmap of one colour, its top-left pixel in another.
void WriteBMP(const std::string& path, int w, int h, Uint32 rgb, Uint32 corner)
{
    // The 32-bit surface uses 0xRRGGBB masks, so the Uint32 colours can fill it without
    // SDL_MapRGB. The corner pixel is painted after the fill; only in "k.bmp" does it differ from
    // the rest.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_TRUE(s);
    SDL_FillRect(s, NULL, rgb);
    SDL_Rect px = {0, 0, 1, 1};
    SDL_FillRect(s, &px, corner);
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << path;
    SDL_FreeSurface(s);
}

// CheckLoaded tells a, b and c apart only by size (40 x 60, 50 x 50 and 6 x 7), so these three
// sizes must stay distinct.
void WriteFrames(const std::string& dir)
{
    WriteBMP(dir + "/a.bmp", 40, 60, kRed, kRed);
    WriteBMP(dir + "/b.bmp", 50, 50, kGreen, kGreen);
    WriteBMP(dir + "/c.bmp", 6, 7, kBlue, kBlue);
    WriteBMP(dir + "/k.bmp", 20, 10, kRed, kPatternKey);
    WriteBMP(dir + "/big.bmp", 100, 100, kYellow, kYellow);
    WriteBMP(dir + "/small.bmp", 10, 10, kCyan, kCyan);
}

// What the code under test prints on standard output.
template <class F> std::string CaptureStdout(F f)
{
    // Flushes first so that earlier buffered output stays out of the capture. Descriptor 1 is then
    // pointed at a temporary file while f runs. The second flush pushes f's output into that file
    // before the saved descriptor is restored and the file is read back from its start.
    fflush(stdout);
    FILE* tmp = tmpfile();
    int saved = dup(1);
    dup2(fileno(tmp), 1);
    f();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    fseek(tmp, 0, SEEK_SET);
    for (int c; (c = fgetc(tmp)) != EOF;)
        out += (char)c;
    fclose(tmp);
    return out;
}

// Turns a pixel value in s's format into 0xRRGGBB, so a converted frame's key can be compared
// whatever pixel layout the display uses.
Uint32 RGB(SDL_Surface* s, Uint32 pixel)
{
    Uint8 r, g, b;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return (Uint32)r << 16 | (Uint32)g << 8 | b;
}

class SpriteTest : public ::testing::Test {
protected:
    // Each test starts on a black 32-bit screen, with the six bitmaps in the fixture directory;
    // the FrameSetInfoFormat cases write their info file beside them.
    void SetUp() override
    {
        ASSERT_TRUE(OpenScreen(32));
        SDL_FillRect(screen, NULL, 0);
        WriteFrames(dir.path);
    }

    // Loads a frame set from its own directory holding the test bitmaps.
    CSpriteBase Set(const std::string& name, const std::string& info)
    {
        // Each set gets a subdirectory of its own, with its own copies of the bitmaps and its own
        // info file. As a result, two sets in one test never read each other's info.
        std::string sub = dir / name;
        mkdir(sub.c_str(), 0700);
        WriteFrames(sub);
        WriteText(sub + "/info", info);
        CSpriteBase set;
        set.init(sub.c_str());
        return set;
    }

    TempDir dir;
};

// ---- Frame sets -----------------------------------------------------------

struct WantFrame {
    char file; // 'a', 'b' or 'c', told apart by size
    int pause;
    long key; // -1: no colour key
};

// result is what init returns and built is the expected mBuilt. frames lists the frames in order;
// an empty list means zero frames and a set size of 0 x 0.
struct LoadCase {
    const char* what;
    std::string info;
    int result;
    int built;
    std::vector<WantFrame> frames;
};

// A load must print nothing. Every frame must have the screen's depth, carry neither RLE flag and
// have the expected pause and key.
void CheckLoaded(const LoadCase& c, const CSpriteBase& set, int result, const std::string& out)
{
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, "") << "no message";
    EXPECT_EQ(set.mBuilt, c.built);
    ASSERT_EQ(set.mNumframes, (int)c.frames.size());
    // A set that was never built must hold no frame array at all.
    if (!c.built) {
        EXPECT_EQ(set.mAnim, nullptr);
    }
    for (size_t i = 0; i < c.frames.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const WantFrame& want = c.frames[i];
        SDL_Surface* image = set.mAnim[i].image;
        ASSERT_TRUE(image);
        // Any letter other than 'a' or 'b' is taken as c's 6 x 7 size.
        int w = want.file == 'a' ? 40 : want.file == 'b' ? 50 : 6;
        int h = want.file == 'a' ? 60 : want.file == 'b' ? 50 : 7;
        EXPECT_EQ(image->w, w);
        EXPECT_EQ(image->h, h);
        EXPECT_EQ(image->format->BitsPerPixel, screen->format->BitsPerPixel);
        EXPECT_EQ(set.mAnim[i].pause, want.pause);
        EXPECT_EQ(image->flags & (SDL_RLEACCEL | SDL_RLEACCELOK), 0u);
        if (want.key < 0) {
            EXPECT_FALSE(image->flags & SDL_SRCCOLORKEY);
        } else {
            EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY);
            EXPECT_EQ(RGB(image, image->format->colorkey), (Uint32)want.key);
        }
        // The set's own width and height come from frame 0 only.
        if (i == 0) {
            EXPECT_EQ(set.mW, w);
            EXPECT_EQ(set.mH, h);
        }
    }
    if (c.frames.empty()) {
        EXPECT_EQ(set.mW, 0);
        EXPECT_EQ(set.mH, 0);
    }
}

// Every case loads alike with LF and with CR LF line ends.
TEST_F(SpriteTest, FrameSetInfoFormat)
{
    // One '#' plus 253 x's makes a line of 254 characters before "c.bmp 5 -1". The case expects
    // the read to stop after those 254, so the rest of the line is read as a frame line of its own
    // and c becomes the only frame.
    const std::string longComment = "#" + std::string(253, 'x');
    // A worked example of inheritance: in "a.bmp 7 10 20 30 / b.bmp 8 -1 / c.bmp 9 5", c takes red
    // 5 but keeps green 20 and blue 30 from before, giving 0x05141e. Likewise 511, 256 and -255
    // keep their low 8 bits, giving 0xff, 0x00 and 0x01.
    const LoadCase cases[] = {
        {"comments and blank lines never count",
            "FILES: 3\n# first\n\na.bmp 10 -1\n#b.bmp 99\n\0junk\n\nb.bmp 20 -1\n# c\nc.bmp 30 -1\n"s,
            0, 1, {{'a', 10, -1}, {'b', 20, -1}, {'c', 30, -1}}},
        {"leading blanks make a frame line; header without a space",
            "FILES:2 frames\n  a.bmp 5 -1\n\tb.bmp 6 -1\n", 0, 1, {{'a', 5, -1}, {'b', 6, -1}}},
        {"a lone file name inherits pause and key, first from zeros",
            "FILES: 3\na.bmp\nb.bmp 40 255 0 255\nc.bmp\n", 0, 1,
            {{'a', 0, 0x000000}, {'b', 40, 0xff00ff}, {'c', 40, 0xff00ff}}},
        {"missing fields inherit one by one; -1 red means no key",
            "FILES: 3\na.bmp 7 10 20 30\nb.bmp 8 -1\nc.bmp 9 5\n", 0, 1,
            {{'a', 7, 0x0a141e}, {'b', 8, -1}, {'c', 9, 0x05141e}}},
        {"-1 with any green and blue has no key; 0 0 0 keys black",
            "FILES: 2\na.bmp 1 -1 200 200\nb.bmp 1 0 0 0\n", 0, 1,
            {{'a', 1, -1}, {'b', 1, 0x000000}}},
        {"each component's low 8 bits", "FILES: 1\na.bmp 1 511 256 -255\n", 0, 1,
            {{'a', 1, 0xff0001}}},
        {"the count ends the read; first frame gives the size",
            "FILES: 2\na.bmp 1 -1\nb.bmp 2\nmissing.bmp 3\n", 0, 1, {{'a', 1, -1}, {'b', 2, -1}}},
        {"lines of blanks are skipped", "FILES: 1\n   \n\t\nb.bmp 4 -1\n", 0, 1, {{'b', 4, -1}}},
        {"a long line is read in pieces", "FILES: 1\n" + longComment + "c.bmp 5 -1\na.bmp 6 -1\n",
            0, 1, {{'c', 5, -1}}},
        {"an info that ends early keeps what it held", "FILES: 3\nb.bmp 1 -1\n# no more\n", 0, 1,
            {{'b', 1, -1}}},
        {"no frame line at all", "FILES: 2\n# none\n", -1, 1, {}},
        {"missing second bitmap keeps the first", "FILES: 3\nb.bmp 1 -1\nnothere.bmp 2\nc.bmp 3\n",
            -1, 1, {{'b', 1, -1}}},
        {"missing first bitmap", "FILES: 1\nnothere.bmp 2\n", -1, 1, {}},
        {"header of another kind", "FRAMES: 2\na.bmp\n", -1, 0, {}},
        {"header in lower case", "files: 1\na.bmp\n", -1, 0, {}},
        {"header of 0 frames", "FILES: 0\na.bmp\n", -1, 0, {}},
        {"header of negative frames", "FILES: -4\na.bmp\n", -1, 0, {}},
        {"the largest count is an ordinary header", "FILES: 4096\na.bmp 3 -1\n", 0, 1,
            {{'a', 3, -1}}},
        {"a count past it is a broken header, nothing allocated", "FILES: 4097\na.bmp\n", -1, 0,
            {}},
        {"a count of billions likewise", "FILES: 2000000000\na.bmp\n", -1, 0, {}},
        {"empty info", "", -1, 0, {}},
    };
    // Both line-end variants of a case are written to the same "info" in the fixture directory, so
    // the second write replaces the first.
    for (const LoadCase& c : cases) {
        for (bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (crlf ? " (CR LF)" : " (LF)"));
            std::string info = c.info;
            // After each replacement the search resumes two characters on, past the inserted CR
            // LF, so the same LF is never found twice.
            if (crlf)
                for (size_t at = 0; (at = info.find('\n', at)) != std::string::npos; at += 2)
                    info.replace(at, 1, "\r\n");
            WriteText(dir / "info", info);
            CSpriteBase set;
            int result = 0;
            // Output is captured because CheckLoaded requires silence for every case in this
            // table, failures included.
            std::string out = CaptureStdout([&] { result = set.init(dir.path.c_str()); });
            CheckLoaded(c, set, result, out);
        }
    }
}

// Only a missing info file prints a message: the full info path, followed by two newlines.
TEST_F(SpriteTest, FrameSetMissingInfoPrintsItsPath)
{
    std::string where = dir / "nowhere";
    CSpriteBase set;
    int result = 0;
    std::string out = CaptureStdout([&] { result = set.init(where.c_str()); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "ERROR opening file " + where + "/info\n\n");
    EXPECT_EQ(set.mBuilt, 0);
    EXPECT_EQ(set.mNumframes, 0);
    EXPECT_EQ(set.mAnim, nullptr);
}

// "dir/info" and "dir/name" must fit in 254 characters; longer paths are
// refused whole (the message shows the full path), never cut short.
TEST_F(SpriteTest, FrameSetPathLimits)
{
    // top is the length of the fixture path. For example, a dirLen of 249 plus "/info" makes 254
    // characters and 250 makes 255; for the name, top + 1 + (253 - top) gives 254.
    const int top = (int)dir.path.size();
    struct Case {
        int dirLen;  // length of the set's directory path
        int nameLen; // length of the second frame's file name
        int result;
        int frames;
    } cases[] = {
        {249, 3, 0, 2},          // "dir/info" of 254
        {250, 3, -1, 0},         // "dir/info" of 255
        {top, 253 - top, 0, 2},  // "dir/name" of 254
        {top, 254 - top, -1, 1}, // "dir/name" of 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dir " + std::to_string(c.dirLen) + ", name " + std::to_string(c.nameLen));
        std::string setDir = dir.path;
        // A longer directory is made as a subdirectory of 'd's; the -1 leaves room for the slash
        // that dir / adds. The ASSERT then checks that the length came out exact.
        if (c.dirLen > top) {
            setDir = dir / std::string(c.dirLen - top - 1, 'd');
            mkdir(setDir.c_str(), 0700);
        }
        ASSERT_EQ((int)setDir.size(), c.dirLen);
        std::string name(c.nameLen, 'n');
        // The info gives the named frame no pause or key of its own, so that frame inherits 1 and
        // -1 from "x".
        WriteBMP(setDir + "/x", 2, 2, kRed, kRed);
        WriteBMP(setDir + "/" + name, 3, 3, kBlue, kBlue);
        WriteText(setDir + "/info", "FILES: 2\nx 1 -1\n" + name + " 2\n");

        CSpriteBase set;
        int result = 0;
        std::string out = CaptureStdout([&] { result = set.init(setDir.c_str()); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(set.mNumframes, c.frames);
        // On failure the message shows whichever path went over the limit: the info path when the
        // directory is too long, otherwise the frame's path.
        std::string refused = c.dirLen > 249 ? setDir + "/info" : setDir + "/" + name;
        EXPECT_EQ(out, c.result == 0 ? "" : "ERROR opening file " + refused + "\n\n");
        unlink((setDir + "/" + name).c_str());
    }
}

// Without a video mode the frames cannot take the display format.
TEST_F(SpriteTest, FrameSetFailedConversionCountsAsMissingFrame)
{
    WriteText(dir / "info", "FILES: 2\na.bmp 1 -1\nb.bmp 1 -1\n");
    // With video shut down, the frames have no display format to take. The screen is reopened
    // before any check, so the later init and draw have one. The set still counts as built but
    // holds zero frames, a sprite bound to it has width 0, and the draw call must return.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    CSpriteBase set;
    int result = set.init(dir.path.c_str());
    ASSERT_TRUE(OpenScreen(32));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(set.mBuilt, 1);
    EXPECT_EQ(set.mNumframes, 0);

    CSprite s;
    s.init(&set, screen);
    EXPECT_EQ(s.getw(), 0);
    s.draw();
}

// ---- Animation ------------------------------------------------------------

void WaitPast(Uint32 tick)
{
    // Sleeps 1 ms at a time until the tick count is strictly greater than tick, so the deadline
    // has truly passed rather than just been reached.
    while (SDL_GetTicks() <= tick)
        SDL_Delay(1);
}

TEST_F(SpriteTest, AnimationStepsOncePerDrawPastTheDeadlineAndWraps)
{
    // Only a.bmp gives a pause (20); b and c inherit it, so at speed 1 each frame waits 20 ms.
    CSpriteBase set = Set("three", "FILES: 3\na.bmp 20 -1\nb.bmp\nc.bmp\n");
    CSprite s;
    s.init(&set, screen);
    s.setSpeed(1.0f);

    // before and after bracket the rewind that sets the deadline. The frame-0 check runs only if
    // the draw came within 20 ms of before, so a slow machine skips the check instead of failing
    // it.
    Uint32 before = SDL_GetTicks();
    s.rewind();
    Uint32 after = SDL_GetTicks();
    s.draw();
    if (SDL_GetTicks() <= before + 20) {
        EXPECT_EQ(s.getFrame(), 0) << "before the deadline";
    }
    // Waits past after + 20, the latest the deadline can be, then draws once for a step. A second,
    // immediate draw must keep the frame, because the new deadline counts from that step.
    for (int want : {1, 2}) {
        WaitPast(after + 20);
        before = SDL_GetTicks();
        s.draw();
        after = SDL_GetTicks();
        EXPECT_EQ(s.getFrame(), want) << "first draw past the deadline";
        s.draw();
        if (SDL_GetTicks() <= before + 20) {
            EXPECT_EQ(s.getFrame(), want) << "the next deadline counts from the step";
        }
    }
    // Long past several pauses, still one step per draw; then the wrap.
    WaitPast(after + 70);
    // More than three pauses have passed, yet one draw moves only one step: from 2, wrapping round
    // to 0.
    s.draw();
    EXPECT_EQ(s.getFrame(), 0);
}

TEST_F(SpriteTest, AnimationPauseScaledBySpeed)
{
    // slow's speed of 1000 stretches the 20 ms pause far past the length of this loop, so it never
    // leaves frame 0. never_set keeps its initial speed and steps on every draw 2 ms apart: 1, 2,
    // wrap to 0, then 1.
    CSpriteBase set = Set("three", "FILES: 3\na.bmp 20 -1\nb.bmp\nc.bmp\n");
    CSprite slow, never_set;
    slow.init(&set, screen);
    never_set.init(&set, screen);
    slow.setSpeed(1000.0f);
    slow.rewind();
    never_set.rewind();
    for (int want : {1, 2, 0, 1}) {
        SDL_Delay(2);
        slow.draw();
        never_set.draw();
        EXPECT_EQ(never_set.getFrame(), want) << "speed 0 steps on every draw";
    }
    EXPECT_EQ(slow.getFrame(), 0);
}

TEST_F(SpriteTest, AnimationFirstDrawStepsAtOnceOnceTicksPassedThePause)
{
    // With a 1 ms pause and the ticks already past 1, the very first draw steps at once, so b's
    // green is the first picture shown at (5, 5).
    CSpriteBase set = Set("three", "FILES: 3\na.bmp 1 -1\nb.bmp\nc.bmp\n");
    CSprite s;
    s.init(&set, screen);
    s.setSpeed(1.0f);
    s.set(5, 5);
    WaitPast(1);
    s.draw();
    EXPECT_EQ(s.getFrame(), 1);
    EXPECT_EQ(PixelRGB(screen, 5, 5), kGreen) << "the first picture is frame 1";
}

TEST_F(SpriteTest, AnimationOneFrameSetNeverSteps)
{
    // A set of one frame stays on frame 0, even with a pause of 0 and time passing between draws.
    CSpriteBase set = Set("one", "FILES: 1\na.bmp 0 -1\n");
    CSprite s;
    s.init(&set, screen);
    for (int i = 0; i < 3; i++) {
        SDL_Delay(2);
        s.draw();
        EXPECT_EQ(s.getFrame(), 0);
    }
}

TEST_F(SpriteTest, AnimationControls)
{
    CSpriteBase set = Set("three", "FILES: 3\na.bmp 0 -1\nb.bmp\nc.bmp\n");
    CSprite s;
    s.init(&set, screen);
    // setFrame clamps into range: -3 gives 0, and 9 gives 2, the last of three frames.
    const std::pair<int, int> frames[] = {{-3, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (auto [asked, got] : frames) {
        s.setFrame(asked);
        EXPECT_EQ(s.getFrame(), got) << asked;
    }

    // Speed 0: a running animation steps on every draw 1 ms apart.
    s.setFrame(0);
    // Sleeps 2 ms so that the ticks have moved on, then draws and reports the frame shown.
    auto drawLater = [&] {
        SDL_Delay(2);
        s.draw();
        return s.getFrame();
    };
    // The first toggle stops the animation, which shows that a freshly bound sprite starts with
    // its animation running.
    s.toggleAnim();
    EXPECT_EQ(drawLater(), 0) << "toggled off";
    s.toggleAnim();
    EXPECT_EQ(drawLater(), 1) << "toggled on";
    s.stopAnim();
    EXPECT_EQ(drawLater(), 1) << "stopped";
    s.startAnim();
    EXPECT_EQ(drawLater(), 2) << "started";

    // rewind restarts the clock: a long pause has to pass again.
    CSpriteBase slowSet = Set("slow", "FILES: 2\na.bmp 50 -1\nb.bmp\n");
    // r sits on frame 1; rewind takes it back to 0 and restarts the clock. The draw therefore
    // stays on 0 unless 50 ms have passed since before.
    CSprite r;
    r.init(&slowSet, screen);
    r.setSpeed(1.0f);
    r.setFrame(1);
    Uint32 before = SDL_GetTicks();
    r.rewind();
    r.draw();
    EXPECT_EQ(r.getFrame(), SDL_GetTicks() <= before + 50 ? 0 : 1);

    // A sprite never bound to a set reports frame 0 whatever frame is asked for.
    CSprite unbound;
    unbound.setFrame(5);
    EXPECT_EQ(unbound.getFrame(), 0);
}

// ---- Background -----------------------------------------------------------

// Paints every pixel of the screen a colour of its own; returns the pixels.
std::vector<Uint32> PaintPattern()
{
    // Red is x's low 8 bits, green is y's low 8 bits, and blue is 0x40 plus x's higher bits. For
    // example, (300, 5) gives 44, 5, 0x41. Pixels are written straight as 32-bit values, row by
    // row through pitch, which relies on the 32-bit screen opened in SetUp.
    std::vector<Uint32> want(screen->w * screen->h);
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++) {
            Uint32 v = SDL_MapRGB(screen->format, x & 0xff, y & 0xff, 0x40 | x >> 8);
            want[y * screen->w + x] = v;
            ((Uint32*)((Uint8*)screen->pixels + y * screen->pitch))[x] = v;
        }
    return want;
}

int Differences(const std::vector<Uint32>& want)
{
    // Counts the screen pixels that differ from want, reading the rows through pitch the same way
    // PaintPattern writes them.
    int n = 0;
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++)
            n += ((Uint32*)((Uint8*)screen->pixels + y * screen->pitch))[x]
                != want[y * screen->w + x];
    return n;
}

void Show(CSprite& s)
{
    // One frame's order: restore what the last draw covered, save the area under the new place,
    // then draw on it.
    s.clearBG();
    s.updateBG();
    s.draw();
}

// "k.bmp": 20 x 10 red, its top-left pixel the key colour, which the
// background also holds under the sprite's first place.
TEST_F(SpriteTest, BackgroundRestoredExactlyWhereverTheSpriteMoves)
{
    // The key "35 45 64" is 0x23, 0x2d, 0x40, which is kPatternKey. PaintPattern gives pixel (35,
    // 45) that same colour, inside the area the sprite covers at (30, 40).
    CSpriteBase set = Set("k", "FILES: 1\nk.bmp 0 35 45 64\n");
    ASSERT_EQ(set.mNumframes, 1);
    const std::vector<Uint32> pattern = PaintPattern();
    const Uint32 red = SDL_MapRGB(screen->format, 255, 0, 0);
    CSprite s;
    s.init(&set, screen);

    // Fractional places show truncated toward zero: 200.7 shows at 200, -5.5 at -5 and -0.5 at 0.
    struct Place {
        float x, y;
        int px, py; // where it shows
    } path[] = {
        {30, 40, 30, 40},
        {200.7f, 100.2f, 200, 100},
        {-5.5f, -3.2f, -5, -3},
        {1015, 595, 1015, 595},
        {-0.5f, 10.9f, 0, 10},
        {-25, 5, -25, 5},
        {300, 300, 300, 300},
    };
    for (const Place& p : path) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        s.set(p.x, p.y);
        // The first clearBG comes before anything was drawn and must change nothing. Each later
        // call must restore exactly the area saved at the previous place, even when part of it was
        // off screen.
        s.clearBG();
        ASSERT_EQ(Differences(pattern), 0) << "old area restored";
        s.updateBG();
        s.draw();
        std::vector<Uint32> want = pattern;
        // The expected picture is the 20 x 10 red block at the shown place, minus its top-left key
        // pixel and any part lying off screen.
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 20; x++) {
                int sx = p.px + x, sy = p.py + y;
                if ((x || y) && sx >= 0 && sy >= 0 && sx < screen->w && sy < screen->h)
                    want[sy * screen->w + sx] = red;
            }
        ASSERT_EQ(Differences(want), 0) << "drawn, key colour transparent";
    }
}

TEST_F(SpriteTest, BackgroundClearBeforeFirstDrawChangesNothing)
{
    // Saving without drawing, then clearing, must leave the green fill at both corners of a.bmp's
    // 40 x 60 area at (10, 10): (10, 10) and (10 + 39, 10 + 59).
    CSpriteBase set = Set("a", "FILES: 1\na.bmp 0 -1\n");
    CSprite s;
    s.init(&set, screen);
    s.set(10, 10);
    PaintPattern();
    s.updateBG();
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 255, 0));
    s.clearBG();
    EXPECT_EQ(PixelRGB(screen, 10, 10), kGreen);
    EXPECT_EQ(PixelRGB(screen, 49, 69), kGreen);
}

TEST_F(SpriteTest, SpriteWithoutFramesDrawsAndSavesNothing)
{
    // Three ways of having no frames: a set whose info is missing, a built set whose only bitmap
    // is missing, and a sprite never bound to any set.
    CSpriteBase unbuilt;
    CaptureStdout([&] { unbuilt.init((dir / "nowhere").c_str()); });
    CSpriteBase empty = Set("empty", "FILES: 2\nnothere.bmp 0 -1\n");
    ASSERT_EQ(empty.mBuilt, 1);
    CSprite sprites[3];
    sprites[0].init(&unbuilt, screen);
    sprites[1].init(&empty, screen);
    // sprites[2] is never bound, like a global that start-up skipped.

    const std::vector<Uint32> pattern = PaintPattern();
    // For each of the three, moving, starting the animation and asking for frame 3 must leave the
    // pattern untouched and report size 0 and frame 0.
    for (CSprite& s : sprites) {
        s.set(-3, 4);
        Show(s);
        s.set(10, 10);
        Show(s);
        s.startAnim();
        s.setFrame(3);
        Show(s);
        EXPECT_EQ(Differences(pattern), 0);
        EXPECT_EQ(s.getw(), 0);
        EXPECT_EQ(s.geth(), 0);
        EXPECT_EQ(s.getFrame(), 0);
    }
}

// ---- Collision ------------------------------------------------------------

TEST_F(SpriteTest, CollisionOfInsetBoxes)
{
    // Two 100 x 100 sprites: an offset of 80 on either axis still hits, while 80.5 does not. Each
    // case is also checked with the arguments swapped, and must give the same answer.
    CSpriteBase set = Set("big", "FILES: 1\nbig.bmp 0 -1\n");
    CSprite a, b;
    a.init(&set, screen);
    b.init(&set, screen);
    a.set(0, 0);
    struct {
        float x, y;
        short hit;
    } cases[] = {
        {80, 0, 1},
        {80.5f, 0, 0},
        {-80, 0, 1},
        {-80.5f, 0, 0},
        {0, 80, 1},
        {0, 80.5f, 0},
        {0, -80.5f, 0},
        {79, 79, 1},
        {0, 0, 1},
        {300, 300, 0},
    };
    for (const auto& c : cases) {
        b.set(c.x, c.y);
        EXPECT_EQ(Sprite_Collide(a, b), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(Sprite_Collide(b, a), c.hit) << c.x << ", " << c.y << " swapped";
    }
}

TEST_F(SpriteTest, CollisionUsesFrameZeroWhileAnotherShows)
{
    // a's set has the 100 x 100 bitmap first and the 10 x 10 one second. While frame 1 shows, getw
    // and geth still report 100, and a collision at -80 still hits, as with frame 0.
    CSpriteBase bigFirst = Set("bs", "FILES: 2\nbig.bmp 0 -1\nsmall.bmp\n");
    CSpriteBase big = Set("big", "FILES: 1\nbig.bmp 0 -1\n");
    CSprite a, b;
    a.init(&bigFirst, screen);
    b.init(&big, screen);
    a.setFrame(1);
    a.stopAnim();
    a.draw();
    ASSERT_EQ(a.getFrame(), 1);
    EXPECT_EQ(a.getw(), 100);
    EXPECT_EQ(a.geth(), 100);
    // Frame 1's 10 x 10 box would stop short of b's.
    a.set(-80, 0);
    EXPECT_EQ(Sprite_Collide(a, b), 1);
}

TEST_F(SpriteTest, CollisionWithoutFramesNeverHits)
{
    // Sprites bound to a failed set and sprites never bound both give 0 against a real sprite, in
    // either order, and also against themselves.
    CSpriteBase big = Set("big", "FILES: 1\nbig.bmp 0 -1\n");
    CSpriteBase unbuilt;
    CaptureStdout([&] { unbuilt.init((dir / "nowhere").c_str()); });
    CSprite a, failed, unbound;
    a.init(&big, screen);
    failed.init(&unbuilt, screen);
    for (CSprite* s : {&failed, &unbound}) {
        EXPECT_EQ(Sprite_Collide(a, *s), 0);
        EXPECT_EQ(Sprite_Collide(*s, a), 0);
        EXPECT_EQ(Sprite_Collide(*s, *s), 0);
    }
}

} // namespace
