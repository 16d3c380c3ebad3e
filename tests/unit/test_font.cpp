// Bitmap font: loading, glyph placement, measuring, bad directories, the
// game's own font.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "font/font.h"
#include "testutil.h"

namespace {

// Coverage of a test sheet with cells of cw pixels that tells where a drawn
// pixel came from: in every column, rows 0-7 of a cell carry the bits of the
// sheet column, rows 8-11 the bits of the cell row, row 12 is always inked.
// Only 0 and 255: opaque pixels blit exactly, so the bits survive blending.
std::function<int(int, int)> PositionCode(int cw)
{
    return [cw](int x, int y) {
        int r = y % cw, row = y / cw;
        if (r < 8)
            return (x >> r & 1) * 255;
        if (r < 12)
            return (row >> (r - 8) & 1) * 255;
        return r == 12 ? 255 : 0;
    };
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A font directory: the sheet's side, its coverage, and the bytes of
// "font.dat" (no file when empty).
void WriteFont(const std::string& dir, int width, const std::function<int(int, int)>& cov,
    const std::vector<int>& widths)
{
    WriteFile(dir + "/font.ini", std::to_string(width) + "\n");
    std::string raw;
    for (int y = 0; y < width; y++)
        for (int x = 0; x < width; x++)
            raw += (char)cov(x, y);
    WriteFile(dir + "/font.raw", raw);
    if (!widths.empty()) {
        std::string dat;
        for (int w : widths)
            dat += (char)w;
        WriteFile(dir + "/font.dat", dat);
    }
}

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenScreen(32));
        SDL_FillRect(screen, NULL, 0);
    }
    void TearDown() override { freeFont(font); }

    // Loads a position-coded sheet with the given widths (all 16 if empty).
    void LoadCoded(int width, std::vector<int> widths)
    {
        if (widths.empty())
            widths.assign(256, 16);
        WriteFont(dir.path, width, PositionCode(width / 16), widths);
        font = initFont(dir.path.c_str(), 1, 0, 0);
        ASSERT_TRUE(font);
    }

    bool Ink(int x, int y) { return (PixelRGB(screen, x, y) >> 16) > 127; }

    // Where screen column x of a text drawn at top y came from: (sheet
    // column, cell row), or (-1, -1) where nothing was drawn.
    std::pair<int, int> Source(int x, int y)
    {
        if (!Ink(x, y + 12))
            return {-1, -1};
        int sx = 0, row = 0;
        for (int b = 0; b < 8; b++)
            sx |= Ink(x, y + b) << b;
        for (int b = 0; b < 4; b++)
            row |= Ink(x, y + 8 + b) << b;
        return {sx, row};
    }

    // The sources of n screen columns from x.
    std::vector<std::pair<int, int>> Sources(int x, int y, int n)
    {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < n; i++)
            v.push_back(Source(x + i, y));
        return v;
    }

    // Sheet columns from..from+n-1 of a cell row, then (unless open) one
    // column of nothing.
    static std::vector<std::pair<int, int>> Run(int from, int n, int row, bool open = false)
    {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < n; i++)
            v.push_back({from + i, row});
        if (!open)
            v.push_back({-1, -1});
        return v;
    }

    int InkedPixels()
    {
        int n = 0;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++)
                n += PixelRGB(screen, x, y) != 0;
        return n;
    }

    TempDir dir;
    SDLFont* font = nullptr;
};

using FontDraw = FontFixture;
using FontLoad = FontFixture;
using FontData = FontFixture;

// --- Drawing ---

TEST_F(FontDraw, EachGlyphComesFromItsCellCentredAndTwoColumnsWider)
{
    struct Case {
        int code, w;
        int sheetX, row; // first sheet column of the blit, cell row
    };
    const Case cases[] = {
        {'A', 5, 16 + 6, 4},    // column 1 of row 4, 8 - 2 into the cell
        {'B', 6, 32 + 5, 4},    // 8 - 3 in
        {'W', 16, 112, 5},      // a full cell reaches 2 into the next one
        {0xC8, 9, 128 + 4, 12}, // codes above 127 from rows 8-15
        {' ', 4, 6, 2},         // a space is drawn from its cell like any glyph
        {'\n', 3, 160 + 7, 0},  // so is a control code
        {0x01, 0, 16 + 8, 0},   // width 0: still 2 columns
        {0xFF, 16, 240, 15},    // the sheet's edge cuts the spare columns
    };
    std::vector<int> widths(256, 16);
    for (const Case& c : cases)
        widths[c.code] = c.w;
    LoadCoded(256, widths);

    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        SDL_FillRect(screen, NULL, 0);
        char text[2] = {(char)c.code, 0};
        drawString(screen, font, 100, 50, "%s", text);
        int n = c.code == 0xFF ? 16 : c.w + 2;
        EXPECT_EQ(Sources(100, 50, n + 1), Run(c.sheetX, n, c.row));
        EXPECT_EQ(Source(99, 50), std::make_pair(-1, -1)) << "nothing left of the pen";
        EXPECT_EQ(stringWidth(font, "%s", text), c.w);
    }
}

