#!/usr/bin/env bash
# The window back end under a virtual X server: the engine opens its window on the
# bundled game, real key presses move the player, and closing it exits 0.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'kill $engine $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

cd "$work"
SDL_AUDIODRIVER=dummy "$build/tolvek" --dump-state "$work/state.json" --screenshot "$work/field.png" \
    "$build/main" >"$work/out.txt" 2>"$work/err.txt" &
engine=$!

wait_window "$work/err.txt" "$engine"

# The window is the engine's size: TileSize 16 gives 550 x 360.
geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry" | grep -q "Geometry: 550x360" || { echo "wrong size: $geometry"; exit 1; }

sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
xwd -root -silent -display "$DISPLAY" >"$work/screen.xwd"
[ -s "$work/screen.xwd" ] || { echo "no screenshot"; exit 1; }

# F12 saves a numbered screenshot in the current folder.
xdotool key F12
for _ in $(seq 30); do [ -s "$work/tolvek-0001.png" ] && break; sleep 0.1; done
[ -s "$work/tolvek-0001.png" ] || { echo "F12 saved no screenshot"; cat "$work/err.txt"; exit 1; }

# Hold the right arrow for a while: the player walks right.
xdotool keydown Right; sleep 0.8; xdotool keyup Right
sleep 0.5
kill -TERM "$engine"
status=0
wait "$engine" || status=$?
engine=""
[ "$status" = 0 ] || { echo "engine exited with $status"; cat "$work/err.txt"; exit 1; }

python3 - "$work/state.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))
player = state["Sprites"][0]
print("player at", player["X"], player["Y"])
assert state["FrameTimerEnabled"], "frames never started"
assert player["X"] > 144, "the player did not walk right"
PY
[ -s "$work/field.png" ] || { echo "no back buffer picture"; exit 1; }
echo "window test passed"
