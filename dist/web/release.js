// The release this page is, and the game's files that belong to it:
// tools/web.sh fills in the release (a hash of the page, its modules, the
// service worker and the files) and each file's size over the wire, the
// SHA-256 of its bytes, gzipped and unpacked, and its size unpacked.
var RELEASE = '@RELEASE@';
var FILES = @FILES@;
export { RELEASE, FILES };
