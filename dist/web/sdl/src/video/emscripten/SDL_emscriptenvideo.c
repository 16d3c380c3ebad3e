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

/* The browser's canvas as an SDL 1.2 display, for programs built with
   Emscripten.

   The screen is an ordinary software surface in the program's memory, in
   the format of an X11 TrueColor display of depth 24 (32 bits, 0x00RRGGBB),
   so colour keys, SDL_DisplayFormat, locking and blits all run SDL's own C
   code and give the pixels they give on the desktop.  A flip only marks
   what changed; once the program hands control back to the browser (the
   end of a main loop iteration, or of main itself), the marked box is
   converted into the canvas's copy, and only the bands of rows whose
   pixels differ from that copy go to the canvas, Module.canvas, each in
   one putImageData.  Many flips in one animation frame therefore cost one
   upload, and the canvas shows the last of them.

   Keys, mouse, focus and fullscreen come from DOM events between those
   iterations, and keys also from the page itself through Module.sdlKey.
   The driver never calls preventDefault: which keys the page keeps from
   the browser is the page's business.
*/

#include <emscripten.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "SDL_video.h"
#include "SDL_mouse.h"
#include "../SDL_sysvideo.h"
#include "../SDL_pixels_c.h"
#include "../../events/SDL_events_c.h"

#include "SDL_emscriptenvideo.h"

#define EMVID_DRIVER_NAME "emscripten"

/* The device of the running display, for the callbacks from JavaScript */
static SDL_VideoDevice *emvid_device = NULL;

static SDLKey emvid_keymap[256];

/* ---- the JavaScript side ---- */

/* Sets up the canvas and the event listeners; every listener calls back
   into one of the EMVID_On* functions below. */
EM_JS(void, emvid_js_open, (int width, int height), {
	var canvas = Module["canvas"];
	canvas.width = width;
	canvas.height = height;
	var s = Module["sdlVideo"] || {};
	Module["sdlVideo"] = s;
	s.ctx = canvas.getContext("2d");
	s.image = null;
	s.scheduled = false;
	/* A key pressed or released by the page itself (on-screen controls, a
	   gamepad), as the DOM's legacy key code. */
	Module["sdlKey"] = function(keyCode, down) {
		if (Module["sdlVideo"]) _EMVID_OnKey(down ? 1 : 0, keyCode | 0, 0);
	};
	if (s.listeners) return;
	var canvasXY = function(e) {
		var r = canvas.getBoundingClientRect();
		var x = r.width ? (e.clientX - r.left) * canvas.width / r.width : 0;
		var y = r.height ? (e.clientY - r.top) * canvas.height / r.height : 0;
		return [Math.floor(x), Math.floor(y)];
	};
	var key = function(down) {
		return function(e) {
			if (e.repeat) return;   /* SDL 1.2 makes its own repeats */
			_EMVID_OnKey(down, e.keyCode | 0, e.location | 0);
		};
	};
	var mouse = function(kind) {
		return function(e) {
			var p = canvasXY(e);
			_EMVID_OnMouse(kind, e.button | 0, p[0], p[1]);
		};
	};
	s.listeners = [
		[window, "keydown", key(1)],
		[window, "keyup", key(0)],
		[canvas, "mousemove", mouse(0)],
		[canvas, "mousedown", mouse(1)],
		[window, "mouseup", mouse(2)],
		[window, "focus", function() { _EMVID_OnFocus(1); }],
		[window, "blur", function() { _EMVID_OnFocus(0); }],
		/* A hidden page may keep its focus, and gets no key-up either */
		[document, "visibilitychange", function() { if (document.hidden) _EMVID_OnFocus(0); }],
		[document, "fullscreenchange", function() {
			_EMVID_OnFullscreen(document.fullscreenElement === canvas ? 1 : 0);
		}],
		/* A canvas the browser dropped comes back blank: the copy is whole */
		[canvas, "contextrestored", function() {
			var v = Module["sdlVideo"];
			if (v && v.image) v.ctx.putImageData(v.image, 0, 0);
		}]
	];
	s.listeners.forEach(function(l) { l[0].addEventListener(l[1], l[2], true); });
});

