# Tolvek: `make run` plays the bundled game, `make test` runs every test.
# Both install what is missing on a Debian 12 machine first.

# Every Debian package the project needs, in one place.
PACKAGES := build-essential cmake pkg-config \
	libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev fonts-wine \
	libgtest-dev libgmock-dev libbenchmark-dev \
	xvfb xauth xdotool x11-apps lua5.4 valgrind heaptrack sox lame libmp3lame0 \
	zlib1g-dev tiled clang-14 libclang-rt-14-dev time python3 ccache

BUILD ?= build
# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer.
SAN_BUILD ?= build-asan
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0
JOBS  ?= $(shell nproc)
# ccache for every build; paths are rewritten relative to the parent folder, so a fresh
# clone beside the last one hits the same cache.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= true
CMAKE_LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build build-sanitize run test test-plain test-sanitize bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_LAUNCHER)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tolvek

test: test-plain test-sanitize

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_LAUNCHER) -DTOLVEK_SANITIZE=ON -DTOLVEK_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

bench: build
	BUILD=$(BUILD) bench/run

clean:
	rm -rf $(BUILD) $(SAN_BUILD)

# Fuzzing: every libFuzzer target (fuzz/) for FUZZ_SECONDS on its corpus, built with
# clang into FUZZ_BUILD; crashes are saved under FUZZ_BUILD/artifacts/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DTOLVEK_FUZZ=ON -DTOLVEK_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_BUILD)
