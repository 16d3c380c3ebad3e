// Lumpeko: endure the sauna for five minutes.
#include <SDL.h>

#include "shell/shell.h"

int main(int argc, char** argv)
{
    StartPlatform();
    int status = ParseOptions(argc, argv);
    if (status >= 0)
        return status;
    StartUp();

    bool done = false;
    // Outlives each pass: the Up release is tested on the last event polled.
    SDL_Event event = {};
    while (!done)
        done = GamePass(event);

    ShutDown();
    return 0;
}
