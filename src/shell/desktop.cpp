// What the game does on a desktop, Linux or Windows, and not in a browser:
// the main loop is a loop of passes, and the picture that ends a round
// stays a while in the window.
#include "shell/shell.h"

void MainLoop()
{
    bool done = false;
    // Outlives each pass: the Up release is tested on the last event polled.
    SDL_Event event = {};
    while (!done)
        done = GamePass(event);
}

// Long enough to be read; the window keeps answering meanwhile.
void HoldEndPicture()
{
    Uint32 until = SDL_GetTicks() + 2000;
    while (SDL_GetTicks() < until) {
        SDL_Event event;
        while (PollEvent(&event)) {}
        SDL_Delay(10);
    }
}
