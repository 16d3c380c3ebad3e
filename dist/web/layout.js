// Where the game's frame and the touch controls go in a window. A plain
// script in the page's head, run before anything is drawn: the first
// picture of the page already has the frame where it stays, and nothing
// moves once the modules come. layout() is the rule and touches no DOM;
// fit() puts the page that way through the style's custom properties on
// <html>, which the style reads from the first paint on.
(function (exports) {
  'use strict';

  // The game's own frame, in pixels.
  var WIDTH = 1024;
  var HEIGHT = 600;
  var KEYS = ['up', 'down', 'left', 'right', 'space', 'm'];

  // The frame fills a window of W x H CSS pixels as far as its
  // proportions, and the touch controls when there are any, allow.
  // Returns the frame's size and whether it is larger than its pixels
  // (up); with touch also its place, the controls' arrangement (how),
  // their size and gap, and where each one goes, by its key:
  // {up: [x, y], ...}.
  function layout(W, H, touch) {
    var controls = touch ? placeControls(W, H) : { box: [0, 0, W, H] };
    var box = controls.box;
    var scale = Math.min(box[2] / WIDTH, box[3] / HEIGHT);
    var w = Math.floor(WIDTH * scale), h = Math.floor(HEIGHT * scale);
    var frame = { width: w, height: h, left: null, top: null };
    if (touch) {
      frame.left = box[0] + Math.floor((box[2] - w) / 2);
      frame.top = box[1] + Math.floor((box[3] - h) / 2);
    }
    return Object.assign({ frame: frame, up: scale > 1 }, controls);
  }

  // Two groups of three, one for each thumb: the throw and the swear on
  // the left, the beer and the whisk on the right, the sound and the start
  // beside them. Either in columns beside the frame, or under it in rows
  // or columns: whichever leaves the frame largest. box is what is left
  // for the frame, [x, y, width, height].
  function placeControls(W, H) {
    var g = Math.max(8, Math.round(Math.min(W, H) * 0.025));
    var best = null;
    for (var s = Math.min(96, Math.max(56, Math.round(Math.min(W, H) * 0.2))); !best && s >= 48; s -= 8) {
      var side = s + 2 * g, column = 3 * s + 4 * g;
      var ways = [['sides', side, 0, W - 2 * side, H, H >= column],
                  ['rows', 0, 0, W, H - side, W >= 2 * column],
                  ['columns', 0, 0, W, H - column, true]];
      for (var i = 0; i < ways.length; i++) {
        var c = ways[i];
        var scale = Math.min(c[3] / WIDTH, c[4] / HEIGHT);
        if (c[5] && scale > 0 && (!best || scale > best.scale))
          best = { how: c[0], box: [c[1], c[2], c[3], c[4]], scale: scale, size: s, gap: g };
      }
    }
    if (!best) best = { how: 'columns', box: [0, 0, W, H], size: 48, gap: 0 };
    s = best.size;
    g = best.gap;
    var step = s + g;
    var at = {};
    if (best.how === 'rows') {
      // From the edges in: the throw and the whisk under the thumbs
      ['up', 'down', 'm'].forEach(function (k, i) { at[k] = [g + i * step, H - step]; });
      ['right', 'left', 'space'].forEach(function (k, i) { at[k] = [W - (i + 1) * step, H - step]; });
    } else {
      // Top down: the sound and the start up high, the throw and the whisk
      // lowest
      var top = best.how === 'sides' ? g : H - 3 * step;
      [['m', 'space', top], ['down', 'left', H - 2 * step], ['up', 'right', H - step]].forEach(function (r) {
        at[r[0]] = [g, r[2]];
        at[r[1]] = [W - step, r[2]];
      });
    }
    return { how: best.how, box: best.box, size: s, gap: g, at: at };
  }

  // A screen that says it has touch gets the controls from the start.
  function touchScreen() {
    return navigator.maxTouchPoints > 0 || !!(window.matchMedia && matchMedia('(any-pointer: coarse)').matches);
  }

  var touchNow = false;

  // The page laid out for its window, with the touch controls or without.
  // Runs before <body> exists: the style places the frame and the
  // controls from <html>'s properties, and html.touch shows the controls.
  function fit(touch) {
    touchNow = touch;
    var root = document.documentElement;
    var l = layout(root.clientWidth, root.clientHeight, touch);
    var set = function (name, px) { root.style.setProperty('--' + name, px + 'px'); };
    root.classList.toggle('touch', touch);
    root.classList.toggle('up', l.up);
    set('frame-width', l.frame.width);
    set('frame-height', l.frame.height);
    if (touch) {
      set('frame-left', l.frame.left);
      set('frame-top', l.frame.top);
      set('control', l.size);
      set('control-font', Math.round(l.size * 0.15));
      KEYS.forEach(function (k) {
        set(k + '-x', l.at[k][0]);
        set(k + '-y', l.at[k][1]);
      });
    }
    var pad = document.getElementById('pad');
    if (pad) pad.hidden = !touch;
  }

  exports.layout = layout;
  exports.WIDTH = WIDTH;
  exports.HEIGHT = HEIGHT;
  if (typeof document === 'undefined') return;
  exports.fit = fit;
  exports.touchUi = function () { return touchNow; };
  fit(touchScreen());
  window.addEventListener('resize', function () { fit(touchNow); });
  document.addEventListener('DOMContentLoaded', function () { fit(touchNow); });
})(typeof module === 'object' ? module.exports : (window.lumpekoLayout = {}));