TEST_F(FontDraw, PenAdvancesByEachWidth)
{
    std::vector<int> widths(256, 16);
    widths['A'] = 5;
    widths['B'] = 6;
    widths[0x01] = 0;
    widths['4'] = 7;
    widths['2'] = 9;
    LoadCoded(256, widths);

    // B's blit starts at 10 + 5, under the two spare columns of A's; the
    // zero-width code between them moves nothing.
    for (const char* text : {"AB",
             "A\x01"
             "B"}) {
        SCOPED_TRACE(text);
        SDL_FillRect(screen, NULL, 0);
        drawString(screen, font, 10, 20, "%s", text);
        EXPECT_EQ(Sources(10, 20, 5), Run(22, 5, 4, true));
        EXPECT_EQ(Sources(17, 20, 7), Run(37 + 2, 6, 4));
        EXPECT_EQ(stringWidth(font, "%s", text), 11);
    }

    EXPECT_EQ(stringWidth(font, "%d", 42), 7 + 9);
    SDL_FillRect(screen, NULL, 0);
    drawString(screen, font, 10, 20, "%d", 42);
    EXPECT_EQ(Source(10, 20), std::make_pair(64 + 8 - 3, 3)) << "the 4";
    EXPECT_EQ(Source(10 + 7 + 2, 20), std::make_pair(32 + 8 - 4 + 2, 3)) << "the 2";
}

TEST_F(FontDraw, EmptyTextDrawsNothing)
{
    LoadCoded(256, {});
    drawString(screen, font, 10, 20, "%s", "");
    EXPECT_EQ(InkedPixels(), 0);
    EXPECT_EQ(stringWidth(font, "%s", ""), 0);
}

TEST_F(FontDraw, LongTextIsCutAt1023Characters)
{
    LoadCoded(256, std::vector<int>(256, 1));
    std::string text(3000, 'x');
    EXPECT_EQ(stringWidth(font, "%s", text.c_str()), 1023);
    // From x = -1000 the last of the 1023 blits covers x = 22 to 24; an
    // uncut text would go on.
    drawString(screen, font, -1000, 0, "%s%s", text.c_str(), "tail");
    EXPECT_NE(Source(24, 0).first, -1);
    EXPECT_EQ(Source(25, 0).first, -1);
}

TEST_F(FontDraw, NullFontOrTargetDoesNothing)
{
    drawString(screen, nullptr, 10, 20, "%s", "abc");
    EXPECT_EQ(InkedPixels(), 0);
    EXPECT_EQ(stringWidth(nullptr, "%s", "abc"), 0);
    freeFont(nullptr);

    LoadCoded(256, {});
    drawString(nullptr, font, 10, 20, "%s", "abc");
    fontDrawIMG(screen, nullptr, 0, 0, 16, 16, 0, 0);
    EXPECT_EQ(InkedPixels(), 0);
}

// --- Loading ---

