#!/usr/bin/env bash
# Builds the SDL2 family and its decoders for WebAssembly from Debian's own source packages,
# once per machine, into a cache folder keyed by the versions. Prints the folder (the prefix
# with include/ and lib/) on its last line.
#
#   tools/web/deps.sh            build if missing, print the prefix
#   tools/web/deps.sh --print    print the prefix the current versions would use, build nothing
#
# The sources come from the machine's own apt sources (their deb lines read as deb-src) through
# a private apt folder beside the cache; nothing is fetched from anywhere else. The versions
# are those of the packages the native build uses where they are installed, else the pinned
# ones below. TOLVEK_WEB_CACHE overrides the cache folder.
set -euo pipefail

REVISION=2   # raise when the build steps below change what they produce
CACHE_ROOT=${TOLVEK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvek-web}
JOBS=${JOBS:-$(nproc)}
HERE=$(cd "$(dirname "$0")" && pwd)

# source package, the binary package whose installed version is tried first, and a pinned
# version known to be on the mirror (a mirror keeps only the newest security update).
PACKAGES=(
    "zlib        zlib1g            1:1.2.13.dfsg-1"
    "libpng1.6   libpng16-16       1.6.39-2+deb12u5"
    "freetype    libfreetype6      2.12.1+dfsg-5+deb12u4"
    "harfbuzz    libharfbuzz0b     6.0.0+dfsg-3"
    "libsdl2     libsdl2-2.0-0     2.26.5+dfsg-1"
    "libsdl2-image libsdl2-image-2.0-0 2.6.3+dfsg-1"
    "libsdl2-ttf libsdl2-ttf-2.0-0 2.20.1+dfsg-2"
    "libmodplug  libmodplug1       1:0.8.9.0-3"
    "mpg123      libmpg123-0       1.31.2-1+deb12u1"
    "libsdl2-mixer libsdl2-mixer-2.0-0 2.6.2+dfsg-2"
)

die() { echo "tools/web/deps.sh: $*" >&2; exit 1; }

command -v emcc >/dev/null || die "emcc is missing: run 'make deps-web' first"
EM_VERSION=$(dpkg-query -W -f '${Version}' emscripten 2>/dev/null || emcc --version | head -1)

# The version of each source package: the installed one's, else the pinned one.
declare -A VERSION PINNED
for line in "${PACKAGES[@]}"; do
    read -r src bin pinned <<<"$line"
    PINNED[$src]=$pinned
    installed=$(dpkg-query -W -f '${db:Status-Abbrev} ${source:Version}' "$bin" 2>/dev/null || true)
    case $installed in
        ii*) VERSION[$src]=${installed##* } ;;
        *) VERSION[$src]=$pinned ;;
    esac
done

versions() { for line in "${PACKAGES[@]}"; do read -r src _ <<<"$line"; echo "$src ${VERSION[$src]}"; done; }
KEY="em${EM_VERSION%%~*}-$( { echo "revision $REVISION"; echo "emscripten $EM_VERSION"; versions; } | sha256sum | cut -c1-12)"
PREFIX="$CACHE_ROOT/$KEY"

if [ "${1:-}" = "--print" ]; then echo "$PREFIX"; exit 0; fi
if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/$KEY.lock"
if ! flock -n 9; then
    echo "Waiting for another build of the web dependencies ($KEY) ..." >&2
    flock 9
fi
if [ -f "$PREFIX/.complete" ]; then echo "$PREFIX"; exit 0; fi

# An interrupted build goes on where it stopped: each package that is installed leaves a
# stamp in WORK, and a package's own build folder is kept until the whole build is done.
echo "Building the web dependencies into $PREFIX (once per machine) ..." >&2
WORK="$CACHE_ROOT/$KEY.work"
mkdir -p "$WORK/src" "$WORK/logs" "$PREFIX"

# emcc wants Debian's node modules and a real python (a shim on the PATH slows every call).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

# --- the sources, through a private apt folder --------------------------------------------
APT="$CACHE_ROOT/apt"
mkdir -p "$APT/sources.list.d" "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/preferences.d"
: >"$APT/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$APT/sources.list"
fi
rm -f "$APT/sources.list.d/"*
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    case $f in
        *.sources) sed 's/^Types:.*/Types: deb-src/' "$f" >"$APT/sources.list.d/$(basename "$f")" ;;
        *.list) sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$APT/sources.list.d/$(basename "$f")" ;;
    esac
done
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/sources.list.d"
    -o "Dir::Etc::Preferences=$APT/preferences" -o "Dir::Etc::PreferencesParts=$APT/preferences.d"
    -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1")
apt-get "${APT_OPTS[@]}" -qq update >"$WORK/logs/apt-update.log" 2>&1 ||
    die "apt-get update of the source lists failed (see $WORK/logs/apt-update.log)"

# download SRC VERSION INTO: the source package's files, unpacked with its patches applied.
# apt checks every file against the signed source lists; a file that is missing on the mirror
# (an upstream signature, say) is no reason to give up while dpkg-source can unpack the rest.
download() {
    local src=$1 version=$2 into=$3 log=$4
    rm -rf "$into" && mkdir -p "$into"
    (cd "$into" && apt-get "${APT_OPTS[@]}" -qq --download-only source "$src=$version") >>"$log" 2>&1
    local dsc
    dsc=$(find "$into" -maxdepth 1 -name '*.dsc' | head -1)
    [ -n "$dsc" ] && (cd "$into" && dpkg-source --no-check -x "$(basename "$dsc")" unpacked) >>"$log" 2>&1
}

