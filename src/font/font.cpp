#include "font/font.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// For the loops over every byte of a sheet and every glyph and pixel of a
// text: no checks for undefined behaviour in the sanitizer and fuzzing
// builds. They do unsigned arithmetic and reach memory through clipped
// rectangles, which AddressSanitizer still checks; the checks took most of
// the fuzzing time.
#define NO_UB_CHECKS __attribute__((no_sanitize("undefined")))

namespace {

// Paths are "fontdir/font.xxx" in a buffer of 100: fontdir up to 90 chars.
const int PATH_SIZE = 100;
// Formatted text, terminator included; longer text is cut.
const int TEXT_SIZE = 1024;
// Sheets smaller than 16 have no cells; larger ones than this are surely
// not a font and would only eat memory (and overflow SDL's 16-bit rects).
const int MIN_SHEET = 16;
const int MAX_SHEET = 4096;

FILE* openFontFile(const char* fontdir, const char* name)
{
    char path[PATH_SIZE];
    int n = snprintf(path, sizeof path, "%s/%s", fontdir, name);
    if (n < 0 || n >= PATH_SIZE)
        return NULL; // a cut path could name some other file
    return fopen(path, "rb");
}

// The first integer of the file, the way "%d" finds it, without the
// undefined result of an overflowing scanf: huge values saturate.
bool readInt(FILE* f, int* out)
{
    int c;
    do
        c = fgetc(f);
    while (c != EOF && isspace(c));
    int sign = 1;
    if (c == '+' || c == '-') {
        if (c == '-')
            sign = -1;
        c = fgetc(f);
    }
    if (c == EOF || !isdigit(c))
        return false;
    long v = 0;
    for (; c != EOF && isdigit(c); c = fgetc(f))
        if (v < 1000000000L)
            v = v * 10 + (c - '0');
    *out = (int)(sign * (v < 1000000000L ? v : 1000000000L));
    return true;
}

// Colour components and the alpha factor outside 0..1 (or NaN) would make
// the byte conversion undefined.
float unit(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Reads up to n coverage bytes from f as pixels of px, each the pixel of
// its byte in pixel[]; those the file does not hold are left as they are.
NO_UB_CHECKS void readCoverage(FILE* f, Uint32* px, long n, const Uint32* pixel)
{
    unsigned char chunk[4096];
    long i = 0;
    while (i < n) {
        size_t want = n - i < (long)sizeof chunk ? (size_t)(n - i) : sizeof chunk;
        size_t got = fread(chunk, 1, want, f);
        for (size_t j = 0; j < got; j++)
            px[i++] = pixel[chunk[j]];
        if (got < want)
            break;
    }
}

// How many of a sheet's n pixels the file holds, told by its size; n when
// the size cannot be told (reading then finds out).
long pixelsInFile(FILE* f, long n)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return n;
    long size = ftell(f);
    rewind(f);
    return size < 0 || size > n ? n : size;
}

// A surface over w x h pixels of RGBA bytes: red, green, blue, alpha in
// bytes 0-3 of each pixel, whatever the machine's byte order.
SDL_Surface* wrapRGBA(Uint32* px, int w, int h)
{
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    Uint32 rmask = 0x000000FF, gmask = 0x0000FF00, bmask = 0x00FF0000, amask = 0xFF000000;
#else
    Uint32 rmask = 0xFF000000, gmask = 0x00FF0000, bmask = 0x0000FF00, amask = 0x000000FF;
#endif
    return SDL_CreateRGBSurfaceFrom(px, w, h, 32, w * 4, rmask, gmask, bmask, amask);
}

// Formats into a buffer of TEXT_SIZE; a failed format gives an empty text.
void formatText(char* text, const char* str, va_list ap)
{
    text[0] = '\0';
    if (str && vsnprintf(text, TEXT_SIZE, str, ap) < 0)
        text[0] = '\0';
}

// The rectangle of the sheet that glyph c is drawn from: its width centred
// in its cell, with two spare columns. Those of the rightmost cells would
// reach past the 16 cells: on a sheet that is not a multiple of 16 wide,
// into pixels that are no glyph's.
SDL_Rect glyphSource(const SDLFont* font, int c)
{
    int cw = font->charWidth;
    int w = font->widths[c];
    int left = (c % 16) * cw + (cw / 2 - w / 2);
    int rw = w + 2;
    if (left + rw > 16 * cw)
        rw = 16 * cw - left;
    SDL_Rect r = {(Sint16)left, (Sint16)(c / 16 * cw), (Uint16)rw, (Uint16)cw};
    return r;
}

// The inked box of the glyph drawn from the sheet's rectangle r, found in
// the sheet's rows of RGBA bytes.
NO_UB_CHECKS SDLGlyph inkBox(const SDLFont* font, int rows, SDL_Rect r)
{
    int x0 = r.w, x1 = -1, y0 = -1, y1 = -1;
    int h = SDL_min((int)r.h, rows - r.y);
    for (int j = 0; j < h; j++) {
        const unsigned char* alpha = font->data + ((size_t)(r.y + j) * font->width + r.x) * 4 + 3;
        int first = 0, last = r.w - 1;
        while (first <= last && !alpha[4 * first])
            first++;
        if (first > last)
            continue;
        while (!alpha[4 * last])
            last--;
        x0 = SDL_min(x0, first);
        x1 = SDL_max(x1, last);
        if (y0 < 0)
            y0 = j;
        y1 = j;
    }
    SDLGlyph g = {0, 0, 0, 0, 0, 0};
    if (y0 >= 0)
        g = {r.x + x0, r.y + y0, x1 - x0 + 1, y1 - y0 + 1, x0, y0};
    return g;
}

// One pixel of the sheet over one of the display, with classic SDL 1.2's
// own blend of 32-bit pixels: red and blue together, then green, each
// d + (s - d) * alpha / 256, in the same packed arithmetic and so to the
// same bit, but with no test of the pixel. SDL copies an opaque pixel's
// colour, which alpha 256 gives here, and leaves the display as it is
// under a clear one, as alpha 0 does anyway. SDL over SDL2 blends a little
// differently, and a replay must look the same on both.
inline Uint32 Blend(Uint32 s, Uint32 d)
{
    Uint32 alpha = s >> 24;
    alpha += (alpha + 1) >> 8; // 255 becomes 256
    Uint32 rb = d & 0xff00ff;
    Uint32 g = d & 0xff00;
    rb = (rb + (((s & 0xff00ff) - rb) * alpha >> 8)) & 0xff00ff;
    g = (g + (((s & 0xff00) - g) * alpha >> 8)) & 0xff00;
    return rb | g | (d & 0xff000000);
}

// The sheet and a display of 32-bit pixels with the same colour masks: the
// display that every platform of the game gives at the desktop's usual
// depth. Other displays get SDL's blit.
bool Blends(const SDL_Surface* screen, const SDL_Surface* img)
{
    const SDL_PixelFormat* s = img->format;
    const SDL_PixelFormat* d = screen->format;
    return (img->flags & SDL_SRCALPHA) && !(img->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(img)
        && s->BytesPerPixel == 4 && d->BytesPerPixel == 4 && s->Amask == 0xff000000
        && s->Rmask == d->Rmask && s->Gmask == d->Gmask && s->Bmask == d->Bmask
        && !(d->Rmask & 0xff000000) && !(d->Gmask & 0xff000000) && !(d->Bmask & 0xff000000);
}

// The display and the sheet as the blend reads them, once a text.
struct Surfaces {
    Uint8* dst;
    int dpitch;
    int left, top, right, bottom; // the display's clip rectangle
    const Uint8* src;
    int spitch;
};

Surfaces SurfacesOf(SDL_Surface* screen, const SDL_Surface* img)
{
    const SDL_Rect& clip = screen->clip_rect;
    return {(Uint8*)screen->pixels, screen->pitch, clip.x, clip.y, clip.x + clip.w, clip.y + clip.h,
        (const Uint8*)img->pixels, img->pitch};
}

// Blends the w x h rectangle of the sheet at (sx, sy), which lies in the
// sheet, to (dx, dy) of a display that Blends and that is locked if it
// must be, clipped to the display's clip rectangle.
NO_UB_CHECKS void BlendRect(const Surfaces& t, int dx, int dy, int w, int h, int sx, int sy)
{
    if (dx < t.left) {
        w -= t.left - dx;
        sx += t.left - dx;
        dx = t.left;
    }
    if (dy < t.top) {
        h -= t.top - dy;
        sy += t.top - dy;
        dy = t.top;
    }
    w = SDL_min(w, t.right - dx);
    h = SDL_min(h, t.bottom - dy);
    if (w <= 0 || h <= 0)
        return;
    for (int row = 0; row < h; row++) {
        const Uint32* s = (const Uint32*)(t.src + (sy + row) * t.spitch) + sx;
        Uint32* d = (Uint32*)(t.dst + (dy + row) * t.dpitch) + dx;
        for (int i = 0; i < w; i++)
            d[i] = Blend(s[i], d[i]);
    }
}

// Each glyph's inked box of text blended, from the pen at (x, y). SDL's
// blit takes the pen's place as a 16-bit coordinate.
NO_UB_CHECKS void BlendText(const Surfaces& t, const SDLFont* font, const char* text, int x, int y)
{
    const int top = (Sint16)y;
    int xx = 0;
    for (const char* s = text; *s; s++) {
        int c = (unsigned char)*s;
        int left = (Sint16)(x + xx);
        // Most of a long text may lie past the display's right edge.
        if (left < t.right) {
            const SDLGlyph& g = font->ink[c];
            BlendRect(t, left + g.dx, top + g.dy, g.w, g.h, g.sx, g.sy);
        }
        xx += font->widths[c];
    }
}

} // namespace

SDLFont* initFont(const char* fontdir, float r, float g, float b, float a)
{
    if (!fontdir)
        return NULL;
    FILE* f = openFontFile(fontdir, "font.ini");
    if (!f)
        return NULL;
    int width = 0;
    bool ok = readInt(f, &width);
    fclose(f);
    if (!ok || width < MIN_SHEET || width > MAX_SHEET)
        return NULL;

    f = openFontFile(fontdir, "font.raw");
    if (!f)
        return NULL;
    // The sheet holds the rows that the file reaches, at least one. Below
    // them all would be transparent, and a blit draws from what the sheet
    // has, so the text comes out the same; a font.ini that claims a large
    // sheet over a few bytes then costs no more than those bytes.
    long pixels = pixelsInFile(f, (long)width * width);
    int rows = (int)((pixels + width - 1) / width);
    if (rows < 1)
        rows = 1;
    SDLFont* font = (SDLFont*)calloc(1, sizeof(SDLFont));
    unsigned char* data = (unsigned char*)calloc((size_t)rows * width, 4);
    int* widths = (int*)malloc(256 * sizeof(int));
    if (!font || !data || !widths) {
        fclose(f);
        free(widths);
        free(data);
        free(font);
        return NULL;
    }
    font->width = width;
    font->charWidth = width / 16;
    font->data = data;
    font->widths = widths;

    // The pixel of each coverage byte: the colour, and the coverage times
    // the alpha factor. Reading the file a block at a time and looking each
    // byte up keeps a large sheet from costing a call and a float a pixel.
    Uint8 cr = (Uint8)(unit(r) * 255);
    Uint8 cg = (Uint8)(unit(g) * 255);
    Uint8 cb = (Uint8)(unit(b) * 255);
    float fa = unit(a);
    Uint32 pixel[256];
    for (int v = 0; v < 256; v++) {
        Uint8 p[4] = {cr, cg, cb, (Uint8)(v * fa)};
        memcpy(&pixel[v], p, sizeof p);
    }
    // Pixels past the end of a short file stay zero: transparent.
    readCoverage(f, (Uint32*)data, (long)rows * width, pixel);
    fclose(f);

    SDL_Surface* wrap = wrapRGBA((Uint32*)data, width, rows);
    if (wrap) {
        font->font = SDL_DisplayFormatAlpha(wrap);
        SDL_FreeSurface(wrap);
    }
    if (!font->font) {
        freeFont(font);
        return NULL;
    }

    // Widths that the file does not give, all of them without a "font.dat",
    // span the whole cell. No glyph is wider than its cell: a wider one
    // would take its pixels from the neighbouring cells.
    f = openFontFile(fontdir, "font.dat");
    int c = f ? 0 : EOF;
    for (int i = 0; i < 256; i++) {
        if (c != EOF)
            c = fgetc(f);
        widths[i] = c == EOF || c > font->charWidth ? font->charWidth : c;
    }
    if (f)
        fclose(f);
    for (int i = 0; i < 256; i++)
        font->ink[i] = inkBox(font, rows, glyphSource(font, i));
    return font;
}

void drawString(SDL_Surface* screen, SDLFont* font, int x, int y, const char* str, ...)
{
    if (!font || !screen)
        return;
    char text[TEXT_SIZE];
    va_list ap;
    va_start(ap, str);
    formatText(text, str, ap);
    va_end(ap);

    // Where the font blends its glyphs itself, only their inked boxes;
    // elsewhere SDL blits each glyph's whole rectangle.
    if (!Blends(screen, font->font)) {
        int xx = 0;
        for (const char* s = text; *s; s++) {
            int c = (unsigned char)*s;
            SDL_Rect r = glyphSource(font, c);
            fontDrawIMG(screen, font->font, x + xx, y, r.w, r.h, r.x, r.y);
            xx += font->widths[c];
        }
        return;
    }
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
        return;
    BlendText(SurfacesOf(screen, font->font), font, text, x, y);
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
}

int stringWidth(SDLFont* font, const char* str, ...)
{
    if (!font)
        return 0;
    char text[TEXT_SIZE];
    va_list ap;
    va_start(ap, str);
    formatText(text, str, ap);
    va_end(ap);

    int total = 0;
    for (const char* s = text; *s; s++)
        total += font->widths[(unsigned char)*s];
    return total;
}

void freeFont(SDLFont* font)
{
    if (!font)
        return;
    free(font->widths);
    free(font->data);
    if (font->font)
        SDL_FreeSurface(font->font);
    free(font);
}

void fontDrawIMG(SDL_Surface* screen, SDL_Surface* img, int x, int y, int w, int h, int x2, int y2)
{
    if (!screen || !img)
        return;
    if (!Blends(screen, img)) {
        SDL_Rect dest = {(Sint16)x, (Sint16)y, 0, 0};
        SDL_Rect src = {(Sint16)x2, (Sint16)y2, (Uint16)w, (Uint16)h};
        SDL_UpperBlit(img, &src, screen, &dest);
        return;
    }
    // Clipped as SDL clips a blit: to the sheet first.
    int dx = (Sint16)x, dy = (Sint16)y, sx = (Sint16)x2, sy = (Sint16)y2;
    int cw = (Uint16)w, ch = (Uint16)h;
    if (sx < 0) {
        cw += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        ch += sy;
        dy -= sy;
        sy = 0;
    }
    cw = SDL_min(cw, img->w - sx);
    ch = SDL_min(ch, img->h - sy);
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
        return;
    BlendRect(SurfacesOf(screen, img), dx, dy, cw, ch, sx, sy);
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
}