TEST_F(FontLoad, ColourIsTruncatedAndAlphaIsCoverageTimesFactor)
{
    // Pixel i of the sheet has coverage i % 256.
    WriteFont(dir.path, 256, [](int x, int) { return x; }, {});
    struct Case {
        float r, g, b, a;
        int coverage;
        int R, G, B, A;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 255, 255, 0, 0, 255}, {1, 0, 0, 1, 200, 255, 0, 0, 200},
        {1, 0, 0, 1, 1, 255, 0, 0, 1}, {0.5f, 1, 0.25f, 0.5f, 255, 127, 255, 63, 127},
        {0.5f, 1, 0.25f, 0.5f, 3, 127, 255, 63, 1}, {0, 0, 0, 0.5f, 1, 0, 0, 0, 0},
        {2, -1, 0, 7, 100, 255, 0, 0, 100}, // out of range: clamped to 0..1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("coverage " + std::to_string(c.coverage) + ", a " + std::to_string(c.a));
        SDLFont* f = initFont(dir.path.c_str(), c.r, c.g, c.b, c.a);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, 256);
        EXPECT_EQ(f->charWidth, 16);
        const unsigned char* p = f->data + c.coverage * 4;
        EXPECT_EQ(p[0], c.R);
        EXPECT_EQ(p[1], c.G);
        EXPECT_EQ(p[2], c.B);
        EXPECT_EQ(p[3], c.A);
        // The display-format sheet keeps per-pixel alpha.
        EXPECT_TRUE(f->font->flags & SDL_SRCALPHA);
        Uint32 v = ((Uint32*)f->font->pixels)[c.coverage];
        Uint8 R, G, B, A;
        SDL_GetRGBA(v, f->font->format, &R, &G, &B, &A);
        EXPECT_EQ(A, c.A);
        if (c.A) {
            EXPECT_EQ(R, c.R);
        }
        freeFont(f);
    }
}

TEST_F(FontLoad, SheetIsWhatSdlMakesOfTheRgbaPixelsAtEveryDepth)
{
    // Every coverage and alpha, a sheet that is no multiple of 16 wide, and
    // a "font.raw" that stops inside its 101st row: the sheet has 101 rows.
    const int side = 250;
    std::string raw;
    for (int i = 0; i < side * 100 + 17; i++)
        raw += (char)(i * 7);
    WriteFile(dir / "font.ini", std::to_string(side));
    WriteFile(dir / "font.raw", raw);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    Uint32 rmask = 0x000000FF, gmask = 0x0000FF00, bmask = 0x00FF0000, amask = 0xFF000000;
#else
    Uint32 rmask = 0xFF000000, gmask = 0x00FF0000, bmask = 0x0000FF00, amask = 0x000000FF;
#endif
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE("display depth " + std::to_string(bpp));
        ASSERT_TRUE(OpenScreen(bpp));
        SDLFont* f = initFont(dir.path.c_str(), 0.5f, 1, 0.25f, 0.7f);
        ASSERT_TRUE(f);
        const int rows = 101;
        long zeroes = 0;
        for (long i = (long)raw.size() * 4; i < (long)rows * side * 4; i++)
            zeroes += f->data[i] == 0;
        EXPECT_EQ(zeroes, ((long)rows * side - (long)raw.size()) * 4) << "past the file's end";
        SDL_Surface* rgba = SDL_CreateRGBSurfaceFrom(
            f->data, side, rows, 32, side * 4, rmask, gmask, bmask, amask);
        SDL_Surface* want = SDL_DisplayFormatAlpha(rgba);
        ASSERT_TRUE(want);
        SDL_Surface* got = f->font;
        EXPECT_EQ(got->flags, want->flags);
        EXPECT_EQ(got->format->BitsPerPixel, want->format->BitsPerPixel);
        EXPECT_EQ(got->format->Rmask, want->format->Rmask);
        EXPECT_EQ(got->format->Gmask, want->format->Gmask);
        EXPECT_EQ(got->format->Bmask, want->format->Bmask);
        EXPECT_EQ(got->format->Amask, want->format->Amask);
        EXPECT_EQ(got->format->alpha, want->format->alpha);
        ASSERT_EQ(got->w, side);
        ASSERT_EQ(got->h, rows);
        int rowsDiffering = 0;
        for (int y = 0; y < rows; y++)
            rowsDiffering += memcmp((Uint8*)got->pixels + y * got->pitch,
                                 (Uint8*)want->pixels + y * want->pitch, side * 4)
                != 0;
        EXPECT_EQ(rowsDiffering, 0);
        SDL_FreeSurface(want);
        SDL_FreeSurface(rgba);
        freeFont(f);
    }
}

TEST_F(FontLoad, SheetOf250HasCellsOf15)
{
    std::vector<int> widths(256, 15);
    widths['A'] = 5;
    LoadCoded(250, widths);
    EXPECT_EQ(font->charWidth, 15);

    drawString(screen, font, 100, 50, "A");
    EXPECT_EQ(Sources(100, 50, 8), Run(15 + 7 - 2, 7, 4));
    // The last cell's spare columns would be pixels 240-241, outside the
    // cells: never drawn.
    SDL_FillRect(screen, NULL, 0);
    drawString(screen, font, 100, 50, "\xFF");
    EXPECT_EQ(Sources(100, 50, 16), Run(225, 15, 15));
}

