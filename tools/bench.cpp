// Frame benchmark of the sauna round, on SDL's dummy display at 32 bpp with
// the real data/ (run it from the repository root).
//
//   lumpeko_bench             timing table: the round frame against its floor
//   lumpeko_bench --frames N  N frames and nothing else, for callgrind
//
// The floor is what no frame of this picture can go below: the same
// frame's fill (where it clears the display), blits and flip alone,
// replayed on the same surfaces. Every blit and fill of the frame reaches
// SDL through __wrap_SDL_UpperBlit and __wrap_SDL_FillRect below (the link
// wraps the symbols), so the replay follows whatever the frame draws.
#include <SDL.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "round/round.h"
#include "shell/game.h"
#include "shell/shell.h"

namespace {

const int kMaxBlits = 1024;
const int kFrames = 2000; // timed frames; each is followed by its floor
const int kWarmUp = 200;

struct Blit {
    SDL_Surface* src;
    SDL_Surface* dst;
    SDL_Rect srcrect, dstrect; // as the caller passed them, before clipping
    bool hasSrcrect, hasDstrect;
};

Blit gBlits[kMaxBlits];
int gBlitCount;
bool gRecording;
long gBytes;  // bytes written by the recorded blits, after clipping
bool gFilled; // the frame cleared the display

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

} // namespace

extern "C" int __real_SDL_UpperBlit(
    SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);

extern "C" int __wrap_SDL_UpperBlit(
    SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (!gRecording || gBlitCount == kMaxBlits)
        return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
    Blit& b = gBlits[gBlitCount++];
    b.src = src;
    b.dst = dst;
    b.hasSrcrect = srcrect != NULL;
    b.hasDstrect = dstrect != NULL;
    if (srcrect)
        b.srcrect = *srcrect;
    if (dstrect)
        b.dstrect = *dstrect;
    int result = __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
    // SDL leaves the clipped size in dstrect.
    if (result == 0 && dstrect)
        gBytes += (long)dstrect->w * dstrect->h * dst->format->BytesPerPixel;
    return result;
}

extern "C" int __real_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);

extern "C" int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    if (gRecording && dst == screen && !rect)
        gFilled = true;
    return __real_SDL_FillRect(dst, rect, color);
}

