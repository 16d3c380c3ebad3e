#include "font/font.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
void readCoverage(FILE* f, Uint32* px, long n, const Uint32* pixel)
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
    return font;
}

void drawString(SDL_Surface* screen, SDLFont* font, int x, int y, const char* str, ...)
{
    if (!font)
        return;
    char text[TEXT_SIZE];
    va_list ap;
    va_start(ap, str);
    formatText(text, str, ap);
    va_end(ap);

    int cw = font->charWidth;
    int xx = 0;
    for (const char* s = text; *s; s++) {
        int c = (unsigned char)*s;
        int w = font->widths[c];
        int left = (c % 16) * cw + (cw / 2 - w / 2);
        // The two spare columns of the rightmost cells would reach past the
        // 16 cells: on a sheet that is not a multiple of 16 wide, into
        // pixels that are no glyph's.
        int rw = w + 2;
        if (left + rw > 16 * cw)
            rw = 16 * cw - left;
        fontDrawIMG(screen, font->font, x + xx, y, rw, cw, left, (c / 16) * cw);
        xx += w;
    }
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

// One pixel of the sheet over one of the display, with classic SDL 1.2's
// own blend of 32-bit pixels: red and blue together, then green, each
// d + (s - d) * alpha / 256, in the same packed arithmetic and so to the
// same bit. SDL over SDL2 blends a little differently, and a replay must
// look the same on both.
static inline Uint32 Blend(Uint32 s, Uint32 d)
{
    const Uint32 alpha = s >> 24;
    if (alpha == 0)
        return d;
    if (alpha == 255)
        return (s & 0x00ffffff) | (d & 0xff000000);
    const Uint32 dalpha = d & 0xff000000;
    Uint32 s1 = s & 0xff00ff;
    Uint32 d1 = d & 0xff00ff;
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
    s &= 0xff00;
    d &= 0xff00;
    d = (d + ((s - d) * alpha >> 8)) & 0xff00;
    return d1 | d | dalpha;
}

// The sheet and a display of 32-bit pixels with the same colour masks: the
// display that every platform of the game gives at the desktop's usual
// depth. Other displays get SDL's blit.
static bool Blends(const SDL_Surface* screen, const SDL_Surface* img)
{
    const SDL_PixelFormat* s = img->format;
    const SDL_PixelFormat* d = screen->format;
    return (img->flags & SDL_SRCALPHA) && !(img->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(img)
        && s->BytesPerPixel == 4 && d->BytesPerPixel == 4 && s->Amask == 0xff000000
        && s->Rmask == d->Rmask && s->Gmask == d->Gmask && s->Bmask == d->Bmask
        && !(d->Rmask & 0xff000000) && !(d->Gmask & 0xff000000) && !(d->Bmask & 0xff000000);
}

void fontDrawIMG(SDL_Surface* screen, SDL_Surface* img, int x, int y, int w, int h, int x2, int y2)
{
    if (!screen || !img)
        return;
    SDL_Rect dest;
    dest.x = (Sint16)x;
    dest.y = (Sint16)y;
    SDL_Rect src;
    src.x = (Sint16)x2;
    src.y = (Sint16)y2;
    src.w = (Uint16)w;
    src.h = (Uint16)h;
    if (!Blends(screen, img)) {
        SDL_UpperBlit(img, &src, screen, &dest);
        return;
    }
    // Clipped as SDL clips a blit: to the sheet, then to the display's
    // clip rectangle.
    int sx = src.x, sy = src.y, dx = dest.x, dy = dest.y, cw = src.w, ch = src.h;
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
    const SDL_Rect& clip = screen->clip_rect;
    if (dx < clip.x) {
        cw -= clip.x - dx;
        sx += clip.x - dx;
        dx = clip.x;
    }
    if (dy < clip.y) {
        ch -= clip.y - dy;
        sy += clip.y - dy;
        dy = clip.y;
    }
    cw = SDL_min(cw, clip.x + clip.w - dx);
    ch = SDL_min(ch, clip.y + clip.h - dy);
    if (cw <= 0 || ch <= 0)
        return;
    const bool lock = SDL_MUSTLOCK(screen);
    if (lock && SDL_LockSurface(screen) < 0)
        return;
    for (int row = 0; row < ch; row++) {
        const Uint32* s = (const Uint32*)((const Uint8*)img->pixels + (sy + row) * img->pitch) + sx;
        Uint32* d = (Uint32*)((Uint8*)screen->pixels + (dy + row) * screen->pitch) + dx;
        for (int i = 0; i < cw; i++)
            d[i] = Blend(s[i], d[i]);
    }
    if (lock)
        SDL_UnlockSurface(screen);
}