TEST_F(FontLoad, ShortOrMissingFilesFallBack)
{
    // A 32-pixel sheet (cells of 2) whose "font.raw" stops after 100 bytes
    // and whose "font.dat" after 100 widths.
    WriteFile(dir / "font.ini", "32");
    WriteFile(dir / "font.raw", std::string(100, '\xFF'));
    WriteFile(dir / "font.dat", std::string(100, '\x01'));
    font = initFont(dir.path.c_str(), 1, 1, 1);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->data[99 * 4 + 3], 255);
    EXPECT_EQ(font->data[100 * 4 + 3], 0) << "missing pixels are transparent";
    EXPECT_EQ(font->data[(4 * 32 - 1) * 4 + 3], 0);
    // The sheet ends with the row that the file reached: the cells below
    // it draw nothing; one of the first draws its whole rectangle, the
    // glyph's width and two columns more, the cell's height.
    EXPECT_EQ(font->font->h, 4);
    drawString(screen, font, 100, 50, "\xFF\x80");
    EXPECT_EQ(InkedPixels(), 0);
    drawString(screen, font, 100, 50, "%c", 0x01);
    EXPECT_EQ(InkedPixels(), (1 + 2) * 2);
    SDL_FillRect(screen, NULL, 0);
    EXPECT_EQ(font->widths[99], 1);
    EXPECT_EQ(font->widths[100], 2) << "missing widths are the cell's";
    EXPECT_EQ(font->widths[255], 2);
    freeFont(font);

    // No "font.dat" at all: every glyph spans its cell.
    remove((dir / "font.dat").c_str());
    font = initFont(dir.path.c_str(), 1, 1, 1);
    ASSERT_TRUE(font);
    for (int c = 0; c < 256; c++)
        ASSERT_EQ(font->widths[c], 2) << c;
    freeFont(font);

    // Widths wider than the cell are cut to it: a blit never reaches the
    // cells left of its own.
    WriteFont(dir.path, 256, PositionCode(16), {0, 16, 17, 255});
    font = initFont(dir.path.c_str(), 1, 1, 1);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->widths[0], 0);
    EXPECT_EQ(font->widths[1], 16);
    EXPECT_EQ(font->widths[2], 16);
    EXPECT_EQ(font->widths[3], 16);
    drawString(screen, font, 100, 50, "\x03");
    EXPECT_EQ(Sources(100, 50, 19), Run(48, 18, 0));
}

TEST_F(FontLoad, RefusesBrokenDirectories)
{
    struct Case {
        const char* what;
        const char* ini; // null: no file
        bool raw;
        bool loads;
    };
    const Case cases[] = {
        {"no font.ini", nullptr, true, false},
        {"no number", "sixteen\n", true, false},
        {"empty font.ini", "", true, false},
        {"below one cell a side", "15\n", true, false},
        {"negative", "-256\n", true, false},
        {"absurdly large", "8192\n", true, false},
        {"overflowing", "99999999999999999999\n", true, false},
        {"no font.raw", "16\n", false, false},
        {"space, sign and trailing text", " \n\t+16 pixels\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        if (c.ini)
            WriteFile(d / "font.ini", c.ini);
        if (c.raw)
            WriteFile(d / "font.raw", std::string(16 * 16, '\x80'));
        SDLFont* f = initFont(d.path.c_str(), 1, 0, 0);
        EXPECT_EQ(f != nullptr, c.loads);
        freeFont(f);
    }
}

TEST_F(FontLoad, DirectoryPathUpTo90Characters)
{
    // Paths are built in 100 characters: fontdir, "/", "font.raw" and the
    // terminator. A longer directory is refused, not cut to another name.
    // The names are relative to the scratch folder, however long its path.
    struct Back {
        char to[4096] = {};
        ~Back() { EXPECT_EQ(chdir(to), 0); }
    } back;
    ASSERT_TRUE(getcwd(back.to, sizeof back.to));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::string name90(90, 'd');
    std::string name91 = name90 + "e";
    for (const std::string& d : {name90, name91}) {
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        WriteFont(d, 16, [](int, int) { return 255; }, {});
    }
    // What the cut paths of the longer one would name.
    WriteFile(name91 + "/font.in", "16");
    WriteFile(name91 + "/font.ra", std::string(256, '\xFF'));
    SDLFont* f = initFont(name90.c_str(), 1, 0, 0);
    EXPECT_TRUE(f);
    freeFont(f);
    EXPECT_FALSE(initFont(name91.c_str(), 1, 0, 0));
}

// --- The game's font, data/font1 (tests run from the repository root) ---

TEST_F(FontData, GlyphsStayWithinTheirWidthAndCell)
{
    font = initFont("data/font1", 1, 0, 0);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->charWidth, 16);
    EXPECT_GE(font->widths[' '], 3);
    EXPECT_LE(font->widths[' '], 6);
    for (int c = 33; c < 256; c++) {
        if (c >= 127 && c < 0xA1)
            continue;
        SCOPED_TRACE("code " + std::to_string(c));
        int w = font->widths[c];
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 14);
        SDL_FillRect(screen, NULL, 0);
        char text[2] = {(char)c, 0};
        drawString(screen, font, 100, 50, "%s", text);
        int ink = 0;
        for (int y = 40; y < 76; y++)
            for (int x = 90; x < 130; x++)
                if (PixelRGB(screen, x, y)) {
                    ink++;
                    EXPECT_TRUE(x >= 100 && x < 100 + w && y >= 50 && y < 66)
                        << "ink at " << x - 100 << "," << y - 50;
                }
        EXPECT_GT(ink, 0);
    }
}

