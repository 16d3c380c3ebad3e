// The file of a recorded game (docs/replays.md): a header, the passes as a
// stream of bits, and a trailer. The writer and the reader know the codes
// of the stream, not the game: the door (door.cpp) says what each value
// is, in the order the game takes them, so the stream needs no tags.
#include <cstring>

#include "shell/replay.h"

namespace {

const Uint8 kMagic[8] = {0x89, 'L', 'P', 'K', '\r', '\n', 0x1a, '\n'};
const Uint8 kEndMagic[4] = {'E', 'N', 'D', 0x1a};
const size_t kTrailerSize = 32;
// A run of passes alike is one code; more than this in one is no recording.
const Uint32 kMostRepeats = 1u << 24;

void PutLE(Uint8* p, Uint64 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        p[i] = (Uint8)(v >> (8 * i));
}

Uint64 GetLE(const Uint8* p, int bytes)
{
    Uint64 v = 0;
    for (int i = 0; i < bytes; i++)
        v |= (Uint64)p[i] << (8 * i);
    return v;
}

Uint32 FloatBits(float f)
{
    Uint32 u;
    memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(Uint32 u)
{
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

// A clock reading's step from the last one: mostly 0 or 1 ms, now and then
// more; backwards only if the system's clock went back.
Uint32 FromDelta(Sint32 d) { return d >= 0 ? (Uint32)d : 0x80000000u | (Uint32)(-(d + 1)); }

Sint32 ToDelta(Uint32 u)
{
    if (!(u & 0x80000000u))
        return (Sint32)u;
    return -(Sint32)(u & 0x7fffffffu) - 1;
}

} // namespace

const char* EndName(int end)
{
    switch (end) {
    case END_QUIT: return "quit";
    case END_TIME: return "time";
    case END_HEAT: return "heat";
    case END_STAMINA: return "stamina";
    case END_HANGOVER: return "hangover";
    case END_SIGNAL: return "signal";
    }
    return "unknown";
}

// 8 bytes at a time, read little-endian, so that every platform gets the
// same value; a multiply and a shift mix each word in.
Uint64 Hash64(Uint64 h, const void* bytes, size_t n)
{
    const Uint64 k = 0x9e3779b97f4a7c15ull;
    const Uint8* p = (const Uint8*)bytes;
    for (; n >= 8; n -= 8, p += 8) {
        h = (h ^ GetLE(p, 8)) * k;
        h ^= h >> 29;
    }
    Uint64 last = GetLE(p, (int)n) | (Uint64)n << 56;
    h = (h ^ last) * k;
    h ^= h >> 32;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 29;
    return h;
}

// --- Bits ---

bool BitBuffer::operator==(const BitBuffer& o) const { return bits == o.bits && bytes == o.bytes; }

void BitBuffer::Put(Uint64 value, int n)
{
    for (int i = n - 1; i >= 0; i--) {
        if (bits % 8 == 0)
            bytes.push_back(0);
        if (value >> i & 1)
            bytes.back() |= (Uint8)(0x80 >> (bits % 8));
        bits++;
    }
}

// Exp-Golomb: as many zeros as v + 1 has bits after its first, then v + 1.
// 0 is one bit, 1 and 2 three, 3 to 6 five.
void BitBuffer::Unsigned(Uint32 v)
{
    Uint64 w = (Uint64)v + 1;
    int n = 0;
    while (w >> (n + 1))
        n++;
    Put(0, n);
    Put(w, n + 1);
}

void BitBuffer::Append(const BitBuffer& o)
{
    for (size_t i = 0; i < o.bits; i++)
        Put(o.bytes[i / 8] >> (7 - i % 8) & 1, 1);
}

void BitBuffer::Clear()
{
    bytes.clear();
    bits = 0;
}

// --- The writer ---

void ReplayWriter::Header(const char* version, Uint64 fingerprint)
{
    Uint8 h[8 + 2 + 1 + 31 + 8];
    size_t n = 0;
    memcpy(h, kMagic, 8);
    n = 8;
    PutLE(h + n, kReplayFormat, 2);
    n += 2;
    size_t len = strlen(version);
    if (len > 31)
        len = 31;
    h[n++] = (Uint8)len;
    memcpy(h + n, version, len);
    n += len;
    PutLE(h + n, fingerprint, 8);
    n += 8;
    out.bytes.insert(out.bytes.end(), h, h + n);
    out.bits += 8 * n;
    headerSize = n;
}

void ReplayWriter::Tick(Sint32 delta) { pass.Unsigned(FromDelta(delta)); }

// The keys as a bit that says they are as before, or that bit and the four.
void ReplayWriter::Keys(Uint8 keys)
{
    if (keys == lastKeys) {
        pass.Put(0, 1);
    } else {
        pass.Put(1, 1);
        pass.Put(keys, 4);
        lastKeys = keys;
    }
}

void ReplayWriter::Event(const RecordedEvent& e, Uint8 keys)
{
    pass.Put(1, 1);
    pass.Unsigned(e.type);
    pass.Unsigned(e.state);
    pass.Unsigned(e.sym);
    Keys(keys);
}

void ReplayWriter::DrainEnd(Uint8 keys)
{
    pass.Put(0, 1);
    Keys(keys);
}

// The codes where a pass may start: 1 a pass, 01 and a count: that many
// passes again like the last one written out, 001 padding to a whole
// byte, 000 the end.
void ReplayWriter::EndPass()
{
    if (havePrevious && pass == previous && repeats < kMostRepeats) {
        repeats++;
    } else {
        PutRepeats();
        out.Put(1, 1);
        out.Append(pass);
        std::swap(previous, pass);
        havePrevious = true;
    }
    pass.Clear();
}

void ReplayWriter::PutRepeats()
{
    if (repeats == 0)
        return;
    out.Put(1, 2);
    out.Unsigned(repeats - 1);
    repeats = 0;
}

size_t ReplayWriter::Pad()
{
    PutRepeats();
    out.Put(1, 3);
    if (out.bits % 8)
        out.Put(0, 8 - out.bits % 8);
    return out.bytes.size();
}

void ReplayWriter::End(const Outcome& o)
{
    PutRepeats();
    // A game that ends within a pass (the rules end it there) leaves that
    // pass's first half: a replay takes it as far, and ends there too.
    if (pass.bits) {
        out.Put(1, 1);
        out.Append(pass);
        pass.Clear();
    }
    out.Put(0, 3);
    if (out.bits % 8)
        out.Put(0, 8 - out.bits % 8);
    size_t body = written + out.bytes.size() - headerSize;
    Uint8 t[kTrailerSize] = {};
    t[0] = o.end;
    t[1] = o.status;
    t[2] = o.signal;
    PutLE(t + 4, o.passes, 4);
    PutLE(t + 8, FloatBits(o.clock), 4);
    PutLE(t + 12, o.state, 8);
    PutLE(t + 20, body, 8);
    memcpy(t + 28, kEndMagic, 4);
    out.bytes.insert(out.bytes.end(), t, t + kTrailerSize);
    out.bits = 8 * out.bytes.size();
}

void ReplayWriter::Fingerprint(Uint64 fingerprint)
{
    if (written == 0 && headerSize >= 8)
        PutLE(out.bytes.data() + headerSize - 8, fingerprint, 8);
}

void ReplayWriter::DropPass() { pass.Clear(); }

void ReplayWriter::Taken(size_t n)
{
    out.bytes.erase(out.bytes.begin(), out.bytes.begin() + n);
    out.bits -= 8 * n;
    written += n;
}

// --- The reader ---

bool ReplayReader::Open(const Uint8* bytes, size_t n, std::string& why)
{
    data = bytes;
    size = n;
    if (n == 0) {
        why = "empty, not a Lumpeko replay";
        return false;
    }
    if (n < 8 || memcmp(bytes, kMagic, 8) != 0) {
        why = "not a Lumpeko replay";
        return false;
    }
    if (n < 11) {
        why = "cut short within its header";
        return false;
    }
    format = (Uint16)GetLE(bytes + 8, 2);
    if (format > kReplayFormat) {
        why = "a replay of format " + std::to_string(format) + ", newer than this game reads ("
            + std::to_string(kReplayFormat) + "): watch it with a newer Lumpeko";
        return false;
    }
    if (format == 0) {
        why = "damaged: its format is 0";
        return false;
    }
    size_t len = bytes[10];
    if (len > 31) {
        why = "damaged: a version of " + std::to_string(len) + " bytes";
        return false;
    }
    if (n < 11 + len + 8) {
        why = "cut short within its header";
        return false;
    }
    version.assign((const char*)bytes + 11, len);
    for (char c : version) {
        if (c < 0x20 || c > 0x7e) {
            why = "damaged: its version is not text";
            return false;
        }
    }
    fingerprint = GetLE(bytes + 11 + len, 8);
    size_t start = 11 + len + 8;

    // The trailer, when the recording ended as it should.
    end = n;
    hasEnd = false;
    if (n >= start + kTrailerSize) {
        const Uint8* t = bytes + n - kTrailerSize;
        if (!memcmp(t + 28, kEndMagic, 4) && GetLE(t + 20, 8) == n - kTrailerSize - start) {
            if (t[0] > END_SIGNAL) {
                why = "damaged: an end of code " + std::to_string(t[0]);
                return false;
            }
            recorded.end = t[0];
            recorded.status = t[1];
            recorded.signal = t[2];
            recorded.passes = (Uint32)GetLE(t + 4, 4);
            recorded.clock = BitsFloat((Uint32)GetLE(t + 8, 4));
            recorded.state = GetLE(t + 12, 8);
            hasEnd = true;
            end = n - kTrailerSize;
        }
    }
    pos = 8 * start;
    limit = 8 * end;
    return true;
}

bool ReplayReader::Bit()
{
    if (state != FINE)
        return false;
    if (pos >= limit) {
        // Past a pass said again: that pass took another way this time.
        state = repeating ? DAMAGED : CUT;
        return false;
    }
    bool b = data[pos / 8] >> (7 - pos % 8) & 1;
    pos++;
    return b;
}

Uint64 ReplayReader::Bits(int n)
{
    Uint64 v = 0;
    for (int i = 0; i < n; i++)
        v = v << 1 | Bit();
    return v;
}

Uint32 ReplayReader::Unsigned()
{
    int zeros = 0;
    while (state == FINE && !Bit()) {
        if (++zeros > 32) {
            state = DAMAGED;
            return 0;
        }
    }
    Uint64 w = (Uint64)1 << zeros | Bits(zeros);
    if (state != FINE || w - 1 > 0xffffffffull) {
        if (state == FINE)
            state = DAMAGED;
        return 0;
    }
    return (Uint32)(w - 1);
}

ReplayReader::Next ReplayReader::NextPass()
{
    if (state != FINE)
        return OUT;
    if (repeating) {
        if (pos != passEnd) {
            state = DAMAGED;
            return OUT;
        }
        if (--repeatsLeft > 0) {
            pos = passStart;
            return PASS;
        }
        repeating = false;
        pos = resume;
        limit = 8 * end;
    } else if (inPass) {
        passEnd = pos;
    }
    inPass = false;
    for (;;) {
        if (pos >= limit)
            return OUT; // a recording cut short ends between two passes
        if (Bit()) {
            passStart = pos;
            inPass = havePass = true;
            return PASS;
        }
        if (Bit()) {
            Uint32 n = Unsigned();
            if (state != FINE)
                return OUT;
            if (!havePass || n >= kMostRepeats) {
                state = DAMAGED;
                return OUT;
            }
            repeating = true;
            repeatsLeft = n + 1;
            resume = pos;
            pos = passStart;
            limit = passEnd;
            return PASS;
        }
        if (Bit()) {
            pos = (pos + 7) / 8 * 8;
            continue;
        }
        if (state != FINE)
            return OUT;
        return END;
    }
}

Sint32 ReplayReader::Tick() { return ToDelta(Unsigned()); }

Uint8 ReplayReader::Keys()
{
    if (Bit())
        keys = (Uint8)Bits(4);
    return keys;
}

bool ReplayReader::Event(RecordedEvent& e)
{
    if (!Bit())
        return false;
    Uint32 type = Unsigned();
    Uint32 st = Unsigned();
    e.sym = Unsigned();
    if (type > 255 || st > 255) {
        if (state == FINE)
            state = DAMAGED;
        return false;
    }
    e.type = (Uint8)type;
    e.state = (Uint8)st;
    return state == FINE;
}
