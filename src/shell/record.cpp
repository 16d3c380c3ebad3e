// The game's one source of time and input, and so the one place of
// recorded games. Live it asks SDL, and with --record writes down what SDL
// said; with --replay it gives back what a recording holds, and the game
// plays the very same passes. The pass asks it for its keys, its events and
// its clock readings, the sprites for theirs; nothing else of the game
// reads the time or the input.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/game.h"
#include "shell/replay.h"
#include "shell/shell.h"

namespace {

enum Mode { LIVE, RECORDING, REPLAYING };
Mode mode = LIVE;

// A recording is written down as the game goes, so that a game killed
// outright leaves all but its last moments.
const Uint32 kFlushMs = 500;
// A replay no bigger than this could hold any real game many times over.
const size_t kLargestReplay = 64u << 20;
// Nor could a real game run more passes than this, however fast.
const Uint32 kMostPasses = 20000000;
// A replay at its pace waits no longer than this for a pass: a recording
// of a game stopped in a debugger plays on.
const Sint32 kLongestWait = 1000;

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
SDL_Event comfort; // the last event polled, for ComfortKey
bool comfortPending = false;
Outcome lastWhole; // how things stood after the last whole pass

// Replaying.
std::vector<Uint8> recording;
ReplayReader reader;
Uint8 keyState[SDLK_LAST]; // the keys the recording says are held
bool passOpen = false;     // the coming pass has begun in the recording
bool havePeek = false;     // and its first clock reading is read
Sint32 peek = 0;
bool paced = false;
Uint32 shift = 0; // SDL's ticks minus the recording's, at pace

Uint8 KeyBits(const Uint8* keys)
{
    return (keys[SDLK_UP] ? 1 : 0) | (keys[SDLK_DOWN] ? 2 : 0) | (keys[SDLK_RIGHT] ? 4 : 0)
        | (keys[SDLK_LEFT] ? 8 : 0);
}

void SetKeys(Uint8 bits)
{
    keyState[SDLK_UP] = bits & 1;
    keyState[SDLK_DOWN] = bits >> 1 & 1;
    keyState[SDLK_RIGHT] = bits >> 2 & 1;
    keyState[SDLK_LEFT] = bits >> 3 & 1;
}

RecordedEvent Recorded(const SDL_Event& e)
{
    RecordedEvent r;
    r.type = e.type;
    r.state = e.key.state;
    memcpy(&r.sym, &e.key.keysym.sym, sizeof r.sym);
    return r;
}

// --- The fingerprint of data/ and the checksum of the state ---

void ListFiles(const std::string& dir, const std::string& rel, std::vector<std::string>& files)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ListFiles(dir + "/" + name, rel + name + "/", files);
        else if (S_ISREG(st.st_mode))
            files.push_back(rel + name);
    }
    closedir(d);
}

// The state's bytes, as the same little-endian numbers on every platform;
// on the stack, as a recording takes them at every pass.
struct StateBytes {
    Uint8 b[512];
    size_t n = 0;
    void push_back(Uint8 v)
    {
        if (n < sizeof b)
            b[n++] = v;
    }
};

void PutLE(StateBytes& b, Uint64 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        b.push_back((Uint8)(v >> (8 * i)));
}

void PutFloat(StateBytes& b, float f)
{
    Uint32 u;
    memcpy(&u, &f, sizeof u);
    PutLE(b, u, 4);
}

void PutSprite(StateBytes& b, const CSprite& s)
{
    const CSprite::State st = s.state();
    PutLE(b, (Uint32)st.frame, 4);
    PutFloat(b, st.x);
    PutFloat(b, st.y);
    PutFloat(b, st.oldX);
    PutFloat(b, st.oldY);
    PutLE(b, (Uint32)st.animating, 4);
    PutLE(b, (Uint32)st.drawn, 4);
    PutFloat(b, st.speed);
    PutLE(b, (Uint32)st.lastupdate, 4);
}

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

// --- Ends ---

Outcome Now(int end, int status)
{
    Outcome o;
    o.end = (Uint8)end;
    o.status = (Uint8)status;
    o.passes = passes;
    o.clock = sdlgt;
    o.state = StateChecksum();
    return o;
}

std::string OutcomeLine(const char* how, const Outcome& o)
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