TEST_F(FontData, VoimaInkLandsWhereTheWidthsSay)
{
    font = initFont("data/font1", 1, 0, 0);
    ASSERT_TRUE(font);
    const char* text = "Voima:";
    drawString(screen, font, 810, 15, "%s", text);

    int pen = 810, soft = 0;
    for (const char* s = text; *s; s++) {
        int w = font->widths[(unsigned char)*s];
        int ink = 0;
        for (int y = 15; y < 31; y++)
            for (int x = pen; x < pen + w; x++) {
                Uint8 r, g, b;
                PixelRGB(screen, x, y, r, g, b);
                EXPECT_EQ(g | b, 0) << "red only";
                ink += r != 0;
                soft += r > 0 && r < 200;
            }
        EXPECT_GE(ink, 8) << "glyph " << *s;
        pen += w;
    }
    EXPECT_EQ(pen, 810 + stringWidth(font, "%s", text));
    EXPECT_GT(soft, 0) << "anti-aliased edges";

    // Nothing outside the text's box.
    int outside = 0;
    for (int y = 0; y < 60; y++)
        for (int x = 780; x < 900; x++)
            if (PixelRGB(screen, x, y) && (x < 810 || x >= pen || y < 15 || y >= 31))
                outside++;
    EXPECT_EQ(outside, 0);
}

} // namespace

// How many rows of two 32-bit surfaces of one size differ.
static int RowsThatDiffer(SDL_Surface* a, SDL_Surface* b)
{
    int differ = 0;
    for (int y = 0; y < a->h; y++)
        differ
            += memcmp((Uint8*)a->pixels + y * a->pitch, (Uint8*)b->pixels + y * b->pitch, 4 * a->w)
            != 0;
    return differ;
}

// The font's own blend of 32-bit pixels gives what classic SDL 1.2's blit
// gives, to the bit: for every alpha, over pixels that reach every value
// of each channel.
TEST(FontBlend, TheSameAsClassicSdl)
{
    ASSERT_TRUE(OpenScreen(32));
    SDL_Surface* rgba = SDL_CreateRGBSurface(
        SDL_SWSURFACE, 256, 256, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    ASSERT_TRUE(rgba);
    // Each row one alpha; each column a colour that runs through 0..255 in
    // every channel at another step.
    for (int a = 0; a < 256; a++)
        for (int i = 0; i < 256; i++) {
            Uint8* p = (Uint8*)rgba->pixels + a * rgba->pitch + 4 * i;
            p[0] = (Uint8)i;
            p[1] = (Uint8)(i * 7 + 3);
            p[2] = (Uint8)(255 - i);
            p[3] = (Uint8)a;
        }
    SDL_Surface* sheet = SDL_DisplayFormatAlpha(rgba);
    ASSERT_TRUE(sheet);
    SDL_Surface* ours = SDL_DisplayFormat(screen);
    SDL_Surface* sdls = SDL_DisplayFormat(screen);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            Uint32 v
                = SDL_MapRGB(ours->format, (Uint8)(x * 13 + y), (Uint8)(255 - x), (Uint8)(x ^ y));
            ((Uint32*)((Uint8*)ours->pixels + y * ours->pitch))[x] = v;
            ((Uint32*)((Uint8*)sdls->pixels + y * sdls->pitch))[x] = v;
        }
    // Shifted and clipped at the surface's edges as SDL clips.
    for (int shift : {0, 37, -21}) {
        fontDrawIMG(ours, sheet, shift, -shift, 256, 256, 0, 0);
        SDL_Rect src = {0, 0, 256, 256};
        SDL_Rect dst = {(Sint16)shift, (Sint16)-shift, 0, 0};
        SDL_UpperBlit(sheet, &src, sdls, &dst);
    }
    EXPECT_EQ(RowsThatDiffer(ours, sdls), 0);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdls);
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(rgba);
}

