/* Prints SDL's error text after opening the audio the way the game does, so
 * that a test can expect the game's no-audio message byte for byte under the
 * same environment. Prints nothing when the audio opens. */
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    /* As the game: video alone where the SDL2-backed library refuses the
     * joint start for want of an audio driver. */
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0 && SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 2;
    }
    if (!SDL_SetVideoMode(1024, 600, 0, SDL_HWSURFACE | SDL_DOUBLEBUF)) {
        fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    int rc = 0;
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0) {
        fputs(SDL_GetError(), stdout);
        rc = 1;
    } else {
        Mix_CloseAudio();
    }
    SDL_Quit();
    return rc;
}
