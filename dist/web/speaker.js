// The game's sound on the browser's audio thread (an AudioWorklet's
// module): the page's thread mixes it a buffer at a time (SDL's audio
// driver, in lumpeko.js) and posts each here, where it waits in a queue
// and plays 128 frames at a time. The driver hears how much has played,
// to keep the queue short: what is queued is how late a sound comes.

// How often the driver hears how much has played, in frames.
const REPORT_EVERY = 512;

// Buffers of 16-bit samples, channels interleaved, played in order.
// played counts the frames played from them; starved the frames of
// silence played for want of sound since the first buffer came.
export class Queue {
  constructor(channels) {
    this.channels = channels;
    this.buffers = [];
    this.at = 0;
    this.played = 0;
    this.starved = 0;
    this.told = 0;
  }

  push(samples) {
    this.buffers.push(samples);
  }

  // Fills the output's channels (Float32Arrays of one length), silence
  // where the queue runs dry, and says whether the driver should hear of
  // it now.
  play(out) {
    const n = out[0].length;
    const channels = this.channels;
    let i = 0;
    while (i < n && this.buffers.length) {
      const b = this.buffers[0];
      const take = Math.min(n - i, b.length / channels - this.at);
      for (let c = 0; c < out.length; c++) {
        const d = out[c];
        for (let k = 0, s = this.at * channels + Math.min(c, channels - 1); k < take; k++, s += channels)
          d[i + k] = b[s] / 32768;
      }
      i += take;
      this.at += take;
      this.played += take;
      if (this.at * channels === b.length) {
        this.buffers.shift();
        this.at = 0;
      }
    }
    const short = i < n;
    if (short) {
      for (const d of out) d.fill(0, i);
      if (this.played) this.starved += n - i;
    }
    // Once it runs dry, at once: the driver is late.
    if (this.played - this.told < REPORT_EVERY && !(short && this.played !== this.told)) return false;
    this.told = this.played;
    return true;
  }
}

if (typeof registerProcessor === 'function') {
  registerProcessor('lumpeko-speaker', class extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.queue = new Queue(options.processorOptions.channels);
      this.port.onmessage = (e) => this.queue.push(e.data);
    }

    process(inputs, outputs) {
      const q = this.queue;
      if (q.play(outputs[0])) this.port.postMessage({ played: q.played, starved: q.starved });
      return true;
    }
  });
}
