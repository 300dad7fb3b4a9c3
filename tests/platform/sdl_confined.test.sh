#!/usr/bin/env bash
# SDL stays in the platform's SDL part: no C++ file outside platform/sdl/ (and that
# part's own tests in tests/platform/sdl/) includes an SDL header (SDL.h,
# SDL2/SDL_mixer.h and the like). The engine, the audio layer, the tools, the other
# tests and the other back ends use the plain headers of platform/, so a new back end
# replaces that one folder.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL[A-Za-z0-9_]*\.h[>"]'

# Every top folder of the sources, build folders (those with a CMakeCache.txt) left out.
folders=()
for dir in "$src"/*/; do
    [ -f "$dir/CMakeCache.txt" ] && continue
    folders+=("$dir")
done

list() {
    grep -rlE --include='*.cpp' --include='*.h' --include='*.cc' --include='*.hpp' --include='*.c' \
        "$include" "$@" | sed "s|^$src/||; s|//*|/|g" | sort || true
}

# The pattern must see the SDL part's own includes, or it proves nothing.
if [ -z "$(list "$src/platform/sdl")" ]; then
    echo "no SDL include found in platform/sdl/: the check's pattern is broken"
    exit 1
fi

outside=$(list "${folders[@]}" | grep -v -e '^platform/sdl/' -e '^tests/platform/sdl/' || true)
if [ -n "$outside" ]; then
    echo "SDL headers are included outside platform/sdl/:"
    echo "$outside"
    echo "Put the SDL code in platform/sdl/ behind a plain header of platform/."
    exit 1
fi
echo "SDL headers only in platform/sdl/"
