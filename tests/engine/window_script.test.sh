#!/usr/bin/env bash
# The window back end under a virtual X server, with the scripts a player can meet:
# an endless loop in the opening piece still lets the player quit (closing the window,
# SIGTERM), the window answers meanwhile (F12 saves a screenshot), a long message box
# shows its whole text, and a quick tap of Space counts.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
engine=""
trap '[ -n "$engine" ] && kill -KILL $engine 2>/dev/null; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

# Starts the engine on game folder $1 in folder $2; sets $engine and $win.
start() {
    local game=$1 dir=$2
    mkdir -p "$dir"
    (cd "$dir" && SDL_AUDIODRIVER=dummy exec "$build/tolvek" --scale 1 --dump-state state.json \
        --screenshot field.png "$game" >out.txt 2>err.txt) &
    engine=$!
    wait_window "$dir/err.txt" "$engine"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
}

# Waits until the engine logged text $2 in folder $1.
wait_log() {
    for _ in $(seq 100); do grep -q "$2" "$1/err.txt" && return 0; sleep 0.1; done
    echo "never logged: $2"; cat "$1/err.txt"; exit 1
}

# Waits for the engine to end (an end is a matter of milliseconds; the limit only tells a
# hang from an end) and checks its exit code and the files written at the close.
expect_end() {
    local dir=$1 what=$2
    for _ in $(seq 100); do kill -0 "$engine" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$engine" 2>/dev/null; then echo "$what did not end the engine"; exit 1; fi
    local status=0
    wait "$engine" || status=$?
    engine=""
    [ "$status" = 0 ] || { echo "$what: exit $status"; cat "$dir/err.txt"; exit 1; }
    python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$dir/state.json" || { echo "$what: no state"; exit 1; }
    [ -s "$dir/field.png" ] || { echo "$what: no back buffer picture"; exit 1; }
}

# 1. An endless loop after a box in the opening piece.
cp -r "$build/main" "$work/loop"
cat >"$work/loop/scripts/main.txt" <<'TXT'
onEnter()
begin_script
n = 1
call msgbox("looping", "T")
while (n <> 3)
n = 1
wend
end_script
TXT
for how in close TERM; do
    start "$work/loop" "$work/$how"
    wait_log "$work/$how" "box: msgbox: T: looping"
    xdotool key Return
    sleep 0.5
    # The window answers while the script loops: F12 saves a screenshot.
    xdotool key F12
    for _ in $(seq 50); do [ -s "$work/$how/tolvek-0001.png" ] && break; sleep 0.1; done
    [ -s "$work/$how/tolvek-0001.png" ] || { echo "$how: the window did not answer F12"; exit 1; }
    if [ "$how" = close ]; then python3 "$here/close_window.py" "$win"; else kill -TERM "$engine"; fi
    expect_end "$work/$how" "$how"
done

# 2. A long message box wraps its text and grows to show all of it.
cp -r "$build/main" "$work/box"
text="This notice is long on purpose."
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do text="$text Sentence number $i goes on and on until the box wraps it."; done
printf 'onEnter()\nbegin_script\ncall msgbox("%s", "Notice")\nend_script\n' "$text" >"$work/box/scripts/main.txt"
start "$work/box" "$work/box-run"
wait_log "$work/box-run" "box: msgbox: Notice"
sleep 0.5
xwd -id "$win" -silent >"$work/box.xwd"
python3 - "$work/box.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, order, bpp, stride, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
assert bpp == 32, "expected 32 bits a pixel"
pixels = data[header + ncolors * 12:]
fmt = "<I" if order == 0 else ">I"
def px(x, y):
    return struct.unpack_from(fmt, pixels, y * stride + x * 4)[0] & 0xFFFFFF
# The box's light face: its extent.
face = [(x, y) for y in range(height) for x in range(0, width, 2) if px(x, y) == 0xF0F0F0]
assert face, "no box on screen"
left, right = min(x for x, _ in face), max(x for x, _ in face) + 1
top, bottom = min(y for _, y in face), max(y for _, y in face) + 1
print("box", left, top, right, bottom)
# Text rows: black pixels between the title bar and the OK button, grouped into lines.
rows = [y for y in range(top + 20, bottom - 30) if any(px(x, y) == 0 for x in range(left, right))]
lines = 1 + sum(1 for a, b in zip(rows, rows[1:]) if b > a + 1) if rows else 0
print("text lines", lines)
assert bottom - top > 110, "the box did not grow"
assert lines >= 10, "the text was not wrapped onto enough lines"
assert right - left <= width * 2 // 3 + 40, "the box is wider than two thirds of the window"
# Nothing is cut at the right edge: no ink in the last few pixels of the face.
assert not any(px(x, y) == 0 for y in range(top + 20, bottom - 30) for x in range(right - 4, right)), "text cut"
PY
# Enter closes the box and the game goes on to its first frames.
xdotool key Return
sleep 0.5
kill -TERM "$engine"
expect_end "$work/box-run" "the box run"

# 3. A quick tap of Space (down and up between two frames) makes the player talk.
start "$build/main" "$work/tap"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key space
sleep 0.5
kill -TERM "$engine"
expect_end "$work/tap" "the tap run"
python3 - "$work/tap/state.json" <<'PY'
import json, sys
player = json.load(open(sys.argv[1]))["Sprites"][0]
assert player["Talking"] == 1 and player["TalkText"] == "Hello World!", "the tap was missed: %r" % player
PY
echo "window script test passed"
