// The release this page is, and the game's files that belong to it:
// tools/web.sh fills in the release (a hash of the page, its modules, the
// service worker and the files) and each file's size over the wire, the
// SHA-256 of its bytes, gzipped and unpacked (the game's bytes, which the
// page checks), its size unpacked, for the data the pictures whose rows
// tools/rowfilter.c filtered (unfilter.js undoes them); and
// the size of the largest replay the game reads (kLargestReplay in
// src/shell/replay.h).
var RELEASE = '@RELEASE@';
var FILES = @FILES@;
var LARGEST_REPLAY = @LARGEST_REPLAY@;
export { RELEASE, FILES, LARGEST_REPLAY };
