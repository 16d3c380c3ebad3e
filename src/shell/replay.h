// The file of a recorded game (replay.cpp; docs/replays.md): its writer
// and its reader, for the door (door.cpp), the tests and the fuzzer.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "shell/shell.h"

// What the rules read of an event: its type, and the bytes where a key
// event keeps its state and its key (another event has other things there).
struct RecordedEvent {
    Uint8 type = 0;
    Uint8 state = 0;
    Uint32 sym = 0;
};

// The format this game writes, and the newest it reads: 2 since the data's
// fingerprint covers only what can change a game's course (1 covered all
// of data/). A 64-bit hash that is the same on every platform: the
// fingerprint and the checksum of the game's state are made with it.
const int kReplayFormat = 2;
// A replay no bigger than this could hold any real game many times over.
// The page reads no more of a file than this and a byte (tools/web.sh
// gives it the number).
const size_t kLargestReplay = 64u << 20;
Uint64 Hash64(Uint64 h, const void* bytes, size_t n);

// Bits, first to last from the top bit of each byte.
struct BitBuffer {
    std::vector<Uint8> bytes;
    size_t bits = 0;
    void Put(Uint64 value, int n); // the n low bits of value
    void Unsigned(Uint32 v);       // 0 in one bit, larger numbers in more
    void Append(const BitBuffer& o);
    void Clear();
    bool operator==(const BitBuffer& o) const;
};

// Writes a recording: the header, then each pass as the game takes its
// clock readings and input, then the end. Whole bytes gather in out for
// the caller to take.
class ReplayWriter {
public:
    void Header(const char* version, Uint64 fingerprint);
    void Tick(Sint32 delta);                        // a clock reading, from the last one
    void Event(const RecordedEvent& e, Uint8 keys); // an event polled, and the keys then
    void DrainEnd(Uint8 keys);                      // no more events; the keys then
    void EndPass();                                 // the pass so far is whole
    size_t Pad();                                   // all written can be taken: out's size
    void End(const Outcome& o);                     // the end code and the trailer
    void Taken(size_t n);                           // the caller took out's first n bytes
    void DropPass();                                // the pass so far is left out
    void Fingerprint(Uint64 fingerprint);           // in the header, while all is in out
    BitBuffer out;

private:
    void Keys(Uint8 keys);
    void PutRepeats();
    BitBuffer pass, previous; // this pass's bits, and the last one written out
    bool havePrevious = false;
    Uint32 repeats = 0; // passes like previous, not yet written out
    Uint8 lastKeys = 0;
    size_t headerSize = 0;
    size_t written = 0; // bytes taken
};

// Reads a recording that lies whole in memory, value by value as the game
// asks for them. Never reads past the data: a value it cannot read is 0,
// and state says why.
class ReplayReader {
public:
    // The header and the trailer; false, with what is wrong, when the bytes
    // are no replay this game can read.
    bool Open(const Uint8* bytes, size_t n, std::string& why);
    enum Next { PASS, END, OUT };
    Next NextPass(); // another pass; the end of the recording; or no more
    Sint32 Tick();
    bool Event(RecordedEvent& e); // false: the events of this pass are over
    Uint8 Keys();                 // after each event, and after the last

    enum State { FINE, CUT, DAMAGED };
    State state = FINE; // CUT: the bytes end within a pass
    Uint16 format = 0;
    std::string version;
    Uint64 fingerprint = 0;
    bool hasEnd = false; // the trailer is there: the recording was ended
    Outcome recorded;    // and what it holds

private:
    bool Bit();
    Uint64 Bits(int n);
    Uint32 Unsigned();
    const Uint8* data = nullptr;
    size_t size = 0, end = 0;  // bytes; end: where the trailer starts
    size_t pos = 0, limit = 0; // bits
    size_t passStart = 0, passEnd = 0, resume = 0;
    bool inPass = false, havePass = false, repeating = false;
    Uint32 repeatsLeft = 0;
    Uint8 keys = 0;
};
