// The whole game's state: plain globals that the shell and the round read
// and write directly. Each starts at the value in game.cpp and lives until
// the process ends; nothing resets them.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include "font/font.h"
#include "sprite/CSprite.h"
#include "sprite/CSpriteBase.h"

struct Level {
    int aika;      // time limit, ms of the game clock sdlgt
    int lampotila; // heat up to which throwing water still heats
};

// Mode codes of moodi and moodi2.
enum { MODE_IDLE = 0, MODE_BEER = 1, MODE_WHISK = 2, MODE_THROW = 3 };

// --- Level table (filled at start-up; only level1 is in force) ---
extern Level level1; // {300000, 120}: five minutes, heat cap 120
extern Level level2; // {4, 80}, unused
extern Level level3; // {5, 100}, unused
extern Level level4; // {5, 120}, unused

// --- Screen and mode ---
extern int leveli; // 0 title screen, 1 the round (Space; never back)
extern int moodi;  // bather's pose: which bather sprite is drawn
extern int moodi2; // action whose timed effect runs; outlasts moodi

// --- Quantities of the round ---
extern float kuumuus; // 30: heat of the sauna, scale of lampotila
extern float krapula; // 0: hangover, about 0..100; above 100 ends
extern float stamina; // 100: below 1 ends the round
extern float voima;   // 0: power of the throw, px the water rises

// --- The throw ---
extern bool heitto;   // false: the water is in flight
extern bool jaa;      // false: the flying water is falling
extern bool vvoima;   // false: power charges (Up held since the throw)
extern float heittox; // 100: the water's x step this pass (3 * dt)
extern float heittoy; // 0: set to 320 by the Up release, else unused

// --- Action timers and counters ---
extern float valiaika;  // 0: sdlgt when the last throw started
extern float valiaika2; // 0: sdlgt when the last beer started
extern float valiaika3; // 0: sdlgt when the last whisk started
extern int vstamina;    // 0: frames of the beer's effect so far
extern int vkrapula;    // 0: frames of the whisk's effect so far

// --- Clock ---
extern int td;      // 0: SDL_GetTicks of the previous pass, ms
extern int td2;     // 0: SDL_GetTicks of this pass, ms
extern float dt;    // 0: length of this pass in 1/100 s (ms * 0.1)
extern float sdlgt; // 0: game clock, ms since SDL was initialised

// --- Display, pictures, sounds, music and font (filled at start-up) ---
extern SDL_Surface* screen; // the 1024 x 600 display surface
extern SDL_Surface* back;   // title screen background
extern SDL_Surface* tausta; // background of the round
extern SDL_Surface* sauna;  // title decorations, keyed pure green
extern SDL_Surface* puska;
extern SDL_Surface* kuusi;
extern SDL_Surface* koivu;
extern Mix_Chunk* bisse;      // beer, channel 1
extern Mix_Chunk* vihta;      // whisk, channel 3
extern Mix_Chunk* perkele;    // swearing, channel 0
extern Mix_Chunk* loylykauha; // the ladle thrown, channel 2
extern Mix_Chunk* loyly;      // steam off the stove, channel 4
extern Mix_Music* music1;     // the round's tune
extern Mix_Music* music2;     // a second tune, never played
extern Mix_Music* music3;     // never loaded
extern SDLFont* font1;        // the red text font

// --- Frame sets and their sprites ---
extern CSpriteBase ukko2base, kaljabase, piiskabase, kiuasbase, ukkobase;
extern CSpriteBase tyhjabase, vesibase, krapulabase, staminabase;
extern CSprite ukko2;    // bather idle (moodi 0)
extern CSprite kalja;    // bather drinking (moodi 1)
extern CSprite piiska;   // bather whipping (moodi 2)
extern CSprite kiuas;    // bather throwing (moodi 3)
extern CSprite ukko;     // front of the bather, drawn every frame
extern CSprite tyhja;    // the stove spot the water must hit
extern CSprite vesi;     // the thrown water
extern CSprite krapula2; // hangover end picture
extern CSprite stamina2; // stamina end picture

// --- The player's comforts: the window and the sound, never the rules ---
extern bool fullscreenAtStart; // false: --fullscreen or -f was given
extern float windowScale;      // 1: --scale N, the window N times larger
extern bool muted;             // false: M silenced the music and sounds

// --- Recorded games: the command line ---
extern const char* recordPath; // null: --record FILE, where the game is written down
extern const char* replayPath; // null: --replay FILE, the recording to watch
extern bool replayFast;        // false: --fast, the replay as fast as it goes

// --- Text ---
// The power as "%f"; big enough for any float's whole text.
extern char str[64];
