// The game's ends, in one place: the four ends of the rules and a quit,
// a signal, and the ends of a replay (its game's end, the viewer's stop, a
// recording cut short or damaged). Each is written into the recording, or
// said by the replay in its outcome line, once.
#include <cstdlib>
#include <cstring>

#include "shell/game.h"
#include "shell/session.h"
#include "shell/shell.h"

namespace {

// The clock as "%.3f", from whole numbers: every platform prints it alike.
std::string Clock(float ms)
{
    const double x = (double)ms * 1000; // exact: a float has 24 bits
    long long m = (long long)(x < 0 ? x - 0.5 : x + 0.5);
    const char* sign = m < 0 ? "-" : "";
    if (m < 0)
        m = -m;
    char text[48];
    snprintf(text, sizeof text, "%s%lld.%03lld", sign, m / 1000, m % 1000);
    return text;
}

std::string Hex(Uint64 v)
{
    char text[17];
    for (int i = 15; i >= 0; i--, v >>= 4)
        text[i] = "0123456789abcdef"[v & 15];
    text[16] = 0;
    return text;
}

std::string Line(const char* how, const Outcome& o)
{
    return std::string("replay: ") + how + ", clock " + Clock(o.clock) + " ms, "
        + std::to_string(o.passes) + " passes, state " + Hex(o.state);
}

std::string How(const Outcome& o)
{
    std::string how = EndName(o.end);
    if (o.end == END_SIGNAL)
        how += " " + std::to_string(o.signal);
    return how;
}

void SayOutcome(const char* how, const Outcome& o)
{
    printf("%s\n", Line(how, o).c_str());
    fflush(stdout);
}

// A replay's end: what the outcome line says, and whether the recording
// ended so.
void ReplayEnded(const Outcome& o)
{
    SayOutcome(How(o).c_str(), o);
    const ReplayReader& reader = session.reader;
    if (!reader.hasEnd)
        return;
    const Outcome& r = reader.recorded;
    if (r.end != o.end || r.signal != o.signal || r.passes != o.passes
        || memcmp(&r.clock, &o.clock, sizeof o.clock) != 0 || r.state != o.state) {
        Complain("this replay went another way than its recorded game, which ended: "
            + OutcomeLine(r).substr(8));
        exit(65);
    }
}

bool Dummy()
{
    char name[32];
    return SDL_VideoDriverName(name, sizeof name) && !strcmp(name, "dummy");
}

// The picture that ends a round stays on the display a moment; a replay's
// last picture too, whatever the end, but on SDL's dummy display, where
// there is nothing to see.
bool HoldsEnd(int end)
{
    if (session.mode == Session::REPLAYING)
        return !Dummy();
    return end == END_STAMINA || end == END_HANGOVER;
}

// The game's end, once: into the recording, or said by the replay.
void Finish(const Outcome& o)
{
    if (session.finished)
        return;
    session.finished = true;
    const float lasted = session.roundStart >= 0 ? sdlgt - session.roundStart : 0;
    switch (session.mode) {
    case Session::LIVE: GameEnded(o, lasted, nullptr, false); break;
    case Session::RECORDING: {
        const bool inMemory = !session.out;
        EndRecording(o, true);
        GameEnded(o, lasted, inMemory ? &session.writer.out.bytes : nullptr, false);
        break;
    }
    case Session::REPLAYING:
        ReplayEnded(o);
        GameEnded(o, lasted, nullptr, true);
        break;
    }
}

// A signal ends the recording with its last whole pass.
void SignalEnd(int sig)
{
    session.finished = true;
    Outcome o = session.lastWhole;
    o.status = (Uint8)(128 + sig);
    o.signal = (Uint8)sig;
    EndRecording(o, false);
}

} // namespace

std::string OutcomeLine(const Outcome& o) { return Line(How(o).c_str(), o); }

Outcome Now(int end, int status)
{
    Outcome o;
    o.end = (Uint8)end;
    o.status = (Uint8)status;
    o.passes = session.passes;
    o.clock = sdlgt;
    o.state = StateChecksum();
    return o;
}

void Complain(const std::string& what)
{
    fflush(stdout);
    fprintf(stderr, "lumpeko: %s: %s\n", replayPath ? replayPath : recordPath, what.c_str());
    fflush(stderr);
}

void Broken()
{
    session.finished = true;
    if (session.reader.state == ReplayReader::DAMAGED) {
        Complain("damaged after " + std::to_string(session.passes) + " passes");
    } else {
        SayOutcome("cut short", Now(END_QUIT, 0));
        Complain("the recording stops after " + std::to_string(session.passes)
            + " passes, before its game ended: it was cut short");
    }
    exit(65);
}

void RecordingEnds()
{
    session.finished = true;
    const ReplayReader& reader = session.reader;
    if (!reader.hasEnd || reader.recorded.end != END_SIGNAL) {
        Complain("the recording ends after " + std::to_string(session.passes)
            + " passes, where this replay goes on");
        exit(65);
    }
    Outcome o = Now(END_SIGNAL, reader.recorded.status);
    o.signal = reader.recorded.signal;
    ReplayEnded(o);
    exit(reader.recorded.status);
}

void Stopped()
{
    session.finished = true;
    SayOutcome("stopped", Now(END_QUIT, 0));
    exit(0);
}

void HungUp(int sig)
{
    SignalEnd(sig);
    DieOfSignal(sig);
}

void GameOver(GameEnd end)
{
    Finish(Now(end, 1));
    if (HoldsEnd(end))
        HoldEndPicture(session.mode == Session::REPLAYING);
    exit(1);
}

int GameQuit()
{
    Finish(Now(END_QUIT, 0));
    if (HoldsEnd(END_QUIT))
        HoldEndPicture(true);
    return 0;
}

void RecordingStopped(int sig)
{
    if (session.mode != Session::RECORDING || session.finished || !session.passWritten)
        return;
    SignalEnd(sig);
}
