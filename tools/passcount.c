/* Preloaded into the game by tools/xbench.sh: counts the flips, one a pass
 * of the main loop, and every 16th writes "flips milliseconds" to the file
 * named by PASSCOUNT_FILE, so that the passes per second can be read off
 * the real binary on a real X server, whichever SDL 1.2 it runs on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

struct SDL_Surface;
typedef int (*FlipFn)(struct SDL_Surface*);

int SDL_Flip(struct SDL_Surface* screen)
{
    static FlipFn real;
    static FILE* out;
    static unsigned long flips;
    if (!real) {
        real = (FlipFn)dlsym(RTLD_NEXT, "SDL_Flip");
        const char* path = getenv("PASSCOUNT_FILE");
        out = path ? fopen(path, "w") : NULL;
    }
    if (out && ++flips % 16 == 0) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        fprintf(out, "%lu %lld\n", flips, (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000);
        fflush(out);
    }
    return real ? real(screen) : -1;
}