// A text blended by the font gives what classic SDL 1.2's blit of each
// glyph's whole rectangle gives, to the bit: over pixels that use every
// byte, the alpha's too, with the glyphs cut at every edge of the display
// and of a clip rectangle, on a sheet with soft edges, clear and opaque
// runs, glyphs wider than their cell and rows missing at its foot.
TEST(FontBlend, TextTheSameAsClassicSdlGlyphBlits)
{
    ASSERT_TRUE(OpenScreen(32));
    TempDir dir;
    const int side = 250, cw = side / 16;
    std::string raw;
    for (int y = 0; y < side - 20; y++)
        for (int x = 0; x < side; x++) {
            // Clear margins and stripes of a size that differs by cell.
            int cx = x % cw, cy = y % cw, cell = x / cw + y / cw;
            bool clear
                = cy < cell % 4 || cx < cell % 3 || cx >= cw - cell % 5 || (x + 2 * y) % 7 == 0;
            int v = (x / 4 + y) % 5 ? (x * 37 + y * 11) % 256 : 255;
            raw += (char)(clear ? 0 : v);
        }
    WriteFile(dir / "font.ini", std::to_string(side));
    WriteFile(dir / "font.raw", raw);
    std::string dat;
    for (int i = 0; i < 256; i++)
        dat += (char)(i * 7 % (cw + 4));
    WriteFile(dir / "font.dat", dat);
    SDLFont* font = initFont(dir.path.c_str(), 0.9f, 0.4f, 0.7f);
    ASSERT_TRUE(font);
    std::string text;
    for (int c = 1; c < 256; c++)
        text += (char)c;

    SDL_Surface* ours = SDL_DisplayFormat(screen);
    SDL_Surface* sdls = SDL_DisplayFormat(screen);
    for (int y = 0; y < ours->h; y++)
        for (int x = 0; x < ours->w; x++) {
            Uint32 v = (Uint32)(x * 2654435761u ^ y * 40503u);
            ((Uint32*)((Uint8*)ours->pixels + y * ours->pitch))[x] = v;
            ((Uint32*)((Uint8*)sdls->pixels + y * sdls->pitch))[x] = v;
        }
    struct Case {
        int x, y;
        SDL_Rect clip; // 0 wide: the whole surface
    };
    const Case cases[] = {
        {-37, 5, {}},
        {300, -7, {}},
        {-400, 590, {}},
        {0, 300, {}},
        {65536 + 20, 100, {}}, // SDL takes the pen's place as 16 bits
        {-5, 200, {100, 203, 300, 9}},
        {150, 450, {400, 440, 0, 0}},
    };
    for (const Case& c : cases) {
        SDL_Rect* clip = c.clip.w ? (SDL_Rect*)&c.clip : NULL;
        SDL_SetClipRect(ours, clip);
        SDL_SetClipRect(sdls, clip);
        drawString(ours, font, c.x, c.y, "%s", text.c_str());
        int pen = c.x;
        for (unsigned char ch : text) {
            int w = font->widths[ch];
            int left = ch % 16 * cw + (cw / 2 - w / 2);
            SDL_Rect src = {(Sint16)left, (Sint16)(ch / 16 * cw),
                (Uint16)SDL_min(w + 2, 16 * cw - left), (Uint16)cw};
            SDL_Rect dst = {(Sint16)pen, (Sint16)c.y, 0, 0};
            SDL_UpperBlit(font->font, &src, sdls, &dst);
            pen += w;
        }
    }
    EXPECT_EQ(RowsThatDiffer(ours, sdls), 0);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdls);
    freeFont(font);
}
