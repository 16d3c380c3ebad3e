// Proportional bitmap font with soft edges: a 16 x 16 sheet of glyph cells
// loaded from a directory ("font.ini", "font.raw", "font.dat").
#pragma once
#include <SDL.h>

// Where the inked pixels of a glyph lie: the box around them in the sheet,
// and its corner from the pen and the text's top. 0 wide when it has none.
struct SDLGlyph {
    int sx, sy, w, h;
    int dx, dy;
};

struct SDLFont {
    SDL_Surface* font;   // glyph sheet, display format with per-pixel alpha
    int width;           // side of the square sheet
    int charWidth;       // side of one cell: width / 16
    int* widths;         // 256 glyph widths
    unsigned char* data; // the sheet's RGBA bytes as loaded
    SDLGlyph ink[256];   // the inked box of each code's glyph
};
// A whole "font.raw" gives a sheet of width x width; a short one, as many
// rows as it reaches (at least one), in data and in font alike.

// Null when "font.ini" or "font.raw" cannot be opened, the sheet is not
// 16 to 4096 pixels wide or the directory path is over 90 characters.
// Pixels missing from a short "font.raw" are transparent (the rows it never
// reaches draw nothing); widths missing from "font.dat" (or all of them,
// without one) are charWidth, and none is wider than that. Set the video
// mode first: the sheet takes its format.
SDLFont* initFont(const char* fontdir, float r, float g, float b, float a);
inline SDLFont* initFont(const char* fontdir, float r, float g, float b)
{
    return initFont(fontdir, r, g, b, 1.0f);
}

// printf-style, the text cut at 1023 characters; a null font draws nothing
// and measures 0.
void drawString(SDL_Surface* screen, SDLFont* font, int x, int y, const char* str, ...)
    __attribute__((format(printf, 5, 6)));
int stringWidth(SDLFont* font, const char* str, ...) __attribute__((format(printf, 2, 3)));
void freeFont(SDLFont* font);
// Blits the w x h rectangle of img at (x2, y2) to (x, y) of screen.
void fontDrawIMG(SDL_Surface* screen, SDL_Surface* img, int x, int y, int w, int h, int x2, int y2);
