// The meter bars, written straight into the display's pixels. Each step of
// a bar is a run of 20 pixels of one colour: its colour is mapped once and
// the run written whole, which gives the very pixels that plotting them one
// by one with DrawPixel gives, at a fraction of the cost.
#include "draw/draw.h"
#include "round/round.h"
#include "shell/game.h"

static Uint32 Map(const Uint8 c[3]) { return SDL_MapRGB(screen->format, c[0], c[1], c[2]); }

// A vertical bar of `len` rows standing on row 560, 20 pixels wide from x0.
static void Column(int x0, int len, void (*colour)(int i, Uint8 rgb[3]))
{
    Uint8 c[3];
    for (int i = 0; i < len && 560 - i >= 0; i++) {
        colour(i, c);
        DrawBlock(screen, x0, 560 - i, 20, 1, Map(c));
    }
}

// Components are taken as their low 8 bits, as the colours always were.
static void Heat(int i, Uint8 c[3])
{
    c[0] = 255;
    c[1] = (Uint8)(100 - i / 4);
    c[2] = 0;
}

static void Stamina(int i, Uint8 c[3])
{
    c[0] = 0;
    c[1] = 255;
    c[2] = (Uint8)(100 - i / 4);
}

static void Hangover(int i, Uint8 c[3])
{
    Uint8 v = (Uint8)((int)((i / 4) * 2.5) + 5);
    c[0] = v;
    c[1] = v;
    c[2] = 100;
}

// Truncates a bar's length toward zero; lengths far past the screen are cut
// short first, since a float that large has no int.
static int Steps(float len)
{
    if (!(len < 10000.0f))
        return len != len ? 0 : 10000;
    return (int)len;
}

void pylvas(int lampotila)
{
    if (!screen)
        return;
    int voima123 = Steps(voima / 50000 * 100 * 200);
    int stamina2 = Steps(stamina * 4);
    int kuumuus2 = Steps(kuumuus / lampotila * 100 * 4);
    int krapula2 = Steps(krapula * 4);

    const Uint8 magenta[3] = {255, 0, 255};
    DrawBlock(screen, 800, 160, 1024 - 800, 1, Map(magenta));

    Column(980, kuumuus2, Heat);
    Column(900, stamina2, Stamina);

    Uint8 c[3];
    for (int i = 0; i < voima123 && 810 + i < 1024; i++) {
        Heat(i, c);
        DrawBlock(screen, 810 + i, 30, 1, 20, Map(c));
    }

    Column(820, krapula2, Hangover);
}