/* Asks for _EMVID_Present once the program gives the browser control back:
   a microtask runs after the running script, before the next frame is
   painted. Not while the program holds its pictures (Module.sdlVideo.held:
   it goes on drawing after the frame was painted); what changed meanwhile
   goes with the next picture, or when the video quits. */
EM_JS(void, emvid_js_schedule, (void), {
	var s = Module["sdlVideo"];
	if (s.scheduled || s.held) return;
	s.scheduled = true;
	queueMicrotask(function() {
		s.scheduled = false;
		if (!ABORT) _EMVID_Present();
	});
});

/* Puts the n boxes at boxes (x0, y0, x1, y1 each) of the RGBA copy at rgba
   on the canvas. The image reads the program's memory where the copy
   lies, with no copy of its own: a phone's CPU spends its frames on enough
   already. Memory that grew is a new buffer, and the image follows it.
   Module.sdlUpdates counts the screen updates (a flip is one) for pages
   that measure the frame rate. */
EM_JS(void, emvid_js_put, (const Uint8 *rgba, int width, int height, const int *boxes, int n, int updates), {
	var s = Module["sdlVideo"];
	Module["sdlUpdates"] = (Module["sdlUpdates"] || 0) + updates;
	if (!s.image || s.image.data.buffer !== HEAPU8.buffer || s.image.data.byteOffset !== rgba)
		s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
	for (var i = boxes >> 2, end = i + 4 * n; i < end; i += 4)
		s.ctx.putImageData(s.image, 0, 0, HEAP32[i], HEAP32[i + 1], HEAP32[i + 2] - HEAP32[i],
			HEAP32[i + 3] - HEAP32[i + 1]);
});

EM_JS(void, emvid_js_cursor, (int visible), {
	Module["canvas"].style.cursor = visible ? "" : "none";
});

/* 1 when the canvas went fullscreen or left it as asked; 0 when the
   browser offers no fullscreen. */
EM_JS(int, emvid_js_fullscreen, (int on), {
	var canvas = Module["canvas"];
	var is = document.fullscreenElement === canvas;
	if (on && !is) {
		if (!canvas.requestFullscreen) return 0;
		canvas.requestFullscreen().catch(function() {});
	} else if (!on && is) {
		document.exitFullscreen().catch(function() {});
	}
	return 1;
});

EM_JS(void, emvid_js_close, (void), {
	var s = Module["sdlVideo"];
	if (!s) return;
	if (s.listeners)
		s.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], true); });
	Module["sdlVideo"] = null;
	Module["sdlKey"] = null;
	Module["canvas"].style.cursor = "";
});

/* ---- presenting ---- */

static void EMVID_Mark(struct SDL_PrivateVideoData *h, int x0, int y0, int x1, int y1)
{
	if (x0 < 0) x0 = 0;
	if (y0 < 0) y0 = 0;
	if (x1 > h->w) x1 = h->w;
	if (y1 > h->h) y1 = h->h;
	if (x0 >= x1 || y0 >= y1) return;
	if (h->x0 >= h->x1) {
		h->x0 = x0; h->y0 = y0; h->x1 = x1; h->y1 = y1;
	} else {
		if (x0 < h->x0) h->x0 = x0;
		if (y0 < h->y0) h->y0 = y0;
		if (x1 > h->x1) h->x1 = x1;
		if (y1 > h->y1) h->y1 = y1;
	}
}

#ifdef __wasm_simd128__
/* Four pixels of 0x00RRGGBB as the bytes R, G, B, 255 */
static inline v128_t EMVID_Rgba(v128_t p)
{
	return wasm_v128_or(wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7,
		10, 9, 8, 11, 14, 13, 12, 15), wasm_i32x4_splat((int)0xFF000000));
}
#endif

/* Converts the pixels x0 to x1 of a row of 0x00RRGGBB to the bytes R, G, B,
   255 where they differ from the canvas's copy d of it, and gives the
   span that differed in *lo and *hi; 0 when none did. A word at a time,
   as wasm is little-endian, or four and sixteen with SIMD. */
