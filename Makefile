# Tolvek: `make run` plays the bundled game, `make test` runs every test.
# Both install what is missing on a Debian 12 machine first.

# The Debian packages, per target: each target installs only what it needs.
# Building and playing: compilers, SDL and its decoders (mpg123 is included directly),
# the fonts, and sox/lame to render the bundled game's music.
RUN_PACKAGES := build-essential cmake pkg-config ccache \
	libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libmpg123-dev zlib1g-dev \
	fonts-wine sox lame libmp3lame0 python3
# The suite: GoogleTest, a virtual display for the window tests, Tiled for the map kit,
# clang-format for the layout check.
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev xvfb xauth xdotool x11-apps x11-utils tiled \
	clang-format-14
# Benchmarks and long runs: Google Benchmark, the Lua reference, instruction counts.
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev lua5.4 valgrind heaptrack time
# Fuzzing: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES := $(TEST_PACKAGES) clang-14 libclang-rt-14-dev
# The browser player: Debian's emscripten and binaryen, the tools that unpack and build the
# SDL family from Debian's source packages, node for the checks, and chromium to run the
# page headless. npm comes with the machine's nodejs where that one bundles it.
WEB_PACKAGES := $(RUN_PACKAGES) emscripten binaryen dpkg-dev xz-utils bzip2 autoconf automake autotools-dev \
	libtool make nodejs chromium

BUILD ?= build
# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer. Its window runs
# draw with SDL's software renderer: LeakSanitizer's check at exit can crash ("Tracer caught
# signal 11") while the worker threads of a software GL driver (Xvfb's) are still alive.
SAN_BUILD ?= build-asan
SAN_ENV := SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0
JOBS  ?= $(shell nproc)
# ccache for every build; paths are rewritten relative to the parent folder, so a fresh
# clone beside the last one hits the same cache.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= true
CMAKE_LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-run deps-test deps-bench deps-fuzz deps-web build build-run build-sanitize run test \
	test-plain test-sanitize bench clean

all: build

# install-missing PACKAGES...: apt-get installs the ones that are not installed yet.
define install-missing
	@missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps-run:
	$(call install-missing,$(RUN_PACKAGES))
deps-test:
	$(call install-missing,$(TEST_PACKAGES))
deps-bench:
	$(call install-missing,$(BENCH_PACKAGES))
deps-fuzz:
	$(call install-missing,$(FUZZ_PACKAGES))
deps-web:
	$(call install-missing,$(WEB_PACKAGES) $(if $(shell command -v npm),,npm))
deps: deps-bench deps-fuzz

# The bundled game's music is rendered once into MUSIC_CACHE and shared by every build.
MUSIC_CACHE ?= $(CURDIR)/build-music
CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_LAUNCHER) -DTOLVEK_MUSIC_CACHE=$(MUSIC_CACHE)

# The engine, the kit and the suite; benchmarks are built by `make bench` only.
build: deps-test
	$(CONFIGURE) -B $(BUILD) -DTOLVEK_TESTS=ON -DTOLVEK_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Just what playing needs: the engine and the bundled game.
build-run: deps-run
	$(CONFIGURE) -B $(BUILD) -DTOLVEK_TESTS=OFF -DTOLVEK_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tolvek game bundled_music

run: build-run
	$(BUILD)/tolvek

# Every test: the suite in the plain and the sanitizer build, then the browser tests.
test: test-plain test-sanitize test-web

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build-sanitize: deps-test
	$(CONFIGURE) -B $(SAN_BUILD) -DTOLVEK_TESTS=ON -DTOLVEK_SANITIZE=ON -DTOLVEK_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

bench: deps-bench
	$(CONFIGURE) -B $(BUILD) -DTOLVEK_TESTS=ON -DTOLVEK_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	BUILD=$(BUILD) bench/run

# The C++ sources in the project's layout (.clang-format); the suite checks it (sh_format).
FORMAT_DIRS := audio bench engine fuzz magic platform script tests tools world
.PHONY: format
format: deps-test
	find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format-14 -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(MUSIC_CACHE) $(WEB_OUT) $(WASM_BUILD)

# Fuzzing: every libFuzzer target (fuzz/) for FUZZ_SECONDS on its corpus, built with
# clang into FUZZ_BUILD; crashes are saved under FUZZ_BUILD/artifacts/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DTOLVEK_FUZZ=ON -DTOLVEK_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_BUILD)

# The browser player. `make web` builds build-web/: the page, the engine as WebAssembly and
# the bundled game beside it; serve that folder (python3 -m http.server) and open it.
# The SDL family for WebAssembly is built from Debian's sources by tools/web/deps.sh, once
# per machine, into a cache outside the tree (TOLVEK_WEB_CACHE, default ~/.cache/tolvek-web).
WEB_OUT ?= build-web
WASM_BUILD ?= build-wasm
# emcc runs Debian's node modules, and a real python3 (a shim on the PATH slows every call).
WEB_ENV := NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs $(if $(wildcard /usr/bin/python3),EMSDK_PYTHON=/usr/bin/python3)
.PHONY: web web-deps web-engine test-web
web-deps: deps-web
	@$(WEB_ENV) nice -n 19 tools/web/deps.sh >/dev/null
web-engine: web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WASM_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		$(CMAKE_LAUNCHER) \
		-DTOLVEK_WEB_DEPS="$$(tools/web/deps.sh --print)"
	$(WEB_ENV) nice -n 19 cmake --build $(WASM_BUILD) -j $(JOBS) --target tolvek
web: web-engine deps-run
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE) -B $(BUILD) -DTOLVEK_TESTS=OFF -DTOLVEK_BENCH=OFF
	nice -n 19 cmake --build $(BUILD) -j $(JOBS) --target tolvek tolvek-tool game bundled_music
	mkdir -p $(BUILD)/web
	cp web/index.html web/tolvek-page.js $(WASM_BUILD)/tolvek.js $(WASM_BUILD)/tolvek.wasm $(BUILD)/web/
	$(BUILD)/tolvek-tool web-export $(BUILD)/main $(WEB_OUT)

# The browser tests: headless chromium (puppeteer-core from tests/web/package-lock.json, no
# browser download) against build-web served on 127.0.0.1, and the engine in node against
# the native build, screenshot for screenshot.
test-web: web
	cd tests/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
		npm ci --no-audit --no-fund --ignore-scripts; }
	TOLVEK_BUILD=$(abspath $(BUILD)) TOLVEK_WEB=$(abspath $(WEB_OUT)) node --test tests/web/*.test.mjs
