// The command line, read before SDL starts: --fullscreen, --scale, --record,
// --replay, --fast, --help, --version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/game.h"
#include "shell/shell.h"

// Printed whole to standard output by -h or --help.
static const char usage[]
    = "Usage: lumpeko [OPTION]...\n"
      "Endure the sauna: last five minutes by the stove.\n"
      "\n"
      "Options:\n"
      "  -f, --fullscreen  start in fullscreen\n"
      "      --scale N     a window N times larger, N from 1 to 4 (1.5 too);\n"
      "                    needs the SDL2-backed SDL 1.2 (sdl12-compat)\n"
      "      --record FILE write the game down in FILE, to watch it again\n"
      "      --replay FILE watch the game written down in FILE; says how it\n"
      "                    ended, and ends with the status the game did\n"
      "      --fast        with --replay: as fast as the computer can\n"
      "  -h, --help        show this help and quit\n"
      "      --version     show the version and quit\n"
      "\n"
      "Keys:\n"
      "  Space             start the round\n"
      "  Up                throw water on the stove; hold it to throw harder\n"
      "  Left              drink a beer\n"
      "  Right             whip with the birch whisk\n"
      "  Down              swear\n"
      "  F11, Alt+Enter    fullscreen and back\n"
      "  M                 sound off and on\n"
      "  Escape            quit\n";

// 64 is the status main returns for a bad command line.
static int Misuse(const char* what, const char* arg)
{
    fprintf(stderr, "lumpeko: %s '%s' (see lumpeko --help)\n", what, arg);
    return 64;
}

// Arguments are read left to right: help or version ends the parse at once with 0, even before a
// bad later argument, and any misuse returns 64. A repeated option keeps its last value. The
// result is -1 when the game should go on.
int ParseOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* value;
        if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
            fputs(usage, stdout);
            return 0;
        } else if (!strcmp(arg, "--version")) {
            printf("Lumpeko %s\n", LUMPEKO_VERSION);
            return 0;
        } else if (!strcmp(arg, "-f") || !strcmp(arg, "--fullscreen")) {
            fullscreenAtStart = true;
            continue;
        } else if (!strcmp(arg, "--record") || !strcmp(arg, "--replay")) {
            // The file is the next argument; an option that comes last has none.
            if (i + 1 == argc)
                return Misuse("a file must follow", arg);
            (!strcmp(arg, "--record") ? recordPath : replayPath) = argv[++i];
            continue;
        } else if (!strcmp(arg, "--fast")) {
            replayFast = true;
            continue;
        } else if (!strcmp(arg, "--scale")) {
            if (i + 1 == argc)
                return Misuse("a number from 1 to 4 must follow", arg);
            // Both spellings of --scale fall through with their number to the check below the
            // chain.
            value = argv[++i];
        } else if (!strncmp(arg, "--scale=", 8)) {
            value = arg + 8;
        } else if (arg[0] == '-') {
            return Misuse("unknown option", arg);
        } else {
            return Misuse("unexpected argument", arg);
        }
        // Reached only from the two --scale branches; every other branch continues or returns.
        char* end;
        double n = strtod(value, &end);
        // "2x" stops at the x and "" parses nothing, so both are refused; NaN fails every
        // comparison and so the range; "1.5" gives 1.5.
        if (end == value || *end || !(n >= 1 && n <= 4))
            return Misuse("--scale takes a number from 1 to 4, not", value);
        windowScale = (float)n;
    }
    // Checked after the loop, so the order of these options on the line does not matter.
    if (recordPath && replayPath)
        return Misuse("a replay is watched, not written down: drop", "--record");
    if (replayFast && !replayPath)
        return Misuse("only a replay goes fast: --replay FILE is missing before", "--fast");
    // The game goes on.
    return -1;
}
