// The game's one source of time and input. Live it asks SDL, and with
// --record writes down what SDL said; with --replay it gives back what a
// recording holds, and the game plays the very same passes. The pass asks
// it for its keys, its events and its clock readings, the sprites for
// theirs; nothing else of the game reads the time or the input.
#include <cstring>

#include "shell/game.h"
#include "shell/session.h"
#include "shell/shell.h"

namespace {

// Nor could a real game run more passes than this, however fast.
const Uint32 kMostPasses = 20000000;
// A replay at its pace waits no longer than this for a pass: a recording
// of a game stopped in a debugger plays on.
const Sint32 kLongestWait = 1000;

Uint8 KeyBits(const Uint8* keys)
{
    return (keys[SDLK_UP] ? 1 : 0) | (keys[SDLK_DOWN] ? 2 : 0) | (keys[SDLK_RIGHT] ? 4 : 0)
        | (keys[SDLK_LEFT] ? 8 : 0);
}

void SetKeys(Uint8 bits)
{
    session.keyState[SDLK_UP] = bits & 1;
    session.keyState[SDLK_DOWN] = bits >> 1 & 1;
    session.keyState[SDLK_RIGHT] = bits >> 2 & 1;
    session.keyState[SDLK_LEFT] = bits >> 3 & 1;
}

RecordedEvent Recorded(const SDL_Event& e)
{
    RecordedEvent r;
    r.type = e.type;
    r.state = e.key.state;
    memcpy(&r.sym, &e.key.keysym.sym, sizeof r.sym);
    return r;
}

void Check()
{
    if (session.reader.state != ReplayReader::FINE)
        Broken();
}

// During a replay the player's own events only quit, and work the window
// and the sound.
void ViewerEvents()
{
    SDL_Event e;
    bool stop = false;
    while (PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            stop = true;
        ComfortKey(e);
    }
    if (stop)
        Stopped();
}

void OpenPass()
{
    if (session.passOpen)
        return;
    ViewerEvents();
    switch (session.reader.NextPass()) {
    case ReplayReader::PASS:
        session.passOpen = true;
        session.havePeek = false;
        if (++session.passes > kMostPasses) {
            Complain("damaged: more passes than any game has");
            exit(65);
        }
        return;
    case ReplayReader::END: RecordingEnds();
    case ReplayReader::OUT: Broken();
    }
}

// The pass written so far is whole; a hang-up ends the recording there.
void ClosePass()
{
    if (!session.passWritten)
        return;
    session.writer.EndPass();
    if (!session.out)
        return; // the page's: no file to end on a signal
    PassWritten();
    if (int sig = HangUpSignal())
        HungUp(sig);
}

} // namespace

Session session;

Uint32 Ticks()
{
    switch (session.mode) {
    case Session::LIVE: return SDL_GetTicks();
    case Session::RECORDING: {
        const Uint32 t = SDL_GetTicks();
        session.writer.Tick((Sint32)(t - session.lastTick));
        session.lastTick = t;
        return t;
    }
    case Session::REPLAYING:
        if (!session.havePeek) {
            session.peek = session.reader.Tick();
            Check();
        }
        session.havePeek = false;
        session.lastTick += (Uint32)session.peek;
        return session.lastTick;
    }
    return 0;
}

const Uint8* PassKeys()
{
    if (leveli != 0 && session.roundStart < 0)
        session.roundStart = sdlgt;
    switch (session.mode) {
    case Session::LIVE: break;
    case Session::RECORDING:
        ClosePass();
        session.passWritten = true;
        break;
    case Session::REPLAYING:
        OpenPass();
        session.passOpen = false;
        return session.keyState;
    }
    session.passes++;
    return SDL_GetKeyState(NULL);
}

bool NextEvent(SDL_Event& event)
{
    if (session.mode == Session::REPLAYING) {
        ReplayReader& reader = session.reader;
        RecordedEvent e;
        const bool got = reader.Event(e);
        const Uint8 keys = reader.Keys();
        Check();
        // A key event's key is a key: the rules compare it as one.
        if (got && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.sym >= SDLK_LAST) {
            reader.state = ReplayReader::DAMAGED;
            Broken();
        }
        SetKeys(keys);
        if (!got)
            return false;
        // The rest of the event is what the rules never read.
        memset(&event, 0, sizeof event);
        event.type = e.type;
        event.key.state = e.state;
        memcpy(&event.key.keysym.sym, &e.sym, sizeof e.sym);
        session.lastEvent = e;
        return true;
    }
    // The keys of the window and the sound act once the rules have seen
    // their event.
    if (session.comfortPending) {
        session.comfortPending = false;
        ComfortKey(session.comfort);
    }
    const bool recording = session.mode == Session::RECORDING;
    const bool got = PollEvent(&event);
    // SDL moves its key state as it takes events in: these are the keys
    // the rules read next.
    const Uint8 keys = recording ? KeyBits(SDL_GetKeyState(NULL)) : 0;
    if (!got) {
        if (recording)
            session.writer.DrainEnd(keys);
        return false;
    }
    session.comfort = event;
    session.comfortPending = true;
    session.lastEvent = Recorded(event);
    if (recording)
        session.writer.Event(session.lastEvent, keys);
    return true;
}

Uint32 ReplayWait()
{
    if (session.mode != Session::REPLAYING)
        return 0;
    OpenPass();
    if (replayFast)
        return 0;
    if (!session.havePeek) {
        session.peek = session.reader.Tick();
        Check();
        session.havePeek = true;
    }
    // The pace is SDL's own clock: it never reaches the game.
    const Uint32 due = session.lastTick + (Uint32)session.peek;
    const Uint32 now = SDL_GetTicks();
    if (!session.paced) {
        session.paced = true;
        session.shift = now - due;
        return 0;
    }
    Sint32 wait = (Sint32)(due + session.shift - now);
    if (wait > kLongestWait) {
        session.shift -= (Uint32)(wait - kLongestWait);
        wait = kLongestWait;
    }
    ViewerEvents();
    return wait > 0 ? (Uint32)wait : 0;
}
