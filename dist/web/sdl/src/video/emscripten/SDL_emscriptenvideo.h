/*
    SDL 1.2 in a browser (Emscripten): written for the game Lumpeko
    Copyright (C) 2026 The Lumpeko developers

    This library is free software; you can redistribute it and/or
    modify it under the terms of the GNU Lesser General Public
    License as published by the Free Software Foundation; either
    version 2.1 of the License, or (at your option) any later version.

    This library is distributed in the hope that it will be useful,
    but WITHOUT ANY WARRANTY; without even the implied warranty of
    MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the GNU
    Lesser General Public License for more details.

    You should have received a copy of the GNU Lesser General Public
    License along with this library; if not, write to the Free Software
    Foundation, Inc., 51 Franklin St, Fifth Floor, Boston, MA  02110-1301  USA
*/
#include "SDL_config.h"

#ifndef _SDL_emscriptenvideo_h
#define _SDL_emscriptenvideo_h

#include "../SDL_sysvideo.h"

/* The device, as the driver's functions name it */
#undef _THIS
#define _THIS	SDL_VideoDevice *_this

struct SDL_PrivateVideoData {
	void *buffer;           /* the screen's pixels */
	Uint8 *rgba;            /* the canvas's copy: R, G, B, A bytes */
	SDL_Surface *shadow;    /* 0x00RRGGBB, for a screen of another depth */
	int w, h;
	int x0, y0, x1, y1;     /* what changed since the last present; none when x0 >= x1 */
	int updates;            /* screen updates since the last present */
};

#endif /* _SDL_emscriptenvideo_h */