void Complain(const std::string& what)
{
    fflush(stdout);
    fprintf(stderr, "lumpeko: %s: %s\n", replayPath ? replayPath : recordPath, what.c_str());
    fflush(stderr);
}

// The bytes of the recording so far go to the file: padded to a whole
// byte between two passes, or all of them once it has ended.
void Flush(bool pad = true)
{
    const size_t n = pad ? writer.Pad() : writer.out.bytes.size();
    if (out && n) {
        if (fwrite(writer.out.bytes.data(), 1, n, out) != n || fflush(out) != 0) {
            Complain(std::string("cannot write: ") + strerror(errno));
            fclose(out);
            out = nullptr;
            mode = LIVE;
            return;
        }
        writer.Taken(n);
    }
}

// The end goes into the recording, which is then whole. A game ended
// within a pass (by its rules) keeps that pass as far as it went; one
// stopped by a signal ends with its last whole pass.
void EndRecording(const Outcome& o, bool partPass)
{
    if (!partPass)
        writer.DropPass();
    writer.End(o);
    if (out) {
        Flush(false);
        if (out)
            fclose(out);
        out = nullptr;
    } else {
        writer.Fingerprint(DataFingerprint());
    }
}

void SayOutcome(const char* how, const Outcome& o)
{
    printf("%s\n", OutcomeLine(how, o).c_str());
    fflush(stdout);
}

// The replay could not go on: the recording ends, or is damaged, here.
[[noreturn]] void Broken()
{
    finished = true;
    if (reader.state == ReplayReader::DAMAGED) {
        Complain("damaged after " + std::to_string(passes) + " passes");
    } else {
        SayOutcome("cut short", Now(END_QUIT, 0));
        Complain("the recording stops after " + std::to_string(passes)
            + " passes, before its game ended: it was cut short");
    }
    exit(65);
}

void Check()
{
    if (reader.state != ReplayReader::FINE)
        Broken();
}

// A replay's end: what the outcome line says, and whether the recording
// ended so.
void ReplayEnded(const Outcome& o)
{
    SayOutcome(How(o).c_str(), o);
    if (!reader.hasEnd)
        return;
    const Outcome& r = reader.recorded;
    if (r.end != o.end || r.signal != o.signal || r.passes != o.passes
        || memcmp(&r.clock, &o.clock, sizeof o.clock) != 0 || r.state != o.state) {
        Complain("this replay went another way than its recorded game, which ended: "
            + OutcomeLine(How(r).c_str(), r).substr(8));
        exit(65);
    }
}

// The recording ends between two passes: its game was stopped by a signal.
[[noreturn]] void RecordingEnds()
{
    finished = true;
    if (!reader.hasEnd || reader.recorded.end != END_SIGNAL) {
        Complain("the recording ends after " + std::to_string(passes)
            + " passes, where this replay goes on");
        exit(65);
    }
    Outcome o = Now(END_SIGNAL, reader.recorded.status);
    o.signal = reader.recorded.signal;
    ReplayEnded(o);
    exit(reader.recorded.status);
}

// The viewer's Escape or a closed window ends a replay at once.
[[noreturn]] void Stopped()
{
    finished = true;
    SayOutcome("stopped", Now(END_QUIT, 0));
    exit(0);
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
    if (passOpen)
        return;
    ViewerEvents();
    switch (reader.NextPass()) {
    case ReplayReader::PASS:
        passOpen = true;
        havePeek = false;
        if (++passes > kMostPasses) {
            Complain("damaged: more passes than any game has");
            exit(65);
        }
        return;
    case ReplayReader::END: RecordingEnds();
    case ReplayReader::OUT: Broken();
    }
}

