#include "draw/draw.h"

#include <cstdio>

#include "shell/game.h"

SDL_Surface* ImageLoad(const char* file)
{
    SDL_Surface* temp = SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1);
    if (!temp) {
        printf("ERROR opening file %s\n\n", file);
        return NULL;
    }
    SDL_Surface* image = SDL_DisplayFormat(temp);
    SDL_FreeSurface(temp);
    return image;
}

void DrawIMG(SDL_Surface* img, int x, int y)
{
    if (!img || !screen)
        return;
    SDL_Rect dest;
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

void DrawPixel(SDL_Surface* screen, int x, int y, Uint8 R, Uint8 G, Uint8 B)
{
    // A long pass can push a meter far past its range: never write outside.
    if (!screen || x < 0 || y < 0 || x >= screen->w || y >= screen->h)
        return;
    Uint32 color = SDL_MapRGB(screen->format, R, G, B);
    Uint8* p = (Uint8*)screen->pixels + y * screen->pitch + x * screen->format->BytesPerPixel;
    switch (screen->format->BytesPerPixel) {
    case 1:
        *p = (Uint8)color;
        break;
    case 2:
        *(Uint16*)p = (Uint16)color;
        break;
    case 3:
        // SDL reads 24-bit pixels in the machine's byte order.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            p[0] = color & 0xff;
            p[1] = (color >> 8) & 0xff;
            p[2] = (color >> 16) & 0xff;
        } else {
            p[0] = (color >> 16) & 0xff;
            p[1] = (color >> 8) & 0xff;
            p[2] = color & 0xff;
        }
        break;
    case 4:
        *(Uint32*)p = color;
        break;
    }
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