fetch() {   # fetch SRC: unpacks the source package into $WORK/src/SRC
    local src=$1 version=${VERSION[$1]} into="$WORK/fetch-$1" log="$WORK/logs/fetch-$1.log"
    if [ -d "$WORK/src/$src" ]; then
        VERSION[$src]=$(cat "$WORK/version-$src")
        return
    fi
    : >"$log"
    if ! download "$src" "$version" "$into" "$log"; then
        [ "$version" != "${PINNED[$src]}" ] && download "$src" "${PINNED[$src]}" "$into" "$log" ||
            die "cannot fetch the source of $src $version (nor ${PINNED[$src]}) from the apt sources; see $log"
        echo "  $src $version is not on the mirror; took ${PINNED[$src]}" >&2
        VERSION[$src]=${PINNED[$src]}
    fi
    echo "${VERSION[$src]}" >"$WORK/version-$src"
    mv "$into/unpacked" "$WORK/src/$src"
    rm -rf "$into"
    if [ "$src" = libsdl2 ]; then
        # SDL's silent output needs a thread of its own; a page has none (see the patch).
        patch -d "$WORK/src/libsdl2" -p1 -s <"$HERE/sdl-silent-audio-without-threads.patch" ||
            die "the SDL patch does not apply to libsdl2 ${VERSION[libsdl2]}"
    fi
}

# --- the build ------------------------------------------------------------------------------
export CFLAGS="-O2" CXXFLAGS="-O2"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""

cmake_build() {   # cmake_build SRC [cmake options...]
    local src=$1; shift
    [ -f "$WORK/done-$src" ] && return
    echo "  $src ${VERSION[$src]}" >&2
    {
        emcmake cmake -S "$WORK/src/$src" -B "$WORK/build-$src" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
            -DBUILD_SHARED_LIBS=OFF "$@" &&
        cmake --build "$WORK/build-$src" -j "$JOBS" &&
        cmake --install "$WORK/build-$src"
    } >"$WORK/logs/$src.log" 2>&1 || { tail -30 "$WORK/logs/$src.log" >&2; die "building $src failed (log: $WORK/logs/$src.log)"; }
    touch "$WORK/done-$src"
}

configure_build() {   # configure_build SRC [configure options...]; MAKE_TARGET: what to make
    local src=$1; shift
    [ -f "$WORK/done-$src" ] && return
    echo "  $src ${VERSION[$src]}" >&2
    # zlib's own configure knows no --host; the autotools ones cross-compile with it.
    local host=--host=wasm32-unknown-emscripten
    [ -f "$WORK/src/$src/config.sub" ] || [ -f "$WORK/src/$src/build/config.sub" ] || host=
    (
        cd "$WORK/src/$src" &&
        # The machine's config.sub knows the wasm32 target (as Debian's own builds refresh it).
        find . -name config.sub -exec cp /usr/share/misc/config.sub {} \; &&
        find . -name config.guess -exec cp /usr/share/misc/config.guess {} \; &&
        emconfigure ./configure --prefix="$PREFIX" $host "$@" &&
        emmake make -j "$JOBS" ${MAKE_TARGET:-} &&
        emmake make install
    ) >"$WORK/logs/$src.log" 2>&1 || { tail -30 "$WORK/logs/$src.log" >&2; die "building $src failed (log: $WORK/logs/$src.log)"; }
    touch "$WORK/done-$src"
}

for line in "${PACKAGES[@]}"; do read -r src _ <<<"$line"; fetch "$src"; done

# The MP3 and module decoders need nothing else: they build beside the rest.
(
    configure_build libmodplug --disable-shared --enable-static
    configure_build mpg123 --disable-shared --enable-static --with-cpu=generic_fpu --disable-components \
        --enable-libmpg123 --disable-modules
) &
DECODERS=$!
trap 'kill "$DECODERS" 2>/dev/null || true' EXIT

MAKE_TARGET=libz.a configure_build zlib --static
cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$PREFIX"
cmake_build freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
cmake_build harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
# The three SDL libraries need only SDL and what is built above: side by side.
(
    cmake_build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
) &
IMAGE=$!
(
    cmake_build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON
) &
TTF=$!
trap 'kill "$DECODERS" "$IMAGE" "$TTF" 2>/dev/null || true' EXIT
wait "$DECODERS" || die "building the decoders failed"
cmake_build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MOD=ON \
    -DSDL2MIXER_MOD_MODPLUG=ON -DSDL2MIXER_MOD_XMP=OFF -DSDL2MIXER_MODPLUG_SHARED=OFF
wait "$IMAGE" || die "building SDL2_image failed"
wait "$TTF" || die "building SDL2_ttf failed"
trap - EXIT

versions >"$PREFIX/versions.txt"
touch "$PREFIX/.complete"
rm -rf "$WORK"
echo "Web dependencies ready ($((SECONDS / 60)) min $((SECONDS % 60)) s)." >&2
echo "$PREFIX"
