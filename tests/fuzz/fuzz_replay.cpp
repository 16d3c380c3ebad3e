// Any bytes as a recorded game: its header and trailer checked, then its
// passes read as the game takes them (a clock reading, the events with the
// keys after each, the keys after the last, then the sprites' readings),
// until the reader says it cannot go on. The reader must never read past
// the bytes, never loop for ever, never allocate by what the bytes say.
#include <cstdint>
#include <string>

#include "shell/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayReader r;
    std::string why;
    if (!r.Open(data, size, why))
        return 0;
    // Passes said again cost nothing to write and something to read: the
    // game bounds them, and so does this.
    RecordedEvent e;
    for (int pass = 0; pass < 20000; pass++) {
        if (r.NextPass() != ReplayReader::PASS)
            break;
        r.Tick();
        for (int events = 0; r.Event(e) && events < 1000; events++)
            r.Keys();
        r.Keys();
        for (int sprite = 0; sprite < 4; sprite++)
            r.Tick();
        if (r.state != ReplayReader::FINE)
            break;
    }
    return 0;
}
