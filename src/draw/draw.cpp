/*
 * Loads bitmaps in the display's format, blits them whole or in part to the global `screen`, and
 * fills blocks by writing pixels straight into a surface of any depth. DrawBlock and DrawPixel
 * take no lock, so callers bracket them with Slock and Sulock; the blits lock nothing themselves.
 */
#include "draw/draw.h"

#include <cstdio>
#include <cstring>

#include "shell/game.h"

SDL_Surface* ImageLoad(const char* file)
{
    SDL_Surface* temp = SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1);
    if (!temp) {
        printf("ERROR opening file %s\n\n", file);
        return NULL;
    }
    // The loaded bitmap is freed either way, so a failed conversion returns null with no message.
    SDL_Surface* image = SDL_DisplayFormat(temp);
    SDL_FreeSurface(temp);
    return image;
}

void DrawIMG(SDL_Surface* img, int x, int y)
{
    if (!img || !screen)
        return;
    SDL_Rect dest;
    // Coordinates outside the 16-bit range wrap when cast.
    dest.x = (Sint16)x;
    dest.y = (Sint16)y;
    SDL_UpperBlit(img, NULL, screen, &dest);
}

void DrawIMG(SDL_Surface* img, int x, int y, int w, int h, int x2, int y2)
{
    if (!img || !screen)
        return;
    SDL_Rect dest;
    dest.x = (Sint16)x;
    dest.y = (Sint16)y;
    SDL_Rect src;
    src.x = (Sint16)x2;
    src.y = (Sint16)y2;
    src.w = (Uint16)w;
    src.h = (Uint16)h;
    SDL_UpperBlit(img, &src, screen, &dest);
}

void DrawBlock(SDL_Surface* s, int x, int y, int w, int h, Uint32 pixel)
{
    // Clipped to the surface first: x = -5 with w = 20 becomes x = 0, w = 15; nothing is drawn
    // once w or h reaches zero.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w > s->w - x)
        w = s->w - x;
    if (h > s->h - y)
        h = s->h - y;
    if (w <= 0 || h <= 0)
        return;
    int bpp = s->format->BytesPerPixel;
    // SDL reads 24-bit pixels in the machine's byte order.
    Uint8 b0, b1, b2;
    // On a little-endian machine the low byte of the pixel value comes first in memory.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        b0 = pixel & 0xff;
        b1 = (pixel >> 8) & 0xff;
        b2 = (pixel >> 16) & 0xff;
    } else {
        b0 = (pixel >> 16) & 0xff;
        b1 = (pixel >> 8) & 0xff;
        b2 = pixel & 0xff;
    }
    for (int row = y; row < y + h; row++) {
        Uint8* p = (Uint8*)s->pixels + row * s->pitch + x * bpp;
        switch (bpp) {
        // At one byte per pixel only the low 8 bits of the pixel value are written.
        case 1: memset(p, (Uint8)pixel, w); break;
        case 2:
            for (int i = 0; i < w; i++)
                ((Uint16*)p)[i] = (Uint16)pixel;
            break;
        case 3:
            for (int i = 0; i < w; i++, p += 3) {
                p[0] = b0;
                p[1] = b1;
                p[2] = b2;
            }
            break;
        case 4:
            for (int i = 0; i < w; i++)
                ((Uint32*)p)[i] = pixel;
            break;
        }
    }
}

void DrawPixel(SDL_Surface* screen, int x, int y, Uint8 R, Uint8 G, Uint8 B)
{
    // A 1 x 1 block, so a pixel off the surface is dropped by DrawBlock's clipping.
    if (screen)
        DrawBlock(screen, x, y, 1, 1, SDL_MapRGB(screen->format, R, G, B));
}

void Slock(SDL_Surface* screen)
{
    if (SDL_MUSTLOCK(screen))
        SDL_LockSurface(screen);
}

void Sulock(SDL_Surface* screen)
{
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
}
