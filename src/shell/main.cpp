// Lumpeko: endure the sauna for five minutes.
#include <SDL.h>

#include "round/round.h"
#include "shell/game.h"
#include "shell/shell.h"

int main(int argc, char** argv)
{
    int status = ParseOptions(argc, argv);
    if (status >= 0)
        return status;
    StartUp();

    bool done = false;
    // Outlives each pass: the Up release is tested on the last event polled.
    SDL_Event event = {};
    while (!done) {
        Uint8* keys = SDL_GetKeyState(NULL);
        FlightStep();
        LandingTest();
        ReadClock();
        while (PollEvent(&event)) {
            if (HandleEvent(event, keys))
                done = true;
            ComfortKey(event);
        }
        WhiskStart(keys);
        UpRelease(event);
        TimeLimit();
        ChargePower();
        OverHeat();
        if (leveli == 0)
            DrawStart(screen);
        else if (leveli == 1)
            Leveler(screen);
    }

    ShutDown();
    return 0;
}
