// The recording's file: made by --record and written as the game goes,
// or read whole for --replay and its header checked against this game.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/game.h"
#include "shell/session.h"
#include "shell/shell.h"

namespace {

// A recording is written down as the game goes, so that a game killed
// outright leaves all but its last moments.
const Uint32 kFlushMs = 500;

// The bytes of the recording so far go to the file: padded to a whole
// byte between two passes, or all of them once it has ended.
void Flush(bool pad = true)
{
    ReplayWriter& writer = session.writer;
    const size_t n = pad ? writer.Pad() : writer.out.bytes.size();
    if (session.out && n) {
        if (fwrite(writer.out.bytes.data(), 1, n, session.out) != n || fflush(session.out) != 0) {
            Complain(std::string("cannot write: ") + strerror(errno));
            fclose(session.out);
            session.out = nullptr;
            session.mode = Session::LIVE;
            return;
        }
        writer.Taken(n);
    }
}

// A recording that an exit the game did not plan (a video mode lost)
// leaves is still read up to there.
void AtExit()
{
    if (session.mode == Session::RECORDING && session.out && !session.finished)
        Flush();
}

// The whole file, as long as it is no larger than a replay can be.
int ReadReplay()
{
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
    std::vector<Uint8>& recording = session.recording;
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
    if (!session.reader.Open(recording.data(), recording.size(), why)) {
        Complain(why);
        return 65;
    }
    session.mode = Session::REPLAYING;
    return -1;
}

} // namespace

void PassWritten()
{
    session.lastWhole = Now(END_SIGNAL, 0);
    if (session.lastTick - session.lastFlush >= kFlushMs) {
        Flush();
        session.lastFlush = session.lastTick;
    }
}

void EndRecording(const Outcome& o, bool partPass)
{
    if (!partPass)
        session.writer.DropPass();
    session.writer.End(o);
    if (session.out) {
        Flush(false);
        if (session.out)
            fclose(session.out);
        session.out = nullptr;
    } else {
        session.writer.Fingerprint(KeptFingerprint());
    }
}

int OpenReplayFiles()
{
    // Each game starts afresh (the tests start many).
    if (session.out)
        fclose(session.out);
    session = Session();
    if (recordPath) {
        session.out = fopen(recordPath, "wb");
        if (!session.out) {
            fprintf(stderr, "lumpeko: cannot write %s: %s\n", recordPath, strerror(errno));
            return 73;
        }
        session.mode = Session::RECORDING;
    } else if (replayPath) {
        return ReadReplay();
    } else if (RecordsEveryGame()) {
        session.mode = Session::RECORDING;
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
    if (session.mode == Session::RECORDING) {
        // Kept in memory, the fingerprint waits for the end: the page's
        // game starts sooner.
        session.writer.Header(LUMPEKO_VERSION, session.out ? DataFingerprint() : 0);
        if (session.out) {
            CatchHangUp();
            Flush();
        }
    } else if (session.mode == Session::REPLAYING && !SameData(session.reader)) {
        Complain("recorded with other data than this game's (by Lumpeko " + session.reader.version
            + ")");
        return 65;
    }
    return -1;
}