// What a recording holds at each pass's end, so that a signal can end it
// there; and every kFlushMs it goes to the file.
void ClosePass()
{
    if (!passWritten)
        return;
    writer.EndPass();
    if (!out)
        return; // the page's: no file to end on a signal
    lastWhole = Now(END_SIGNAL, 0);
    if (lastTick - lastFlush >= kFlushMs) {
        Flush();
        lastFlush = lastTick;
    }
    if (int sig = HangUpSignal()) {
        finished = true;
        Outcome o = lastWhole;
        o.status = (Uint8)(128 + sig);
        o.signal = (Uint8)sig;
        EndRecording(o, false);
        DieOfSignal(sig);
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
    if (mode == REPLAYING)
        return !Dummy();
    return end == END_STAMINA || end == END_HANGOVER;
}

// The game's end, once: into the recording, or said by the replay.
void Finish(const Outcome& o)
{
    if (finished)
        return;
    finished = true;
    const float lasted = roundStart >= 0 ? sdlgt - roundStart : 0;
    switch (mode) {
    case LIVE: GameEnded(o, lasted, nullptr, false); break;
    case RECORDING: {
        const bool inMemory = !out;
        EndRecording(o, true);
        GameEnded(o, lasted, inMemory ? &writer.out.bytes : nullptr, false);
        break;
    }
    case REPLAYING:
        ReplayEnded(o);
        GameEnded(o, lasted, nullptr, true);
        break;
    }
}

// A recording that an exit the game did not plan (a video mode lost)
// leaves is still read up to there.
void AtExit()
{
    if (mode == RECORDING && out && !finished)
        Flush();
}

} // namespace

// --- The door ---

Uint32 Ticks()
{
    switch (mode) {
    case LIVE: return SDL_GetTicks();
    case RECORDING: {
        const Uint32 t = SDL_GetTicks();
        writer.Tick((Sint32)(t - lastTick));
        lastTick = t;
        return t;
    }
    case REPLAYING:
        if (!havePeek) {
            peek = reader.Tick();
            Check();
        }
        havePeek = false;
        lastTick += (Uint32)peek;
        return lastTick;
    }
    return 0;
}

const Uint8* PassKeys()
{
    if (leveli != 0 && roundStart < 0)
        roundStart = sdlgt;
    switch (mode) {
    case LIVE: break;
    case RECORDING:
        ClosePass();
        passWritten = true;
        break;
    case REPLAYING:
        OpenPass();
        passOpen = false;
        return keyState;
    }
    passes++;
    return SDL_GetKeyState(NULL);
}

bool NextEvent(SDL_Event& event)
{
    if (mode == REPLAYING) {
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
        lastEvent = e;
        return true;
    }
    // The keys of the window and the sound act once the rules have seen
    // their event.
    if (comfortPending) {
        comfortPending = false;
        ComfortKey(comfort);
    }
    const bool got = PollEvent(&event);
    // SDL moves its key state as it takes events in: these are the keys
    // the rules read next.
    const Uint8 keys = mode == RECORDING ? KeyBits(SDL_GetKeyState(NULL)) : 0;
    if (!got) {
        if (mode == RECORDING)
            writer.DrainEnd(keys);
        return false;
    }
    comfort = event;
    comfortPending = true;
    lastEvent = Recorded(event);
    if (mode == RECORDING)
        writer.Event(lastEvent, keys);
    return true;
}

Uint32 ReplayWait()
{
    if (mode != REPLAYING)
        return 0;
    OpenPass();
    if (replayFast)
        return 0;
    if (!havePeek) {
        peek = reader.Tick();
        Check();
        havePeek = true;
    }
    // The pace is SDL's own clock: it never reaches the game.
    const Uint32 due = lastTick + (Uint32)peek;
    const Uint32 now = SDL_GetTicks();
    if (!paced) {
        paced = true;
        shift = now - due;
        return 0;
    }
    Sint32 wait = (Sint32)(due + shift - now);
    if (wait > kLongestWait) {
        shift -= (Uint32)(wait - kLongestWait);
        wait = kLongestWait;
    }
    ViewerEvents();
    return wait > 0 ? (Uint32)wait : 0;
}

Uint64 StateChecksum()
{
    StateBytes b;
    for (const Level* l : {&level1, &level2, &level3, &level4}) {
        PutLE(b, (Uint32)l->aika, 4);
        PutLE(b, (Uint32)l->lampotila, 4);
    }
    PutLE(b, (Uint32)leveli, 4);
    PutLE(b, (Uint32)moodi, 4);
    PutLE(b, (Uint32)moodi2, 4);
    for (float f : {kuumuus, krapula, stamina, voima, heittox, heittoy, valiaika, valiaika2,
             valiaika3, dt, sdlgt})
        PutFloat(b, f);
    b.push_back(heitto);
    b.push_back(jaa);
    b.push_back(vvoima);
    PutLE(b, (Uint32)vstamina, 4);
    PutLE(b, (Uint32)vkrapula, 4);
    PutLE(b, (Uint32)td, 4);
    PutLE(b, (Uint32)td2, 4);
    for (const char* c = str; c < str + sizeof str && *c; c++)
        b.push_back((Uint8)*c);
    b.push_back(0);
    for (const CSprite* s :
        {&ukko2, &kalja, &piiska, &kiuas, &ukko, &tyhja, &vesi, &krapula2, &stamina2})
        PutSprite(b, *s);
    b.push_back(lastEvent.type);
    b.push_back(lastEvent.state);
    PutLE(b, lastEvent.sym, 4);
    return Hash64(0, b.b, b.n);
}

