// One frame of the sauna round: the picture, the rules of heat, hangover
// and stamina, and the two ends they cause.
#include <cstdio>
#include <cstdlib>

#include "draw/draw.h"
#include "font/font.h"
#include "round/round.h"
#include "shell/game.h"
#include "shell/shell.h"

static void Show(CSprite& sprite)
{
    sprite.clearBG();
    sprite.updateBG();
    sprite.draw();
}

// The frame that ends the round goes to the display with its end picture,
// which stays there long enough to be read.
static void EndRound(CSprite& picture, GameEnd end)
{
    Show(picture);
    Flip(screen);
    GameOver(end);
}

// A background that covers the whole display and has no see-through
// pixels leaves nothing of the clearing to see: then there is none, one
// sweep of the display less a frame (a tenth of a frame on a phone).
static bool BackgroundCovers(SDL_Surface* screen)
{
    return tausta && screen == ::screen && tausta->w >= screen->w && tausta->h >= screen->h
        && !(tausta->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
}

void Leveler(SDL_Surface* screen)
{
    if (!BackgroundCovers(screen))
        SDL_FillRect(screen, NULL, 0);

    if (!Mix_PlayingMusic() && music1)
        Mix_PlayMusic(music1, 0);

    DrawIMG(tausta, 0, 0);

    switch (moodi) {
    case MODE_IDLE: Show(ukko2); break;
    case MODE_BEER: Show(kalja); break;
    case MODE_WHISK: Show(piiska); break;
    case MODE_THROW: Show(kiuas); break;
    }

    snprintf(str, sizeof str, "%f", voima);
    drawString(screen, font1, 810, 0, "%s", str);

    Show(ukko);
    Show(tyhja);
    if (heitto)
        Show(vesi);

    drawString(screen, font1, 800, 564, " Krapula       Stamina      Kuumuus");
    drawString(screen, font1, 810, 15, "Voima:");

    if (Sprite_Collide(vesi, tyhja) == 1 && kuumuus < (float)level1.lampotila) {
        kuumuus += dt;
        PlaySound(4, loyly);
    }

    if (moodi2 == MODE_BEER && sdlgt > valiaika2 + 8000) {
        if (stamina < 100)
            stamina += dt * 0.1;
        if (krapula < 100)
            krapula += dt;
        vstamina++;
        if (vstamina == 100)
            moodi2 = MODE_IDLE;
        moodi = MODE_IDLE;
    }

    if (moodi2 == MODE_WHISK && sdlgt > valiaika3 + 2000) {
        if (krapula > 0)
            krapula -= dt * 0.1;
        vkrapula++;
        if (vkrapula == 100)
            moodi2 = MODE_IDLE;
        moodi = MODE_IDLE;
    }

    // The only direct pixel writes of the frame; the blits stay unlocked.
    Slock(screen);
    pylvas(level1.lampotila);
    Sulock(screen);

    if (stamina > 0)
        stamina -= dt * 0.01;
    if (stamina < 1)
        EndRound(stamina2, END_STAMINA);
    if (krapula > 100)
        EndRound(krapula2, END_HANGOVER);

    Flip(screen);
}
