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

/* WebAudio as an SDL 1.2 audio device, for programs built with Emscripten.

   Built without threads, SDL takes a driver whose OpenAudio returns 1 as
   one that calls the mixing callback itself (SDL_audio.c: "interrupt
   driven audio, without thread"). EMAUD_Fill runs SDL's callback for a
   buffer, as SDL_RunAudio would, on the browser's main thread, between
   the program's main loop iterations. Where the browser has AudioWorklets
   (a secure page), the buffers go to the page's module speaker.js
   (Module.sdlSpeaker, its URL), which plays them from a queue on the
   audio thread and says as it goes how much has played: a few frames'
   worth are kept queued, filled up as they play. Elsewhere a
   ScriptProcessorNode asks for each buffer. Browsers start sound only
   after a gesture: the page's first context is made at its first key,
   click or tap, and resumes at the first that the browser lets start it. */

#include <emscripten.h>

#include "SDL_audio.h"
#include "../SDL_audiomem.h"
#include "../SDL_audio_c.h"
#include "../SDL_sysaudio.h"

#include "SDL_emscriptenaudio.h"

#define EMAUD_DRIVER_NAME "emscripten"

/* The ScriptProcessorNode's buffer, at least: the main thread that fills
   it also runs the program, and a buffer of SDL's usual 2048 frames (46
   ms) ran dry there now and then. The node then asks for several of SDL's
   buffers at once. */
#define EMAUD_NODE_FRAMES 4096

/* What the worklet's queue holds at least, once it is told how much has
   played: the main thread may be this late with the next buffer. A sound
   waits for it to play, and for the next buffer mixed. Each time the
   queue runs dry it holds a quarter more, up to twice as much: a page
   whose thread is often late (a slow engine, a busy machine) plays late
   rather than broken. 4096 frames, 93 ms, as the ScriptProcessorNode's
   buffer: a busy machine's thread was late by more than 3072. The sound
   starts with the round, when the thread is busiest: the queue starts
   twice as long, and comes down a quarter for each second played
   without running dry. */
#define EMAUD_QUEUE_FRAMES 4096

/* The open device, for the node's callback */
static SDL_AudioDevice *emaud_device = NULL;

/* The context and its node, on Module.sdlAudio. The sample rate is the
   one asked for where the browser allows it. Each buffer is "frames" long.
   The first context a page makes holds its thread up for long (120 ms
   here, waiting on the browser's audio service) and plays nothing before
   a gesture anyway: until the page has had one, the context comes at the
   first key, click or tap, in its handler, as Safari wants. The worklet's
   node comes once its module has loaded; the ScriptProcessorNode asks for
   "parts" of SDL's buffers at a time. */
EM_JS(int, emaud_js_open, (int freq, int channels, int frames, int parts, int queue), {
	var AudioContext = window.AudioContext || window.webkitAudioContext;
	if (!AudioContext) return 0;
	var a = { context: null, node: null, stop: null, closed: false, sent: 0, played: 0, starved: 0,
		queue: 2 * queue, steady: 0 };
	var play = function(node) {
		if (a.closed) return;
		a.node = node;
		node.connect(a.context.destination);
	};
	var processor = function() {
		if (a.closed) return;
		var node = a.context.createScriptProcessor(frames * parts, 0, channels);
		node.onaudioprocess = function(e) {
			var out = e.outputBuffer;
			for (var part = 0; part < parts; ++part) {
				var p = _EMAUD_Fill();
				for (var c = 0; c < channels; ++c) {
					var d = out.getChannelData(c);
					var at = part * frames;
					if (!p) { d.fill(0, at, at + frames); continue; }
					/* signed 16-bit samples, channels interleaved */
					for (var i = 0, s = (p >> 1) + c; i < frames; ++i, s += channels)
						d[at + i] = HEAP16[s] / 32768;
				}
			}
		};
		play(node);
	};
	var worklet = function() {
		if (a.closed) return;
		var context = a.context;
		var node = new AudioWorkletNode(context, "lumpeko-speaker", {
			numberOfInputs: 0, outputChannelCount: [channels], processorOptions: { channels: channels } });
		var feed = function() {
			while (!a.closed && a.sent - a.played < a.queue) {
				var p = _EMAUD_Fill();
				var n = frames * channels;
				var b = p ? HEAP16.slice(p >> 1, (p >> 1) + n) : new Int16Array(n);
				node.port.postMessage(b, [b.buffer]);
				a.sent += frames;
			}
		};
		node.port.onmessage = function(e) {
			if (e.data.starved > a.starved) {
				a.queue = Math.min(a.queue + queue / 4, 2 * queue);
				a.steady = e.data.played;
			} else if (a.queue > queue && e.data.played - a.steady >= context.sampleRate) {
				a.queue -= queue / 4;
				a.steady = e.data.played;
			}
			a.played = e.data.played;
			a.starved = e.data.starved;
			feed();
		};
		play(node);
		feed();
	};
	/* The context, and its node: false when the browser makes none */
	var make = function() {
		var context;
		try {
			context = new AudioContext({ sampleRate: freq });
		} catch (e) {
			try { context = new AudioContext(); } catch (e2) { return false; }
		}
		a.context = context;
		var url = Module["sdlSpeaker"];
		var loaded = null;
		if (url && context.audioWorklet) {
			try { loaded = context.audioWorklet.addModule(url); } catch (e) { loaded = null; }
		}
		if (loaded)
			loaded.then(worklet, processor);
		else
			processor();
		return true;
	};
	/* A touch lets the sound start when the finger lifts, not when it lands,
	   and a gesture the browser does not count leaves the context suspended:
	   keep asking at every gesture until it runs. */
	var gestures = ["keydown", "mousedown", "pointerdown", "pointerup", "touchend"];
	a.stop = function() {
		gestures.forEach(function(g) { window.removeEventListener(g, resume, true); });
	};
	var resume = function() {
		if (!a.context && !make()) {
			a.stop();
			return;
		}
		if (a.context.state === "suspended")
			a.context.resume().then(function() { if (a.context.state === "running") a.stop(); },
				function() {});
		else
			a.stop();
	};
	var active = navigator.userActivation && navigator.userActivation.hasBeenActive;
	if (active && !make()) return 0;
	if (!a.context || a.context.state === "suspended")
		gestures.forEach(function(g) { window.addEventListener(g, resume, true); });
	Module["sdlAudio"] = a;
	return a.context ? a.context.sampleRate : freq;
});

