// The checksum of the game's state, which a replay's outcome line ends
// with, and the fingerprint of the data that can change how a game goes,
// which a recording's header holds.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "shell/game.h"
#include "shell/session.h"
#include "shell/shell.h"

namespace {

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

void ListFiles(const std::string& dir, const std::string& rel, std::vector<std::string>& files)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDir = false, isFile = false;
#ifdef _DIRENT_HAVE_D_TYPE
        // The folder says what each entry is, where it can: a stat of each
        // is most of the fingerprint's time in a browser's file system.
        isDir = e->d_type == DT_DIR;
        isFile = e->d_type == DT_REG;
#endif
        struct stat st;
        if (!isDir && !isFile) {
            if (stat((dir + "/" + name).c_str(), &st) != 0)
                continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isDir)
            ListFiles(dir + "/" + name, rel + name + "/", files);
        else if (isFile)
            files.push_back(rel + name);
    }
    closedir(d);
}

Uint32 LE(const Uint8* p, int bytes)
{
    Uint32 v = 0;
    for (int i = 0; i < bytes; i++)
        v |= (Uint32)p[i] << (8 * i);
    return v;
}

// A frame's width and height from its bitmap's header; false for a file
// that is no bitmap.
bool FrameSize(FILE* fp, Uint32& w, Uint32& h)
{
    Uint8 head[26];
    if (fread(head, 1, sizeof head, fp) != sizeof head || head[0] != 'B' || head[1] != 'M')
        return false;
    const Uint32 info = LE(head + 14, 4);
    if (info == 12) { // the old header's 16-bit sizes
        w = LE(head + 18, 2);
        h = LE(head + 20, 2);
        return true;
    }
    if (info < 40)
        return false;
    w = LE(head + 18, 4);
    h = LE(head + 22, 4);
    if ((Sint32)h < 0) // rows top down: the same picture
        h = 0u - h;
    return true;
}

// A file's bytes in pieces of 64 KiB, then its size.
Uint64 HashBytes(Uint64 h, FILE* fp)
{
    std::vector<Uint8> chunk(1 << 16);
    Uint64 size = 0;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), fp)) > 0) {
        h = Hash64(h, chunk.data(), n);
        size += n;
    }
    return Hash64(h, &size, sizeof size); // a little-endian size: every platform's own order
}

// What 1.5.0 wrote down as the data's fingerprint (format 1) was a hash of
// nearly all of data/. The data it shipped with, by the fingerprint of
// today's kind that the same data has: a replay of 1.5.0 plays wherever
// the frame sets are still those.
struct Format1Data {
    Uint64 whole, sets;
};
const Format1Data kFormat1Data[] = {
    {0xf3527bcf27b60bb0ull, 0x93c8b1d15287df00ull}, // 1.5.0, the window's icon in the hash
    {0x749305ba9a8fedffull, 0x93c8b1d15287df00ull}, // 1.5.0 since, without the icon
};

} // namespace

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
    b.push_back(session.lastEvent.type);
    b.push_back(session.lastEvent.state);
    PutLE(b, session.lastEvent.sym, 4);
    return Hash64(0, b.b, b.n);
}

// Of the data only the frame sets take part in a game: their frame counts
// and timings (the info files) and the frames' sizes (the boxes that
// collide, the sprites that draw and so read the clock). The pictures'
// colours, the backgrounds, the font, the music and the sounds only show
// or sound, and a new picture or tune leaves every replay playable.
Uint64 DataFingerprint(const char* dir)
{
    std::vector<std::string> files;
    ListFiles(dir, "", files);
    std::sort(files.begin(), files.end());
    std::vector<std::string> sets; // "kalja/": the folders with an info file
    for (const std::string& f : files) {
        const size_t slash = f.rfind('/');
        if (slash != std::string::npos && f.compare(slash + 1, std::string::npos, "info") == 0)
            sets.push_back(f.substr(0, slash + 1));
    }
    Uint64 h = 0;
    for (const std::string& f : files) {
        const bool inSet = std::any_of(sets.begin(), sets.end(),
            [&](const std::string& s) { return f.compare(0, s.size(), s) == 0; });
        if (!inSet)
            continue;
        h = Hash64(h, f.c_str(), f.size() + 1);
        FILE* fp = fopen((std::string(dir) + "/" + f).c_str(), "rb");
        if (!fp) {
            h = Hash64(h, "", 0);
            continue;
        }
        Uint32 w = 0, hh = 0;
        const bool info = f.compare(f.rfind('/') + 1, std::string::npos, "info") == 0;
        if (!info && FrameSize(fp, w, hh)) {
            const Uint8 size[8] = {(Uint8)w, (Uint8)(w >> 8), (Uint8)(w >> 16), (Uint8)(w >> 24),
                (Uint8)hh, (Uint8)(hh >> 8), (Uint8)(hh >> 16), (Uint8)(hh >> 24)};
            h = Hash64(h, size, sizeof size);
        } else {
            rewind(fp);
            h = HashBytes(h, fp);
        }
        fclose(fp);
    }
    return h;
}

Uint64 KeptFingerprint()
{
    static bool made = false;
    static Uint64 kept = 0;
    if (!made) {
        kept = DataFingerprint();
        made = true;
    }
    return kept;
}

bool SameData(const ReplayReader& r)
{
    const Uint64 mine = DataFingerprint();
    if (r.format >= 2)
        return r.fingerprint == mine;
    for (const Format1Data& d : kFormat1Data)
        if (d.whole == r.fingerprint)
            return d.sets == mine;
    return false;
}
