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
    MainLoop();
    ShutDown();
    return 0;
}
