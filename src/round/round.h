// The sauna round: one frame of it, and the meter bars.
#pragma once
#include <SDL.h>

// Draws and presents one frame of the round and applies its rules; ends the
// process with status 1 when the stamina runs out or the hangover passes 100.
void Leveler(SDL_Surface* screen);

// The four meters, plotted straight into the display's pixels.
void pylvas(int lampotila);
