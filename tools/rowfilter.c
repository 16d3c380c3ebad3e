/* Filters the rows of the pictures inside the browser's lumpeko.data, so
 * that gzip packs them tighter: each byte becomes its difference from a
 * guess made of the bytes left of it, above it and above-left (none, the
 * left, the one above, their average, or whichever of the three is
 * nearest left + above - above-left), one guess for a whole picture, the
 * one whose rows deflate smallest. The page undoes it (dist/web/unfilter.js)
 * before it checks the data and hands it to the game.
 *   rowfilter IN OUT START...
 * START: where a BMP file begins in IN. Writes the filtered bytes to OUT
 * and prints the pictures filtered, as JSON: [[first byte, bytes a row,
 * rows, bytes a pixel, guess], ...]. A file that is no plain 8, 24 or
 * 32-bit BMP stays as it is. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

enum { NONE, LEFT, UP, AVERAGE, NEAREST, GUESSES };

static unsigned long le32(const unsigned char* p)
{
    return p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

static int nearest(int a, int b, int c)
{
    int p = a + b - c;
    int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

/* The rows of in, filtered by one guess, into out. */
static void filter(
    const unsigned char* in, unsigned char* out, size_t stride, size_t rows, size_t bpp, int guess)
{
    for (size_t y = 0; y < rows; y++) {
        for (size_t x = 0; x < stride; x++) {
            size_t i = y * stride + x;
            int a = x >= bpp ? in[i - bpp] : 0;
            int b = y > 0 ? in[i - stride] : 0;
            int c = x >= bpp && y > 0 ? in[i - stride - bpp] : 0;
            int g = guess == LEFT  ? a
                : guess == UP      ? b
                : guess == AVERAGE ? (a + b) >> 1
                : guess == NEAREST ? nearest(a, b, c)
                                   : 0;
            out[i] = (unsigned char)(in[i] - g);
        }
    }
}

static unsigned char* readAll(const char* path, size_t* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    unsigned char* bytes = NULL;
    size_t n = 0, room = 0, got;
    do {
        if (n == room) {
            room = room ? room * 2 : 1 << 20;
            unsigned char* more = realloc(bytes, room);
            if (!more) {
                free(bytes);
                fclose(f);
                return NULL;
            }
            bytes = more;
        }
        got = fread(bytes + n, 1, room - n, f);
        n += got;
    } while (got > 0);
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        free(bytes);
        return NULL;
    }
    *size = n;
    return bytes;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: rowfilter IN OUT START...\n");
        return 2;
    }
    size_t size;
    unsigned char* data = readAll(argv[1], &size);
    if (!data) {
        perror(argv[1]);
        return 1;
    }
    unsigned char* out = malloc(size ? size : 1);
    if (!out)
        return 1;
    memcpy(out, data, size);
    const char* sep = "";
    printf("[");
    for (int arg = 3; arg < argc; arg++) {
        size_t start = strtoul(argv[arg], NULL, 10);
        const unsigned char* h = data + start;
        if (start > size || size - start < 54 || h[0] != 'B' || h[1] != 'M' || le32(h + 30) != 0)
            continue;
        long width = (long)le32(h + 18), height = (long)le32(h + 22);
        size_t bits = h[28] | h[29] << 8;
        if (height > 0x7fffffff)
            height = 0x100000000L - height;
        if (width <= 0 || width > 0x7fffffff || height <= 0
            || (bits != 8 && bits != 24 && bits != 32))
            continue;
        size_t at = start + le32(h + 10);
        size_t stride = ((size_t)width * bits + 31) / 32 * 4, rows = (size_t)height;
        if (at > size || (size - at) / stride < rows)
            continue;
        size_t n = stride * rows, bpp = bits / 8;
        uLongf room = compressBound(n);
        unsigned char* trial = malloc(n);
        unsigned char* packed = malloc(room);
        if (!trial || !packed)
            return 1;
        int best = NONE;
        uLongf bestSize = 0;
        for (int guess = NONE; guess < GUESSES; guess++) {
            uLongf packedSize = room;
            filter(data + at, trial, stride, rows, bpp, guess);
            if (compress2(packed, &packedSize, trial, n, 6) != Z_OK)
                return 1;
            if (guess == NONE || packedSize < bestSize) {
                best = guess;
                bestSize = packedSize;
            }
        }
        free(packed);
        free(trial);
        if (best == NONE)
            continue;
        filter(data + at, out + at, stride, rows, bpp, best);
        printf("%s[%zu,%zu,%zu,%zu,%d]", sep, at, stride, rows, bpp, best);
        sep = ",";
    }
    printf("]\n");
    FILE* f = fopen(argv[2], "wb");
    if (!f || fwrite(out, 1, size, f) != size || fclose(f) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