namespace {

// The picture the table is about: the bars near full, the water in flight
// over the stove, the throwing pose. Put back before every frame, so that
// nothing runs out and the round never ends.
void SetScene()
{
    stamina = 95;
    krapula = 95;
    kuumuus = 115;
    voima = 290;
    heitto = true;
    moodi = MODE_THROW;
    moodi2 = MODE_THROW;
    dt = 0.01f;
    vesi.set(490, 470); // over the stones
}

// One frame of the floor: the fill if the frame cleared the display, the
// recorded blits, the flip.
void Floor()
{
    if (gFilled)
        __real_SDL_FillRect(screen, NULL, 0);
    for (int i = 0; i < gBlitCount; i++) {
        Blit& b = gBlits[i];
        SDL_Rect src = b.srcrect, dst = b.dstrect;
        __real_SDL_UpperBlit(b.src, b.hasSrcrect ? &src : NULL, b.dst, b.hasDstrect ? &dst : NULL);
    }
    SDL_Flip(screen);
}

double Mean(const double* v, int n)
{
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += v[i];
    return sum / n;
}

double Median(double* v, int n)
{
    std::sort(v, v + n);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Bytes a second of a plain memcpy of a screenful, the best of a few runs.
double MemcpySpeed()
{
    size_t size = (size_t)screen->pitch * screen->h;
    char* a = (char*)malloc(size);
    char* b = (char*)malloc(size);
    memset(a, 1, size);
    memset(b, 2, size);
    double best = 0;
    for (int run = 0; run < 200; run++) {
        double t = Now();
        memcpy(run % 2 ? a : b, run % 2 ? b : a, size);
        t = Now() - t;
        if (t > 0 && size / t > best)
            best = size / t;
    }
    // Keeps the copies from being optimised away.
    if (a[size / 2] == 42)
        printf(" ");
    free(a);
    free(b);
    return best;
}

// Seconds since the kernel started this process (to 1/CLK_TCK), or -1.
double SinceProcessStart()
{
    FILE* f = fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char line[1024];
    bool ok = fgets(line, sizeof line, f) != NULL;
    fclose(f);
    const char* p = ok ? strrchr(line, ')') : NULL;
    if (!p)
        return -1;
    // Field 22, the start time in clock ticks since boot; ')' ends field 2.
    unsigned long long start = 0;
    for (int field = 2; field < 22 && p; field++)
        p = strchr(p + 1, ' ');
    if (!p || sscanf(p, " %llu", &start) != 1)
        return -1;
    timespec boot;
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return boot.tv_sec + boot.tv_nsec * 1e-9 - (double)start / sysconf(_SC_CLK_TCK);
}

// Says which of the round's files are not there; the frame then draws
// without them and the figures say less.
void ReportMissingData()
{
    const char* files[] = {"data/tausta2.bmp", "data/font1/font.ini", "data/ukko/info",
        "data/ukko2/info", "data/kiuas/info", "data/kansi/info", "data/vesi/info",
        "data/kalja/info", "data/piiska/info", "data/stamina/info"};
    for (const char* file : files)
        if (access(file, R_OK) != 0)
            printf("missing: %s (the frame goes on without it)\n", file);
}

void Usage()
{
    fprintf(stderr, "usage: lumpeko_bench [--frames N]\n");
    exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    double mainStart = Now();
    int fixedFrames = 0;
    if (argc == 3 && strcmp(argv[1], "--frames") == 0) {
        fixedFrames = atoi(argv[2]);
        if (fixedFrames < 1)
            Usage();
    } else if (argc != 1) {
        Usage();
    }

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // No audio: the mixer's thread would take a core from the measurement.
    // The frame's mixer calls then find nothing loaded and do nothing.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    screen = SDL_SetVideoMode(1024, 600, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) {
        printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    ReportMissingData();
    LoadAssets();
    LoadImages();
    SetTransperent();
    fflush(stdout);
    leveli = 1;

    if (fixedFrames) {
        // Animation steps follow the clock; frozen, every run draws the
        // same pictures and the instruction counts compare exactly.
        CSprite* sprites[] = {&ukko2, &kalja, &piiska, &kiuas, &ukko, &tyhja, &vesi};
        for (CSprite* s : sprites)
            s->stopAnim();
        for (int i = 0; i < fixedFrames; i++) {
            SetScene();
            Leveler(screen);
        }
        printf("%d frames\n", fixedFrames);
        return 0;
    }

    SetScene();
    Leveler(screen);
    double firstFrame = Now();
    double sinceStart = SinceProcessStart();

    for (int i = 0; i < kWarmUp; i++) {
        SetScene();
        Leveler(screen);
    }
    double speed = MemcpySpeed();

    static double frame[kFrames], floor[kFrames];
    int blits = 0;
    long bytes = 0;
    for (int i = 0; i < kFrames; i++) {
        SetScene();
        gRecording = true;
        gBlitCount = 0;
        gBytes = 0;
        gFilled = false;
        double t = Now();
        Leveler(screen);
        frame[i] = Now() - t;
        gRecording = false;
        blits = gBlitCount;
        bytes = gBytes + (gFilled ? (long)screen->pitch * screen->h : 0); // and the fill

        t = Now();
        Floor();
        floor[i] = Now() - t;
    }

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);

    double frameMean = Mean(frame, kFrames) * 1e3, floorMean = Mean(floor, kFrames) * 1e3;
    double frameMedian = Median(frame, kFrames) * 1e3, floorMedian = Median(floor, kFrames) * 1e3;
    printf("Round frame, dummy display %dx%dx%d, %d frames: the bars near full, water over\n"
           "the stove, the throwing pose animating.\n\n",
        screen->w, screen->h, screen->format->BitsPerPixel, kFrames);
    printf("%-44s %10s %10s\n", "", "mean", "median");
    printf("%-44s %7.3f ms %7.3f ms\n", "round frame (Leveler)", frameMean, frameMedian);
    char what[64];
    snprintf(what, sizeof what, "floor: %s%d blits, flip", gFilled ? "fill, " : "", blits);
    printf("%-44s %7.3f ms %7.3f ms\n", what, floorMean, floorMedian);
    printf("%-44s %10.2f %10.2f\n", "ratio frame / floor", frameMean / floorMean,
        frameMedian / floorMedian);
    snprintf(
        what, sizeof what, "memory bound: %.2f MB at memcpy's %.1f GB/s", bytes / 1e6, speed / 1e9);
    printf("%-44s %10s %7.3f ms\n", what, "", bytes / speed * 1e3);
    printf("%-44s %10s %7.0f ms\n", "main to first frame", "", (firstFrame - mainStart) * 1e3);
    if (sinceStart >= 0)
        printf("%-44s %10s %7.0f ms\n", "process start to first frame (+-10 ms)", "",
            sinceStart * 1e3);
    printf("%-44s %10s %7.1f MB\n", "peak resident memory", "", usage.ru_maxrss / 1024.0);
    return 0;
}