EM_JS(void, emaud_js_close, (void), {
	var a = Module["sdlAudio"];
	if (!a) return;
	a.closed = true;
	a.stop();
	if (a.node) {
		if (a.node.port) a.node.port.onmessage = null;
		a.node.onaudioprocess = null;
		a.node.disconnect();
	}
	if (a.context) a.context.close();
	Module["sdlAudio"] = null;
});

/* One of SDL's buffers of sound, or null for silence */
EMSCRIPTEN_KEEPALIVE Uint8 *EMAUD_Fill(void)
{
	SDL_AudioDevice *audio = emaud_device;
	struct SDL_PrivateAudioData *h;
	SDL_AudioSpec *out;

	if (!audio) return NULL;
	h = audio->hidden;
	out = h->format;
	if (!audio->enabled || audio->paused) {
		SDL_memset(h->mixbuf, out->silence, h->mixlen);
	} else if (audio->convert.needed) {
		SDL_memset(audio->convert.buf, out->silence, audio->convert.len);
		out->callback(out->userdata, audio->convert.buf, audio->convert.len);
		SDL_ConvertAudio(&audio->convert);
		SDL_memcpy(h->mixbuf, audio->convert.buf, audio->convert.len_cvt);
	} else {
		SDL_memset(h->mixbuf, out->silence, h->mixlen);
		out->callback(out->userdata, h->mixbuf, h->mixlen);
	}
	return h->mixbuf;
}

static int EMAUD_OpenAudio(_THIS, SDL_AudioSpec *out)
{
	int rate;
	int frames = 256;

	/* What the node plays: 16-bit samples, mono or stereo, and a power of
	   two from 256 to 16384 frames in a buffer */
	out->format = AUDIO_S16SYS;
	if (out->channels > 2) out->channels = 2;
	while (frames < out->samples && frames < 16384) frames *= 2;
	out->samples = frames;
	rate = emaud_js_open(out->freq, out->channels, frames, (EMAUD_NODE_FRAMES + frames - 1) / frames,
		EMAUD_QUEUE_FRAMES);
	if (rate <= 0) {
		SDL_SetError("The browser offers no WebAudio");
		return -1;
	}
	out->freq = rate;
	SDL_CalculateAudioSpec(out);
	_this->hidden->mixlen = out->size;
	_this->hidden->mixbuf = (Uint8 *)SDL_AllocAudioMem(out->size);
	if (!_this->hidden->mixbuf) {
		emaud_js_close();
		SDL_OutOfMemory();
		return -1;
	}
	SDL_memset(_this->hidden->mixbuf, out->silence, out->size);
	_this->hidden->format = out;
	emaud_device = _this;
	return 1;   /* no thread: the page's thread fills each buffer */
}

static void EMAUD_CloseAudio(_THIS)
{
	emaud_js_close();
	emaud_device = NULL;
	if (_this->hidden->mixbuf) SDL_FreeAudioMem(_this->hidden->mixbuf);
	_this->hidden->mixbuf = NULL;
}

/* One thread: the callback never runs while the program does */
static void EMAUD_LockAudio(_THIS) { }
static void EMAUD_UnlockAudio(_THIS) { }

static int EMAUD_Available(void)
{
	return 1;
}

static void EMAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_AudioDevice *EMAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *device = (SDL_AudioDevice *)SDL_calloc(1, sizeof(SDL_AudioDevice));
	if (device)
		device->hidden = (struct SDL_PrivateAudioData *)SDL_calloc(1, sizeof(*device->hidden));
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->OpenAudio = EMAUD_OpenAudio;
	device->CloseAudio = EMAUD_CloseAudio;
	device->LockAudio = EMAUD_LockAudio;
	device->UnlockAudio = EMAUD_UnlockAudio;
	device->free = EMAUD_DeleteDevice;
	return device;
}

AudioBootStrap EMSCRIPTENAUD_bootstrap = {
	EMAUD_DRIVER_NAME, "SDL WebAudio driver for Emscripten",
	EMAUD_Available, EMAUD_CreateDevice
};