static int EMVID_Row(const Uint32 *s, Uint32 *d, int x0, int x1, int *lo, int *hi)
{
	int x = x0, first = -1, last = -1;
#ifdef __wasm_simd128__
	/* Sixteen pixels to a test: most of a round's rows are as they were,
	   and a test and its branch cost more than the compare itself. A
	   block that differs goes over whole, as the same bytes again do no
	   harm. */
	for (; x + 16 <= x1; x += 16) {
		v128_t c0 = EMVID_Rgba(wasm_v128_load(s + x));
		v128_t c1 = EMVID_Rgba(wasm_v128_load(s + x + 4));
		v128_t c2 = EMVID_Rgba(wasm_v128_load(s + x + 8));
		v128_t c3 = EMVID_Rgba(wasm_v128_load(s + x + 12));
		v128_t diff = wasm_v128_or(
			wasm_v128_or(wasm_v128_xor(c0, wasm_v128_load(d + x)), wasm_v128_xor(c1, wasm_v128_load(d + x + 4))),
			wasm_v128_or(wasm_v128_xor(c2, wasm_v128_load(d + x + 8)), wasm_v128_xor(c3, wasm_v128_load(d + x + 12))));
		if (wasm_v128_any_true(diff)) {
			wasm_v128_store(d + x, c0);
			wasm_v128_store(d + x + 4, c1);
			wasm_v128_store(d + x + 8, c2);
			wasm_v128_store(d + x + 12, c3);
			if (first < 0) first = x;
			last = x + 16;
		}
	}
	for (; x + 4 <= x1; x += 4) {
		v128_t c = EMVID_Rgba(wasm_v128_load(s + x));
		if (wasm_v128_any_true(wasm_v128_xor(c, wasm_v128_load(d + x)))) {
			wasm_v128_store(d + x, c);
			if (first < 0) first = x;
			last = x + 4;
		}
	}
#endif
	for (; x < x1; ++x) {
		Uint32 p = s[x];
		Uint32 c = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
		if (c != d[x]) {
			d[x] = c;
			if (first < 0) first = x;
			last = x + 1;
		}
	}
	if (first < 0) return 0;
	*lo = first;
	*hi = last;
	return 1;
}

/* Rows of the same picture that came through a flip: a round redraws the
   whole screen every pass, while a few small parts of it change. Bands of
   changed rows closer than EMVID_GAP rows go to the canvas as one, as each
   putImageData costs the browser some time of its own. */
#define EMVID_BANDS 16
#define EMVID_GAP 8

/* Converts what changed since the last present to RGBA and puts what
   differs from the canvas on it. */
EMSCRIPTEN_KEEPALIVE void EMVID_Present(void)
{
	static int boxes[EMVID_BANDS * 4];
	SDL_VideoDevice *_this = emvid_device;
	struct SDL_PrivateVideoData *h;
	SDL_Surface *src;
	int y, n = 0, lo, hi;

	if (!_this || !_this->screen || !_this->hidden->rgba) return;
	h = _this->hidden;
	if (h->x0 >= h->x1) return;

	src = _this->screen;
	if (h->shadow) {
		/* Any other depth: SDL converts it to 0x00RRGGBB first */
		SDL_Rect r;
		r.x = h->x0; r.y = h->y0;
		r.w = h->x1 - h->x0; r.h = h->y1 - h->y0;
		SDL_LowerBlit(src, &r, h->shadow, &r);
		src = h->shadow;
	}
	for (y = h->y0; y < h->y1; ++y) {
		int *b = boxes + 4 * (n - 1);
		if (!EMVID_Row((const Uint32 *)((const Uint8 *)src->pixels + y * src->pitch),
				(Uint32 *)h->rgba + y * h->w, h->x0, h->x1, &lo, &hi))
			continue;
		if (n == 0 || (y - b[3] >= EMVID_GAP && n < EMVID_BANDS)) {
			b += 4;
			b[0] = lo; b[1] = y; b[2] = hi; b[3] = y + 1;
			++n;
		} else {
			if (lo < b[0]) b[0] = lo;
			if (hi > b[2]) b[2] = hi;
			b[3] = y + 1;
		}
	}
	emvid_js_put(h->rgba, h->w, h->h, boxes, n, h->updates);
	h->x0 = h->y0 = h->x1 = h->y1 = 0;
	h->updates = 0;
}

