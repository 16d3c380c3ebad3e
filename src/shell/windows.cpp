// What the game does on Windows that it does not on Linux: find the console
// it was started from and the folder that holds data/. A fault is left to
// Windows, which also puts the desktop's display mode back when a
// fullscreen program ends, however it ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/shell.h"

// Built as a windowed program, the game opens no console of its own when
// double-clicked; started from cmd or PowerShell, it writes into theirs.
// Output that the caller sent elsewhere (a file, a pipe) stays there.
static void UseParentConsole()
{
    auto missing = [](DWORD which) {
        HANDLE h = GetStdHandle(which);
        return h == NULL || h == INVALID_HANDLE_VALUE;
    };
    bool out = missing(STD_OUTPUT_HANDLE), err = missing(STD_ERROR_HANDLE);
    if (!out && !err)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // If this fails there is nowhere to say so.
    if (out)
        (void)freopen("CONOUT$", "w", stdout);
    if (err)
        (void)freopen("CONOUT$", "w", stderr);
}

static bool IsFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// data/ is read from the working directory. A shortcut, or a console opened
// elsewhere, starts the game away from it: then the exe's own folder is
// the game's, if data/ is there.
void FindData()
{
    if (IsFolder(L"data"))
        return;
    std::wstring exe(32768, L'\0');
    DWORD n = GetModuleFileNameW(NULL, &exe[0], (DWORD)exe.size());
    if (n == 0 || n >= exe.size())
        return;
    exe.resize(n);
    size_t slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return;
    std::wstring folder = exe.substr(0, slash);
    if (IsFolder(folder + L"\\data"))
        SetCurrentDirectoryW(folder.c_str());
}

void StartPlatform() { UseParentConsole(); }

// No handler of ours: there are no signals to hold off, and nothing that
// could wait on a lock after a fault.
void CatchFatalSignals() {}
void HoldFatalSignals() {}
void ReleaseFatalSignals() {}

void Flip(SDL_Surface* screen) { SDL_Flip(screen); }

int PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }

// No hang-up on Windows.
void CatchHangUp() {}
int HangUpSignal() { return 0; }
void DieOfSignal(int sig) { exit(128 + sig); }
