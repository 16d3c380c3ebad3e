// What the door (door.cpp), the recording's file (replayfile.cpp) and the
// game's ends (ends.cpp) share of the game that runs: live, written down
// or watched. It all begins afresh, as a whole, with each game
// (OpenReplayFiles), so that nothing of one game reaches the next.
#pragma once
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/replay.h"

struct Session {
    enum Mode { LIVE, RECORDING, REPLAYING };
    Mode mode = LIVE;

    // Both ways.
    Uint32 passes = 0;       // passes begun
    Uint32 lastTick = 0;     // the last clock reading given
    RecordedEvent lastEvent; // the last event polled: the Up release reads it
    bool finished = false;   // the end is written down, or said
    float roundStart = -1;   // sdlgt when the round began

    // Recording.
    FILE* out = nullptr; // the --record file; null: kept in memory for the page
    ReplayWriter writer;
    bool passWritten = false; // a pass is being written
    Uint32 lastFlush = 0;
    SDL_Event comfort = {}; // the last event polled, for ComfortKey
    bool comfortPending = false;
    Outcome lastWhole; // how things stood after the last whole pass

    // Replaying.
    std::vector<Uint8> recording;
    ReplayReader reader;
    Uint8 keyState[SDLK_LAST] = {}; // the keys the recording says are held
    bool passOpen = false;          // the coming pass has begun in the recording
    bool havePeek = false;          // and its first clock reading is read
    Sint32 peek = 0;
    bool paced = false;
    Uint32 shift = 0; // SDL's ticks minus the recording's, at pace
};
extern Session session;

// The recording's file (replayfile.cpp). A pass is whole: how things stand
// is kept for a signal's end, and every half second the recording goes to
// the file.
void PassWritten();
// The end goes into the recording, which is then whole. A game ended
// within a pass (by its rules) keeps that pass as far as it went; one
// stopped by a signal ends with its last whole pass.
void EndRecording(const Outcome& o, bool partPass);

// The ends (ends.cpp).
Outcome Now(int end, int status);
void Complain(const std::string& what); // "lumpeko: FILE: what" on stderr
// The replay could not go on: the recording ends, or is damaged, here.
[[noreturn]] void Broken();
// The recording ends between two passes: its game was stopped by a signal.
[[noreturn]] void RecordingEnds();
// The viewer's Escape or a closed window ends a replay at once.
[[noreturn]] void Stopped();
// A hang-up ends a recording between two passes, and the game dies of it.
[[noreturn]] void HungUp(int sig);

// Whether a replay was recorded with data that plays as this game's does
// (checksum.cpp).
bool SameData(const ReplayReader& r);