static void EMVID_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	int i;
	++_this->hidden->updates;
	for (i = 0; i < numrects; ++i)
		EMVID_Mark(_this->hidden, rects[i].x, rects[i].y,
			rects[i].x + rects[i].w, rects[i].y + rects[i].h);
	if (_this->hidden->x0 < _this->hidden->x1)
		emvid_js_schedule();
}

/* ---- events from the page ---- */

static void EMVID_InitOSKeymap(_THIS)
{
	int i;
	for (i = 0; i < 256; ++i) emvid_keymap[i] = SDLK_UNKNOWN;
	for (i = 0; i < 26; ++i) emvid_keymap['A' + i] = (SDLKey)(SDLK_a + i);
	for (i = 0; i < 10; ++i) emvid_keymap['0' + i] = (SDLKey)(SDLK_0 + i);
	for (i = 0; i < 10; ++i) emvid_keymap[96 + i] = (SDLKey)(SDLK_KP0 + i);
	for (i = 0; i < 15; ++i) emvid_keymap[112 + i] = (SDLKey)(SDLK_F1 + i);
	emvid_keymap[8] = SDLK_BACKSPACE;
	emvid_keymap[9] = SDLK_TAB;
	emvid_keymap[12] = SDLK_CLEAR;
	emvid_keymap[13] = SDLK_RETURN;
	emvid_keymap[16] = SDLK_LSHIFT;
	emvid_keymap[17] = SDLK_LCTRL;
	emvid_keymap[18] = SDLK_LALT;
	emvid_keymap[19] = SDLK_PAUSE;
	emvid_keymap[20] = SDLK_CAPSLOCK;
	emvid_keymap[27] = SDLK_ESCAPE;
	emvid_keymap[32] = SDLK_SPACE;
	emvid_keymap[33] = SDLK_PAGEUP;
	emvid_keymap[34] = SDLK_PAGEDOWN;
	emvid_keymap[35] = SDLK_END;
	emvid_keymap[36] = SDLK_HOME;
	emvid_keymap[37] = SDLK_LEFT;
	emvid_keymap[38] = SDLK_UP;
	emvid_keymap[39] = SDLK_RIGHT;
	emvid_keymap[40] = SDLK_DOWN;
	emvid_keymap[45] = SDLK_INSERT;
	emvid_keymap[46] = SDLK_DELETE;
	emvid_keymap[91] = SDLK_LSUPER;
	emvid_keymap[92] = SDLK_RSUPER;
	emvid_keymap[93] = SDLK_MENU;
	emvid_keymap[106] = SDLK_KP_MULTIPLY;
	emvid_keymap[107] = SDLK_KP_PLUS;
	emvid_keymap[109] = SDLK_KP_MINUS;
	emvid_keymap[110] = SDLK_KP_PERIOD;
	emvid_keymap[111] = SDLK_KP_DIVIDE;
	emvid_keymap[144] = SDLK_NUMLOCK;
	emvid_keymap[145] = SDLK_SCROLLOCK;
	emvid_keymap[186] = SDLK_SEMICOLON;
	emvid_keymap[187] = SDLK_EQUALS;
	emvid_keymap[188] = SDLK_COMMA;
	emvid_keymap[189] = SDLK_MINUS;
	emvid_keymap[190] = SDLK_PERIOD;
	emvid_keymap[191] = SDLK_SLASH;
	emvid_keymap[192] = SDLK_BACKQUOTE;
	emvid_keymap[219] = SDLK_LEFTBRACKET;
	emvid_keymap[220] = SDLK_BACKSLASH;
	emvid_keymap[221] = SDLK_RIGHTBRACKET;
	emvid_keymap[222] = SDLK_QUOTE;
}