Uint64 DataFingerprint()
{
    std::vector<std::string> files;
    ListFiles("data", "", files);
    std::sort(files.begin(), files.end());
    Uint64 h = 0;
    std::vector<Uint8> chunk(1 << 16);
    for (const std::string& f : files) {
        // Neither takes part in a game, and the page leaves both out of its
        // download: the font's licence (packagers may move it too) and the
        // window's icon, for a window that a page does not have.
        if (f == "font1/LICENSE" || f == "icon.bmp")
            continue;
        h = Hash64(h, f.c_str(), f.size() + 1);
        FILE* fp = fopen(("data/" + f).c_str(), "rb");
        Uint64 size = 0;
        if (fp) {
            size_t n;
            while ((n = fread(chunk.data(), 1, chunk.size(), fp)) > 0) {
                h = Hash64(h, chunk.data(), n);
                size += n;
            }
            fclose(fp);
        }
        h = Hash64(h, &size, sizeof size); // a little-endian size: every platform's own order
    }
    return h;
}

int OpenReplayFiles()
{
    // Each game starts the door afresh (the tests start many).
    if (out)
        fclose(out);
    mode = LIVE;
    passes = lastTick = 0;
    lastEvent = RecordedEvent();
    finished = false;
    roundStart = -1;
    out = nullptr;
    writer = ReplayWriter();
    passWritten = false;
    lastFlush = 0;
    comfortPending = false;
    lastWhole = Outcome();
    recording.clear();
    reader = ReplayReader();
    memset(keyState, 0, sizeof keyState);
    passOpen = havePeek = paced = false;
    if (recordPath) {
        out = fopen(recordPath, "wb");
        if (!out) {
            fprintf(stderr, "lumpeko: cannot write %s: %s\n", recordPath, strerror(errno));
            return 73;
        }
        mode = RECORDING;
    } else if (replayPath) {
        struct stat st;
        if (stat(replayPath, &st) == 0 && S_ISDIR(st.st_mode)) {
            Complain("a directory, not a Lumpeko replay");
            return 65;
        }
        FILE* f = fopen(replayPath, "rb");
        if (!f) {
            Complain(strerror(errno));
            return 65;
        }
        Uint8 buf[1 << 16];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
            if (recording.size() + n > kLargestReplay) {
                fclose(f);
                Complain("too large to be a Lumpeko replay");
                return 65;
            }
            recording.insert(recording.end(), buf, buf + n);
        }
        const bool failed = ferror(f);
        const int error = errno;
        fclose(f);
        if (failed) {
            Complain(strerror(error));
            return 65;
        }
        std::string why;
        if (!reader.Open(recording.data(), recording.size(), why)) {
            Complain(why);
            return 65;
        }
        mode = REPLAYING;
    } else if (RecordsEveryGame()) {
        mode = RECORDING;
    }
    return -1;
}

int BeginReplays()
{
    SpriteTicks = Ticks;
    static bool once = false;
    if (!once)
        atexit(AtExit);
    once = true;
    if (mode == RECORDING) {
        // Kept in memory, the fingerprint waits for the end: the page's
        // game starts sooner.
        writer.Header(LUMPEKO_VERSION, out ? DataFingerprint() : 0);
        if (out) {
            CatchHangUp();
            Flush();
        }
    } else if (mode == REPLAYING && reader.fingerprint != DataFingerprint()) {
        Complain("recorded with other data than this game's (by Lumpeko " + reader.version + ")");
        return 65;
    }
    return -1;
}

void GameOver(GameEnd end)
{
    Finish(Now(end, 1));
    if (HoldsEnd(end))
        HoldEndPicture(mode == REPLAYING);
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
    if (mode != RECORDING || finished || !passWritten)
        return;
    finished = true;
    Outcome o = lastWhole;
    o.status = (Uint8)(128 + sig);
    o.signal = (Uint8)sig;
    EndRecording(o, false);
}
