// Start-up, the asset catalogue, the title screen and shutdown.
#include <cstdio>
#include <cstdlib>

#include "draw/draw.h"
#include "shell/game.h"
#include "shell/shell.h"

// SDL, the clock (which counts from here) and the signals' handling.
static void StartSDL()
{
    // No parachute: its handler hangs when a signal lands inside Xlib; the
    // game's own ends the process every time. The threads that SDL and the
    // mixer start keep the fatal signals blocked, so that a signal sent to
    // the game comes to this thread, where the handler can shut SDL down.
    HoldFatalSignals();
    ScaleWindow();
    // The SDL2-backed SDL 1.2 will not start at all when no audio driver
    // works, where classic SDL leaves that to Mix_OpenAudio: start the video
    // alone then, and play silently.
    const Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
    if (SDL_Init(flags | SDL_INIT_AUDIO) < 0 && SDL_Init(flags) < 0) {
        printf("Couldn't initialize SDL: %s", SDL_GetError());
        exit(1);
    }
    atexit(SDL_Quit);
}

static void StartVideo()
{
    SetIcon();
    screen = SetVideoMode(0);
    if (!screen)
        NoVideoMode();
    if (fullscreenAtStart)
        ToggleFullscreen();
}

static void StartAudio()
{
    // Classic SDL starts its audio without a device when no driver works,
    // and Mix_OpenAudio then fails with whatever error came last (the icon's
    // loading clears it): let Mix_OpenAudio start the audio itself, so that
    // the message says why.
    char driver[32];
    if (SDL_WasInit(SDL_INIT_AUDIO) && !SDL_AudioDriverName(driver, sizeof driver))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0) {
        // Latin-1, as the console of the day expects.
        printf("\xe4\xe4net ei toimi%s", SDL_GetError());
    }
    fflush(stdout);
    CatchFatalSignals();
    ReleaseFatalSignals();
}

static void Caption() { SDL_WM_SetCaption("Lumpeko", NULL); }

static const int ASSET_PARTS = 14;
static const int IMAGE_PARTS = 4;
static void AssetPart(int part);
static void ImagePart(int part);

// The start in steps, each short, so that a browser's page runs between
// two; back to back they are the start as it always was: SDL, the video,
// the audio, the assets a part at a time, the caption, the pictures a part
// at a time, their colour keys. False once the last has run.
bool StartStep()
{
    static int step = 0;
    int at = step++;
    if (at == 0)
        StartSDL();
    else if (at == 1)
        StartVideo();
    else if (at == 2)
        StartAudio();
    else if ((at -= 3) < ASSET_PARTS)
        AssetPart(at);
    else if ((at -= ASSET_PARTS) == 0)
        Caption();
    else if (--at < IMAGE_PARTS)
        ImagePart(at);
    else {
        if (at == IMAGE_PARTS)
            SetTransperent();
        return false;
    }
    return true;
}

SDL_Surface* SetVideoMode(Uint32 fullscreen)
{
    return SDL_SetVideoMode(1024, 600, 0, SDL_HWSURFACE | SDL_DOUBLEBUF | fullscreen);
}

void NoVideoMode()
{
    printf("Couldn't set %dx%d video mode: %s", 1024, 600, SDL_GetError());
    exit(2);
}

static void LoadSprite(CSpriteBase& base, CSprite& sprite, const char* dir, float x, float y)
{
    base.init(dir);
    sprite.init(&base, screen);
    sprite.set(x, y);
    sprite.setSpeed(1.0f);
}

static Mix_Chunk* LoadChunk(const char* file)
{
    return Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1);
}

static void AssetPart(int part)
{
    switch (part) {
    case 0:
        font1 = initFont("data/font1", 1.0f, 0.0f, 0.0f);
        SDL_ShowCursor(0);
        break;
    case 1: LoadSprite(staminabase, stamina2, "data/stamina", 500, 400); break;
    case 2: LoadSprite(krapulabase, krapula2, "data/kansi", 500, 400); break;
    case 3: LoadSprite(tyhjabase, tyhja, "data/kansi", 425, 445); break;
    case 4: LoadSprite(vesibase, vesi, "data/vesi", 100, 320); break;
    case 5: LoadSprite(kaljabase, kalja, "data/kalja", 10, 285); break;
    case 6: LoadSprite(piiskabase, piiska, "data/piiska", 10, 285); break;
    case 7: LoadSprite(kiuasbase, kiuas, "data/kiuas", 10, 285); break;
    // The directory names cross the sprite names on purpose.
    case 8: LoadSprite(ukko2base, ukko2, "data/ukko", 10, 285); break;
    case 9: LoadSprite(ukkobase, ukko, "data/ukko2", 150, 363); break;
    case 10: music1 = Mix_LoadMUS("data/aanet/lurppa.OGG"); break;
    case 11:
        music2 = Mix_LoadMUS("data/aanet/Polkka.OGG");
        level1 = {300000, 120};
        level2 = {4, 80};
        level3 = {5, 100};
        level4 = {5, 120};
        break;
    case 12:
        bisse = LoadChunk("data/aanet/bisse.wav");
        vihta = LoadChunk("data/aanet/piiska.wav");
        break;
    case 13:
        perkele = LoadChunk("data/aanet/perkele.wav");
        loyly = LoadChunk("data/aanet/loyly.wav");
        loylykauha = LoadChunk("data/aanet/vesi.wav");
        fflush(stdout);
        break;
    }
}

void LoadAssets()
{
    for (int part = 0; part < ASSET_PARTS; ++part)
        AssetPart(part);
}

static void ImagePart(int part)
{
    switch (part) {
    case 0: back = ImageLoad("data/tausta1.bmp"); break;
    case 1: tausta = ImageLoad("data/tausta2.bmp"); break;
    case 2:
        sauna = ImageLoad("data/taustaspritet/sauna.bmp");
        puska = ImageLoad("data/taustaspritet/puska.bmp");
        break;
    case 3:
        kuusi = ImageLoad("data/taustaspritet/kuusi.bmp");
        koivu = ImageLoad("data/taustaspritet/koivu.bmp");
        fflush(stdout);
        break;
    }
}

void LoadImages()
{
    for (int part = 0; part < IMAGE_PARTS; ++part)
        ImagePart(part);
}

static void KeyGreen(SDL_Surface* image)
{
    if (image)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 0, 255, 0));
}

void SetTransperent()
{
    KeyGreen(sauna);
    KeyGreen(puska);
    KeyGreen(kuusi);
    KeyGreen(koivu);
}

// Only blits here: no pixel is written directly, so no lock is taken (a
// locked display surface would refuse the blits).
void DrawStart(SDL_Surface* screen)
{
    DrawIMG(back, 0, 0);
    DrawIMG(puska, 200, 430);
    DrawIMG(sauna, 0, 410);
    DrawIMG(kuusi, 400, 380);
    DrawIMG(koivu, 600, 380);
    Flip(screen);
}

void ShutDown()
{
    Mix_FreeMusic(music1);
    Mix_FreeMusic(music2);
    Mix_FreeMusic(music3);
    Mix_FreeChunk(vihta);
    Mix_FreeChunk(bisse);
    Mix_FreeChunk(loyly);
    Mix_FreeChunk(perkele);
    freeFont(font1);
}
