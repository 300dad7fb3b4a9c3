#!/usr/bin/env bash
# The animation tick in the window back end under a virtual X server: a negative
# AnimDelay never ticks (as in a headless run), an ordinary one ticks on its beat.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
engine=""
trap '[ -n "$engine" ] && kill -KILL $engine 2>/dev/null; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

"$build/tolvek-tool" new-game "$work/game" >/dev/null

# Plays the game with AnimDelay $1 for about 1.5 s after the window opens; sets $frame
# to the ticks counted (AnimFrame, with Anim large enough never to wrap) and $caption.
ticks() {
    local dir="$work/run$1"
    mkdir -p "$dir"
    sed -i -e "s/^AnimDelay=.*/AnimDelay=$1/" -e "s/^Anim=.*/Anim=1000000/" "$work/game/image.txt"
    (cd "$dir" && SDL_AUDIODRIVER=dummy exec "$build/tolvek" --scale 1 --dump-state state.json \
        "$work/game" >out.txt 2>err.txt) &
    engine=$!
    wait_window "$dir/err.txt" "$engine"
    sleep 1.5
    kill -TERM "$engine"
    local status=0
    wait "$engine" || status=$?
    engine=""
    [ "$status" = 0 ] || { echo "engine exited with $status"; cat "$dir/err.txt"; exit 1; }
    python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); print(s["AnimFrame"], s["Caption"])' \
        "$dir/state.json" >"$dir/result"
    read -r frame caption <"$dir/result"
}

ticks -500
echo "AnimDelay=-500: $frame ticks, caption \"$caption\""
[ "$frame" = 0 ] || { echo "a negative AnimDelay ticked"; exit 1; }
[ "$caption" = "Tolvek Engine v1.0" ] || { echo "the caption changed without a tick"; exit 1; }

ticks 100
echo "AnimDelay=100: $frame ticks, caption \"$caption\""
# About 15 in 1.5 s; a busy machine may deliver fewer, never many more.
[ "$frame" -ge 3 ] && [ "$frame" -le 40 ] || { echo "AnimDelay=100 ticked $frame times"; exit 1; }
echo "animation tick window test passed"
