/* Preloaded into the game by the replay tests: writes each sound the game
 * starts, as "PICTURE CHANNEL" (the pictures shown so far, the mixer's
 * channel), to the file named by SOUNDLOG, so that the sounds of a replay
 * can be set beside those of the game it was recorded from. The music is
 * left out: the game starts it again when the mixer says it has ended,
 * which follows the sound device's clock, not the game's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

struct SDL_Surface;
struct Mix_Chunk;

static unsigned long pictures;

static FILE* Log(void)
{
    static FILE* out;
    static int opened;
    if (!opened) {
        const char* path = getenv("SOUNDLOG");
        out = path ? fopen(path, "w") : NULL;
        opened = 1;
    }
    return out;
}

int SDL_Flip(struct SDL_Surface* screen)
{
    static int (*real)(struct SDL_Surface*);
    if (!real)
        real = (int (*)(struct SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    pictures++;
    return real ? real(screen) : -1;
}

int Mix_PlayChannelTimed(int channel, struct Mix_Chunk* chunk, int loops, int ticks)
{
    static int (*real)(int, struct Mix_Chunk*, int, int);
    if (!real)
        real = (int (*)(int, struct Mix_Chunk*, int, int))dlsym(RTLD_NEXT, "Mix_PlayChannelTimed");
    FILE* out = Log();
    if (out) {
        fprintf(out, "%lu %d\n", pictures, channel);
        fflush(out);
    }
    return real ? real(channel, chunk, loops, ticks) : -1;
}
