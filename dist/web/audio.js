// The sound's context for the first game, at the game's rate, with the
// worklet's module (speaker.js) loading into it where the browser has
// worklets: made before the page's first paint, as Chromium holds the
// page's thread up for about 100 ms over a page's first context, waiting
// on its audio service. Later nothing is to wait for: the player's first
// key plays at once. It plays nothing before a gesture; game.js hands it
// to the first game, whose sound driver makes one of its own where this
// failed.
window.lumpekoAudio = (() => {
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  try {
    const context = AudioContext ? new AudioContext({ sampleRate: 44100 }) : null;
    let loaded = null;
    if (context && context.audioWorklet) {
      loaded = context.audioWorklet.addModule('speaker.js');
      // The driver hears of a failure, and plays without the worklet.
      loaded.catch(() => {});
    }
    return context && { context, loaded };
  } catch (e) {
    return null;
  }
})();
