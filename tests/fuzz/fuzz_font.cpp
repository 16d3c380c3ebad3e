// Any bytes as a font directory, then text drawn and measured with it.
// Layout of an input: byte 0 is the length of "font.ini" (0xFF: no such
// file), bytes 1-2 that of "font.dat", high byte first (0xFFFF: no such
// file); then the bytes of the two files, and all the rest is "font.raw".
#include <SDL.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "font/font.h"
#include "fuzzenv.h"

namespace {

char gAllCodes[256]; // every code but the terminator

// Writes one file of the input, or removes it when it is to be absent, so
// that no file of the previous input stays behind. A file that the last
// input left as this one wants it stays: a mutation mostly changes one of
// the three, and the writing would otherwise cost more than the loading.
struct Last {
    bool present = false;
    std::string bytes;
};

void Put(const char* name, Last& last, const uint8_t* bytes, size_t size, bool absent)
{
    if (absent ? !last.present
               : last.present && last.bytes.size() == size
                && (size == 0 || !memcmp(last.bytes.data(), bytes, size)))
        return;
    std::string path = gDir + "/" + name;
    last.present = !absent;
    last.bytes.assign((const char*)bytes, absent ? 0 : size);
    if (absent)
        unlink(path.c_str());
    else
        WriteFile(path, bytes, size);
}

Last gIni, gDat, gRaw;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    // The loader takes directories of up to 90 characters: in a longer one
    // no input would load at all.
    if (gDir.size() > 90) {
        fprintf(stderr, "%s: over 90 characters, set a shorter TMPDIR\n", gDir.c_str());
        abort();
    }
    for (int c = 1; c < 256; c++)
        gAllCodes[c - 1] = (char)c;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    size_t iniLen = data[0], datLen = (size_t)data[1] << 8 | data[2];
    bool noIni = iniLen == 0xFF, noDat = datLen == 0xFFFF;
    size_t at = 3;
    if (noIni)
        iniLen = 0;
    if (noDat)
        datLen = 0;
    if (iniLen > size - at)
        iniLen = size - at;
    Put("font.ini", gIni, data + at, iniLen, noIni);
    at += iniLen;
    if (datLen > size - at)
        datLen = size - at;
    Put("font.dat", gDat, data + at, datLen, noDat);
    at += datLen;
    Put("font.raw", gRaw, data + at, size - at, false);

    SDLFont* font = initFont(gDir.c_str(), 1.0f, 0.0f, 0.0f);
    if (!font)
        return 0;
    // What the round draws, then every code, also past the screen's edges.
    drawString(gScreen, font, 810, 0, "%f", 300.0f);
    drawString(gScreen, font, 800, 564, " Krapula       Stamina      Kuumuus");
    drawString(gScreen, font, 810, 15, "Voima:");
    drawString(gScreen, font, 0, 0, "%s", gAllCodes);
    drawString(gScreen, font, -30, 590, "%s", gAllCodes);
    drawString(gScreen, font, 1000, -5, "%s%s", gAllCodes, gAllCodes);
    int w = stringWidth(font, "%s", gAllCodes);
    if (w < 0 || w > 255 * font->charWidth)
        abort(); // no glyph is wider than its cell
    freeFont(font);
    return 0;
}
