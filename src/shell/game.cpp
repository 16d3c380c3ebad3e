/*
 * Gives each global of the game its storage and starting value; the levels, surfaces, sounds,
 * music, font and sprites start zeroed or null, as static storage does, until start-up fills them.
 * Nothing here runs any code of its own, so every value below holds from the moment the process
 * starts.
 */
#include "shell/game.h"

Level level1, level2, level3, level4;

int leveli = 0;
int moodi = MODE_IDLE;
int moodi2 = MODE_IDLE;

float kuumuus = 30.0f;
float krapula = 0;
float stamina = 100.0f;
float voima = 0;

bool heitto = false;
bool jaa = false;
bool vvoima = false;
float heittox = 100.0f;
float heittoy = 0;

float valiaika = 0;
float valiaika2 = 0;
float valiaika3 = 0;
int vstamina = 0;
int vkrapula = 0;

int td = 0;
int td2 = 0;
float dt = 0;
float sdlgt = 0;

SDL_Surface* screen = NULL;
SDL_Surface* back = NULL;
SDL_Surface* tausta = NULL;
SDL_Surface* sauna = NULL;
SDL_Surface* puska = NULL;
SDL_Surface* kuusi = NULL;
SDL_Surface* koivu = NULL;
Mix_Chunk* bisse = NULL;
Mix_Chunk* vihta = NULL;
Mix_Chunk* perkele = NULL;
Mix_Chunk* loylykauha = NULL;
Mix_Chunk* loyly = NULL;
Mix_Music* music1 = NULL;
Mix_Music* music2 = NULL;
Mix_Music* music3 = NULL;
SDLFont* font1 = NULL;

CSpriteBase ukko2base, kaljabase, piiskabase, kiuasbase, ukkobase;
CSpriteBase tyhjabase, vesibase, krapulabase, staminabase;
CSprite ukko2, kalja, piiska, kiuas, ukko, tyhja, vesi, krapula2, stamina2;

bool fullscreenAtStart = false;
float windowScale = 1.0f;
bool muted = false;

const char* recordPath = NULL;
const char* replayPath = NULL;
bool replayFast = false;

char str[64] = "";
