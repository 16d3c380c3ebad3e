// One pass of the main loop, and its steps: the clock, the keys, the flight
// of the thrown water, the power charge and the shell's two limits.
#include <cstdlib>
#include <cstring>

#include "round/round.h"
#include "shell/game.h"
#include "shell/shell.h"

bool GamePass(SDL_Event& event)
{
    bool done = false;
    const Uint8* keys = PassKeys();
    FlightStep();
    LandingTest();
    ReadClock();
    while (NextEvent(event)) {
        if (HandleEvent(event, keys))
            done = true;
    }
    WhiskStart(keys);
    UpRelease(event);
    TimeLimit();
    ChargePower();
    OverHeat();
    if (leveli == 0)
        DrawStart(screen);
    else if (leveli == 1)
        Leveler(screen);
    return done;
}

void PlaySound(int channel, Mix_Chunk* chunk)
{
    if (chunk)
        Mix_PlayChannelTimed(channel, chunk, 0, -1);
}

static bool Idle() { return leveli > 0 && moodi == MODE_IDLE && moodi2 == MODE_IDLE; }

void FlightStep()
{
    if (!heitto)
        return;
    heittox = dt * 3;
    vesi.xadd(heittox);
    if (!jaa) {
        // Rises until it stands more than voima above its start line.
        if (320 - vesi.gety() > voima)
            jaa = true;
        else
            vesi.yadd(-(dt * 3));
    } else {
        vesi.yadd(dt * 3);
    }
}

void LandingTest()
{
    if (vesi.gety() > 800) {
        heitto = false;
        jaa = false;
        voima = 0;
        vesi.set(100, 320);
    }
}

void ReadClock()
{
    td2 = (int)Ticks();
    dt = (td2 - td) * 0.1;
    td = td2;
    sdlgt += dt * 10;
}

// The action keys read the held state, not the event, and so are tested
// once for every event polled, whatever its type.
bool HandleEvent(const SDL_Event& event, const Uint8* keys)
{
    bool quit = false;
    if (event.type == SDL_QUIT)
        quit = true;
    if (event.type == SDL_KEYDOWN) {
        if (event.key.keysym.sym == SDLK_ESCAPE)
            quit = true;
        if (event.key.keysym.sym == SDLK_SPACE)
            leveli = 1;
    }

    if (keys[SDLK_UP] && Idle()) {
        heitto = true;
        vvoima = true;
        valiaika = sdlgt;
        moodi = MODE_THROW;
        moodi2 = MODE_THROW;
        PlaySound(2, loylykauha);
    }
    if (keys[SDLK_DOWN])
        PlaySound(0, perkele);
    if (keys[SDLK_LEFT] && Idle()) {
        vstamina = 0;
        valiaika2 = sdlgt;
        moodi = MODE_BEER;
        moodi2 = MODE_BEER;
        PlaySound(1, bisse);
    }
    return quit;
}

// Keys of the window and the sound: they touch nothing of the round.
void ComfortKey(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN)
        return;
    SDLKey key = event.key.keysym.sym;
    if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)))
        ToggleFullscreen();
    if (key == SDLK_m)
        ToggleMute();
}

void WhiskStart(const Uint8* keys)
{
    if (keys[SDLK_RIGHT] && Idle()) {
        valiaika3 = sdlgt;
        moodi = MODE_WHISK;
        moodi2 = MODE_WHISK;
        vkrapula = 0;
        PlaySound(3, vihta);
    }
}

// Read whatever the event's type: a lone key-up of Up keeps acting until
// another event arrives.
void UpRelease(const SDL_Event& event)
{
    // In any other event these bytes are something else (a mouse motion's
    // relative move), mostly no SDLKey at all: read them as a plain number,
    // since loading an enum from a value outside its range is undefined.
    Uint32 sym;
    static_assert(sizeof sym == sizeof event.key.keysym.sym, "SDLKey is 32 bits");
    memcpy(&sym, &event.key.keysym.sym, sizeof sym);
    if (event.key.state == SDL_RELEASED && sym == SDLK_UP) {
        vvoima = false;
        moodi = MODE_IDLE;
        moodi2 = MODE_IDLE;
        heittox = 100;
        heittoy = 320;
    }
}

void TimeLimit()
{
    if (sdlgt > level1.aika)
        GameOver(END_TIME);
}

void ChargePower()
{
    if (vvoima && voima < 300) {
        voima += dt * 10;
        stamina -= dt;
    }
}

void OverHeat()
{
    if (kuumuus > 120.0f)
        GameOver(END_HEAT);
}
