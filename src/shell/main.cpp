// Lumpeko: endure the sauna for five minutes.
#include <SDL.h>

#include "shell/shell.h"

int main(int argc, char** argv)
{
    StartPlatform();
    int status = ParseOptions(argc, argv);
    // A negative status means go on, so the replay files are opened only when the command line
    // asked for a game.
    if (status < 0)
        status = OpenReplayFiles();
    // Zero or more is the exit status, as with help, version or misuse.
    if (status >= 0)
        return status;
    FindData();
    status = BeginReplays();
    if (status >= 0)
        return status;
    StartUp();
    MainLoop();
    ShutDown();
    // GameQuit finishes the game and returns 0.
    return GameQuit();
}
