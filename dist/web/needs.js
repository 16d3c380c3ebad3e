// What the page needs before anything else, as a plain script: the page's
// modules do not even load from a file opened in the browser, and a
// browser that lacks what the game needs says nothing either. What is
// missing shows in the status note and in document.body.dataset.error,
// where the modules stop.
(function () {
  'use strict';
  var why = '';
  if (location.protocol === 'file:') {
    why = 'Lumpeko cannot start from a file opened in the browser. Serve this folder with a web ' +
          'server, for example "python3 -m http.server" in it, and open the address it gives ' +
          '(README.txt tells more).';
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    why = 'Lumpeko needs WebAssembly, which this browser does not offer or has turned off. ' +
          'A current Firefox, Chrome, Edge or Safari runs it.';
  } else if (typeof DecompressionStream !== 'function') {
    why = 'Lumpeko needs a current browser (one that unpacks gzip, like every current Firefox, Chrome, ' +
          'Edge or Safari).';
  }
  if (!why) return;
  document.getElementById('status-text').textContent = why;
  document.getElementById('said').textContent = why;
  document.getElementById('progress').hidden = true;
  document.getElementById('status').hidden = false;
  document.body.dataset.error = why;
})();
