// What the game does on a desktop, Linux or Windows, and not in a browser:
// the start runs at once, the main loop is a loop of passes, and the
// picture that ends a round stays a while in the window.
#include "shell/shell.h"

void StartUp()
{
    while (StartStep()) {}
}

void MainLoop()
{
    bool done = false;
    // Outlives each pass: the Up release is tested on the last event polled.
    SDL_Event event = {};
    while (!done) {
        // A replay at its pace waits for its next pass.
        for (Uint32 ms; (ms = ReplayWait()) > 0;)
            SDL_Delay(ms < 10 ? ms : 10);
        done = GamePass(event);
    }
}

// The game ends with what it has told: nothing more to tell on a desktop.
void GameEnded(const Outcome&, float, const std::vector<Uint8>*, bool) {}
bool RecordsEveryGame() { return false; }

// Long enough to be read; the window keeps answering meanwhile.
void HoldEndPicture(bool viewerEnds)
{
    Uint32 until = SDL_GetTicks() + 2000;
    while (SDL_GetTicks() < until) {
        SDL_Event event;
        while (PollEvent(&event)) {
            if (viewerEnds
                && (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN
                    || event.type == SDL_QUIT))
                return;
        }
        SDL_Delay(10);
    }
}