/* keyCode is the DOM's legacy key code, location its KeyboardEvent.location */
EMSCRIPTEN_KEEPALIVE void EMVID_OnKey(int down, int keyCode, int location)
{
	SDL_keysym keysym;
	if (!emvid_device) return;
	SDL_memset(&keysym, 0, sizeof(keysym));
	keysym.scancode = (Uint8)keyCode;
	keysym.sym = (keyCode >= 0 && keyCode < 256) ? emvid_keymap[keyCode] : SDLK_UNKNOWN;
	if (location == 2) {   /* the right one of a pair */
		switch (keysym.sym) {
		case SDLK_LSHIFT: keysym.sym = SDLK_RSHIFT; break;
		case SDLK_LCTRL: keysym.sym = SDLK_RCTRL; break;
		case SDLK_LALT: keysym.sym = SDLK_RALT; break;
		default: break;
		}
	} else if (location == 3 && keysym.sym == SDLK_RETURN) {
		keysym.sym = SDLK_KP_ENTER;
	}
	if (keysym.sym == SDLK_UNKNOWN) return;
	SDL_PrivateKeyboard(down ? SDL_PRESSED : SDL_RELEASED, &keysym);
}

/* kind: 0 a move, 1 a button pressed, 2 released; button as in the DOM */
EMSCRIPTEN_KEEPALIVE void EMVID_OnMouse(int kind, int button, int x, int y)
{
	static const Uint8 buttons[3] = { SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT };
	if (!emvid_device) return;
	if (x < 0) x = 0;
	if (y < 0) y = 0;
	if (x >= emvid_device->hidden->w) x = emvid_device->hidden->w - 1;
	if (y >= emvid_device->hidden->h) y = emvid_device->hidden->h - 1;
	if (kind == 0) {
		SDL_PrivateMouseMotion(0, 0, (Sint16)x, (Sint16)y);
	} else if (button >= 0 && button < 3) {
		/* A release outside the canvas still ends a press inside it */
		if (kind == 2 && !(SDL_GetMouseState(NULL, NULL) & SDL_BUTTON(buttons[button])))
			return;
		SDL_PrivateMouseButton(kind == 1 ? SDL_PRESSED : SDL_RELEASED,
			buttons[button], (Sint16)x, (Sint16)y);
	}
}

/* The page lost the keyboard: keys held now would never see their key-up. */
EMSCRIPTEN_KEEPALIVE void EMVID_OnFocus(int gained)
{
	if (!emvid_device) return;
	if (!gained) SDL_ResetKeyboard();
	SDL_PrivateAppActive(gained ? 1 : 0, SDL_APPINPUTFOCUS);
}

/* The browser leaves fullscreen on its own too (Escape): keep the flag true */
EMSCRIPTEN_KEEPALIVE void EMVID_OnFullscreen(int on)
{
	SDL_VideoDevice *_this = emvid_device;
	if (!_this || !_this->screen) return;
	if (on) {
		_this->screen->flags |= SDL_FULLSCREEN;
		if (_this->visible) _this->visible->flags |= SDL_FULLSCREEN;
	} else {
		_this->screen->flags &= ~SDL_FULLSCREEN;
		if (_this->visible) _this->visible->flags &= ~SDL_FULLSCREEN;
	}
}

static void EMVID_PumpEvents(_THIS)
{
	/* The listeners have queued the events already */
}

/* ---- the display ---- */

static int EMVID_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 32;
	vformat->BytesPerPixel = 4;
	vformat->Rmask = 0x00FF0000;
	vformat->Gmask = 0x0000FF00;
	vformat->Bmask = 0x000000FF;
	emvid_device = _this;
	return 0;
}

static SDL_Rect **EMVID_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	return (SDL_Rect **)-1;   /* any size: the page scales the canvas */
}

static void EMVID_FreeBuffers(_THIS)
{
	struct SDL_PrivateVideoData *h = _this->hidden;
	SDL_free(h->buffer);
	SDL_free(h->rgba);
	if (h->shadow) SDL_FreeSurface(h->shadow);
	h->buffer = NULL;
	h->rgba = NULL;
	h->shadow = NULL;
}

