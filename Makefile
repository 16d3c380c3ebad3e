# Thin wrapper over CMake. ./play and ./check install the packages first.
BUILD := build
ASAN := build-asan
FUZZ := build-fuzz
DIST := build-dist
DEB := build-deb
WIN := build-win
WEB := build-web
PORT ?= 8000
JOBS := $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build builds play check test test-game test-zips asan asan-build bench fuzz fuzz-build fuzz-long data screenshots replays windows win-zip web web-zip serve-web clean

all: build

# make check's builds treat compiler warnings as errors, a player's build
# does not. Once on in a build directory, it stays on there.
WERROR ?= OFF
check: WERROR = ON
werror = [ "$(WERROR)" != ON ] || grep -q '^LUMPEKO_WERROR:BOOL=ON' $(1)/CMakeCache.txt || \
	cmake -DLUMPEKO_WERROR=ON $(1) >/dev/null

build:
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@$(call werror,$(BUILD))
	@cmake --build $(BUILD) -j$(JOBS)

# The game reads data/ relative to its working directory: run it from here.
play: build
	./$(BUILD)/lumpeko $(ARGS)

# The tests play the Windows zip under Wine and the browser zip in Chromium
# too. The three builds go side by side: the zips' libraries spend most of
# their first build in configure scripts, which keep one core busy each.
builds:
	@$(MAKE) --no-print-directory -j3 build win-zip web-zip

test: builds
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Frame sets and SDL's own buffers live until exit by design: no leak check.
asan: asan-build
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) -L unit

asan-build:
	@[ -f $(ASAN)/CMakeCache.txt ] || cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DLUMPEKO_SANITIZE=ON -DLUMPEKO_E2E=OFF
	@$(call werror,$(ASAN))
	@cmake --build $(ASAN) -j$(JOBS) --target unit_tests

check: test asan fuzz

# ./check's steps, which it runs side by side: the tests of the game itself
# while the zips build, then those of the zips (Wine's and the browsers').
test-game: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -LE '^(web|windows)$$'
test-zips: builds
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L '^(web|windows)$$' -FS replay_frames

# The frame benchmark on the dummy display, with the real data/; then the
# passes per second of the real game under Xvfb on both SDL 1.2 libraries,
# of the Windows zip under Wine and of the browser zip in Chromium, where
# they are built; last Lighthouse on the browser zip, installed into
# $(BUILD)/lighthouse on first use.
bench: build
	./$(BUILD)/lumpeko_bench
	tools/xbench.sh $(BUILD) $(WIN) $(WEB)
	tools/lighthouse.py $(BUILD) $(WEB)

# The loaders and the replays' reader under libFuzzer (clang, ASan, UBSan,
# leak check), side by side, each for FUZZ_TIME seconds from the committed seeds in
# tests/fuzz/corpus. A crash, leak or time-out fails the target; the input
# is kept as build-fuzz/crash-*. What the fuzzer learns gathers in
# build-fuzz/corpus for the next run. Each target's scratch directory goes
# when it ends, however it ends.
FUZZ_TIME ?= 15
FUZZ_FLAGS = -max_total_time=$(FUZZ_TIME) -max_len=8192 -rss_limit_mb=2048 -timeout=20 \
	-close_fd_mask=1 -print_final_stats=1
fuzz-build:
	@[ -f $(FUZZ)/CMakeCache.txt ] || cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DLUMPEKO_FUZZ=ON -DLUMPEKO_TESTS=OFF
	@cmake --build $(FUZZ) -j$(JOBS) --target fuzz_frameset fuzz_font fuzz_replay

fuzz: fuzz-build
	@for t in frameset font replay; do \
		mkdir -p $(FUZZ)/corpus/$$t; \
		echo "fuzz_$$t: $(FUZZ_TIME) s, log in $(FUZZ)/fuzz_$$t.log"; \
		( tmp=$$(mktemp -d "$${TMPDIR:-/tmp}/lumpeko-fuzz.XXXXXX") || exit 1; \
		  TMPDIR=$$tmp ./$(FUZZ)/tests/fuzz/fuzz_$$t $(FUZZ_FLAGS) -artifact_prefix=$(FUZZ)/crash-$$t- \
			$(FUZZ)/corpus/$$t tests/fuzz/corpus/$$t </dev/null >$(FUZZ)/fuzz_$$t.log 2>&1; \
		  status=$$?; rm -rf "$$tmp"; exit $$status ) & \
		eval "pid_$$t=$$!"; \
	done; \
	failed=0; \
	for t in frameset font replay; do \
		eval "wait \$$pid_$$t" || { tail -40 $(FUZZ)/fuzz_$$t.log; failed=1; continue; }; \
		grep -E '^(Done|stat::peak_rss_mb)' $(FUZZ)/fuzz_$$t.log; \
	done; \
	[ $$failed = 0 ]

fuzz-long:
	$(MAKE) fuzz FUZZ_TIME=900

# The Windows zip, $(WIN)/lumpeko-VERSION-win64.zip, and the libraries'
# source beside it. The libraries are built once, in $(WIN)/libs.
windows:
	tools/deps.sh windows
	@$(MAKE) --no-print-directory win-zip

win-zip:
	LUMPEKO_WERROR=$(WERROR) tools/windows.sh $(WIN)

# The browser zip, $(WEB)/lumpeko-VERSION-web.zip, and the libraries'
# source beside it. The libraries are built once, in $(WEB)/libs.
web:
	tools/deps.sh web
	@$(MAKE) --no-print-directory web-zip

web-zip:
	LUMPEKO_WERROR=$(WERROR) tools/web.sh $(WEB)

# The browser build served to this computer alone, at PORT.
serve-web: web
	@cd $(WEB)/site && echo "Open http://127.0.0.1:$(PORT)/ in a browser (Ctrl-C stops the server)" && \
		python3 -m http.server --bind 127.0.0.1 $(PORT) 2>/dev/null

data:
	tools/deps.sh data
	tools/gen_data.sh

# The README's pictures in docs/, drawn by the game's own code: redo them
# whenever the art changes. The same bytes come out on every run. The
# phone's come from the browser zip, once make web has built it.
screenshots: build
	tools/deps.sh data
	tools/screenshots.sh
	@zip=$$(ls $(WEB)/lumpeko-*-web.zip 2>/dev/null | sort -V | tail -n 1); \
	if [ -n "$$zip" ]; then TMPDIR=$(BUILD) tools/phoneshots.py "$$zip"; \
	else echo "No browser zip for the phone's pictures: make web, then make screenshots again"; fi

# The recorded games kept as test fixtures in tests/replays/, made by the
# game's own passes from their scripts: redo them whenever the frame sets
# of data/ or the version change.
replays: build
	tools/replays.sh

.PHONY: install uninstall dist deb

# make install PREFIX=/usr DESTDIR=/tmp/stage; the launcher is PREFIX/bin/lumpeko.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last install put in place: give it the same DESTDIR.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DLUMPEKO_BUILD_DIR=$(BUILD) -P cmake/uninstall.cmake

# The source tarball of the last commit: $(DIST)/lumpeko-VERSION.tar.gz.
dist:
	tools/release.sh dist $(DIST)

# The Debian package of that tarball, and its source package, in $(DEB)/.
deb:
	tools/deps.sh deb
	tools/release.sh deb $(DEB)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(DIST) $(DEB) $(WIN) $(WEB)
