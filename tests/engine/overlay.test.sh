#!/usr/bin/env bash
# The debug overlay under a virtual X server: F9 shows it over the play field of the
# window (the player's cell outlined in its own cyan), F9 again hides it, and the
# screenshot key (F12) saves the back buffer without it.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'kill $engine $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

cd "$work"
SDL_AUDIODRIVER=dummy "$build/tolvek" "$build/main" >"$work/out.txt" 2>"$work/err.txt" &
engine=$!

wait_window "$work/err.txt" "$engine"
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true

# Pixels of the overlay's cyan in the play field (320 x 320 at (0, 2) of the window)
# of an X window dump, or of a PNG file.
count() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
data = open(path, "rb").read()
CYAN = (0, 255, 255)
def count_rows(get, width, height, x0, y0):
    n = 0
    for y in range(y0, min(y0 + 320, height)):
        for x in range(x0, min(x0 + 320, width)):
            if get(x, y) == CYAN:
                n += 1
    return n
if data[:8] == b"\x89PNG\r\n\x1a\n":
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and ctype in (2, 6), (depth, ctype)
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[i]; line = bytearray(raw[i + 1:i + 1 + stride]); i += 1 + stride
        for k in range(stride):
            a = line[k - bpp] if k >= bpp else 0
            b = prev[k]
            c = prev[k - bpp] if k >= bpp else 0
            if f == 1: line[k] = (line[k] + a) & 255
            elif f == 2: line[k] = (line[k] + b) & 255
            elif f == 3: line[k] = (line[k] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[k] = (line[k] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    print(count_rows(lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3]), w, h, 0, 0))
else:
    head = struct.unpack(">25I", data[:100])
    hsize, w, h, order, bpp, bpl = head[0], head[4], head[5], head[7], head[11], head[12]
    rmask, gmask, bmask, ncolors = head[14], head[15], head[16], head[19]
    assert bpp == 32, bpp
    pix = hsize + 12 * ncolors
    def shift(m):
        s = 0
        while m and not m & 1: m >>= 1; s += 1
        return s
    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    def get(x, y):
        o = pix + y * bpl + x * 4
        v = int.from_bytes(data[o:o + 4], "little" if order == 0 else "big")
        return ((v & rmask) >> rs, (v & gmask) >> gs, (v & bmask) >> bs)
    print(count_rows(get, w, h, 0, 2))
PY
}
dump() { xwd -id "$win" -silent >"$work/$1.xwd"; count "$work/$1.xwd"; }

before=$(dump before)
xdotool key F9
sleep 0.5
shown=$(dump shown)
xdotool key F12
for _ in $(seq 30); do [ -s "$work/tolvek-0001.png" ] && break; sleep 0.1; done
[ -s "$work/tolvek-0001.png" ] || { echo "F12 saved no screenshot"; cat "$work/err.txt"; exit 1; }
saved=$(count "$work/tolvek-0001.png")
xdotool key F9
sleep 0.5
hidden=$(dump hidden)
echo "cyan pixels: before $before, shown $shown, screenshot $saved, hidden $hidden"
[ "$before" = 0 ] || { echo "cyan in the field before F9"; exit 1; }
[ "$shown" -ge 40 ] || { echo "F9 showed no overlay"; exit 1; }
[ "$saved" = 0 ] || { echo "the overlay went into the screenshot"; exit 1; }
[ "$hidden" = 0 ] || { echo "F9 again did not hide the overlay"; exit 1; }

kill -TERM "$engine"
status=0
wait "$engine" || status=$?
engine=""
[ "$status" = 0 ] || { echo "engine exited with $status"; cat "$work/err.txt"; exit 1; }
echo "overlay test passed"