static SDL_Surface *EMVID_SetVideoMode(_THIS, SDL_Surface *current,
				int width, int height, int bpp, Uint32 flags)
{
	struct SDL_PrivateVideoData *h = _this->hidden;

	EMVID_FreeBuffers(_this);
	/* No masks: SDL's usual ones for the depth, 0x00RRGGBB at 24 and 32 */
	if (!SDL_ReallocFormat(current, bpp, 0, 0, 0, 0)) {
		SDL_SetError("Couldn't allocate new pixel format for requested mode");
		return NULL;
	}
	current->flags = flags & SDL_FULLSCREEN;
	current->w = h->w = width;
	current->h = h->h = height;
	current->pitch = SDL_CalculatePitch(current);
	h->buffer = SDL_calloc(1, current->pitch * height);
	/* Blank, as the canvas is once its size is set */
	h->rgba = SDL_calloc(1, width * height * 4);
	if (bpp != 32)
		h->shadow = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32,
			0x00FF0000, 0x0000FF00, 0x000000FF, 0);
	if (!h->buffer || !h->rgba || (bpp != 32 && !h->shadow)) {
		EMVID_FreeBuffers(_this);
		SDL_SetError("Couldn't allocate buffer for requested mode");
		return NULL;
	}
	current->pixels = h->buffer;
	h->x0 = h->y0 = h->x1 = h->y1 = 0;
	emvid_js_open(width, height);
	return current;
}

/* The screen is the only surface of the display, and needs no lock */
static int EMVID_AllocHWSurface(_THIS, SDL_Surface *surface) { return -1; }
static void EMVID_FreeHWSurface(_THIS, SDL_Surface *surface) { }
static int EMVID_LockHWSurface(_THIS, SDL_Surface *surface) { return 0; }
static void EMVID_UnlockHWSurface(_THIS, SDL_Surface *surface) { }

static int EMVID_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color *colors)
{
	return 1;   /* the palette is the surface's, which the shadow blit reads */
}

static int EMVID_ToggleFullScreen(_THIS, int on)
{
	return emvid_js_fullscreen(on);
}

/* The browser's own pointer: shown as it is, or hidden over the canvas */
struct WMcursor {
	int unused;
};

static WMcursor *EMVID_CreateWMCursor(_THIS, Uint8 *data, Uint8 *mask, int w, int h, int hot_x, int hot_y)
{
	WMcursor *cursor = (WMcursor *)SDL_calloc(1, sizeof(WMcursor));
	if (!cursor) SDL_OutOfMemory();
	return cursor;
}

static void EMVID_FreeWMCursor(_THIS, WMcursor *cursor)
{
	SDL_free(cursor);
}

static int EMVID_ShowWMCursor(_THIS, WMcursor *cursor)
{
	emvid_js_cursor(cursor != NULL);
	return 1;
}

/* At the program's end the canvas keeps its last frame: what is marked
   goes to it now, as no later microtask will find the screen. */
static void EMVID_VideoQuit(_THIS)
{
	EMVID_Present();
	emvid_js_close();
	if (_this->screen) _this->screen->pixels = NULL;
	EMVID_FreeBuffers(_this);
	emvid_device = NULL;
}

/* ---- the bootstrap ---- */

static int EMVID_Available(void)
{
	return 1;
}

static void EMVID_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_VideoDevice *EMVID_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = (SDL_VideoDevice *)SDL_calloc(1, sizeof(SDL_VideoDevice));
	if (device)
		device->hidden = (struct SDL_PrivateVideoData *)SDL_calloc(1, sizeof(*device->hidden));
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->VideoInit = EMVID_VideoInit;
	device->ListModes = EMVID_ListModes;
	device->SetVideoMode = EMVID_SetVideoMode;
	device->ToggleFullScreen = EMVID_ToggleFullScreen;
	device->SetColors = EMVID_SetColors;
	device->UpdateRects = EMVID_UpdateRects;
	device->VideoQuit = EMVID_VideoQuit;
	device->AllocHWSurface = EMVID_AllocHWSurface;
	device->LockHWSurface = EMVID_LockHWSurface;
	device->UnlockHWSurface = EMVID_UnlockHWSurface;
	device->FreeHWSurface = EMVID_FreeHWSurface;
	device->CreateWMCursor = EMVID_CreateWMCursor;
	device->FreeWMCursor = EMVID_FreeWMCursor;
	device->ShowWMCursor = EMVID_ShowWMCursor;
	device->InitOSKeymap = EMVID_InitOSKeymap;
	device->PumpEvents = EMVID_PumpEvents;
	device->free = EMVID_DeleteDevice;
	return device;
}

VideoBootStrap EMSCRIPTEN_bootstrap = {
	EMVID_DRIVER_NAME, "SDL canvas driver for Emscripten",
	EMVID_Available, EMVID_CreateDevice
};
