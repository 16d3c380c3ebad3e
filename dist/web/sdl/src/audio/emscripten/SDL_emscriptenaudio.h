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

#ifndef _SDL_emscriptenaudio_h
#define _SDL_emscriptenaudio_h

#include "../SDL_sysaudio.h"

/* The device, as the driver's functions name it */
#undef _THIS
#define _THIS	SDL_AudioDevice *_this

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;   /* the buffer handed to the node */
	Uint32 mixlen;
	SDL_AudioSpec *format;   /* the device's, as OpenAudio was given it: its callback */
};

#endif /* _SDL_emscriptenaudio_h */
