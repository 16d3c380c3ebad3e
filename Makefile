# Thin wrapper over CMake. ./play and ./check install the packages first.
BUILD := build
ASAN := build-asan
JOBS := $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build play check test asan data clean

all: build

build:
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD) -j$(JOBS)

# The game reads data/ relative to its working directory: run it from here.
play: build
	./$(BUILD)/lumpeko

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Frame sets and SDL's own buffers live until exit by design: no leak check.
asan:
	@[ -f $(ASAN)/CMakeCache.txt ] || cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DLUMPEKO_SANITIZE=ON -DLUMPEKO_E2E=OFF
	@cmake --build $(ASAN) -j$(JOBS) --target unit_tests
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) -L unit

check: test asan

data:
	tools/deps.sh data
	tools/gen_data.sh

.PHONY: install uninstall

# make install PREFIX=/usr DESTDIR=/tmp/stage; the launcher is PREFIX/bin/lumpeko.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last install put in place: give it the same DESTDIR.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DLUMPEKO_BUILD_DIR=$(BUILD) -P cmake/uninstall.cmake

clean:
	rm -rf $(BUILD) $(ASAN)
