// What both fuzz targets stand on: a 1024 x 600 dummy display and a scratch
// directory, removed at exit.
#pragma once
#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string gDir;     // the scratch directory
inline SDL_Surface* gScreen; // the dummy display

inline void RemoveScratch()
{
    std::string cmd = "rm -rf '" + gDir + "'";
    if (std::system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", gDir.c_str());
}

// Opens the display and makes the scratch directory; aborts if it cannot.
inline void FuzzSetUp()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        abort();
    gScreen = SDL_SetVideoMode(1024, 600, 32, SDL_SWSURFACE);
    if (!gScreen)
        abort();
    // Under TMPDIR, which make fuzz gives a directory of its own that it
    // removes after the run: a crash, leak or time-out ends the fuzzer with
    // _Exit, past this atexit.
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumpeko-fuzz-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        abort();
    gDir = tmpl;
    atexit(RemoveScratch);
}

// A new file every time: rewriting one in place truncates it, and ext4 then
// starts writing it back to disk as it is closed, which under a busy disk
// took milliseconds an input, most of the fuzzers' time.
inline void WriteFile(const std::string& path, const void* bytes, size_t size)
{
    unlink(path.c_str());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        abort();
    }
    fwrite(bytes, 1, size, f);
    fclose(f);
}
