#!/usr/bin/env bash
# Walks docs/guide.md as a new user would: every ```sh block of the guide runs, in
# order and as written, in a fresh home folder, from a folder holding build/. Stand-ins
# play the parts a test cannot: `tiled` saves the map unchanged, the window run of
# build/tolvek becomes a short headless run, and the designer's own picture is a
# plain tile. A command that fails, a message box the guide does not expect, or a
# check finding fails the walk.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
guide=$(cd "$(dirname "$0")/../../docs" && pwd)/guide.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
mkdir -p "$HOME/pictures" "$work/here/build" "$work/bin"
cd "$work/here"

# build/tolvek-tool: the real tool; run-script and check must show nothing amiss.
cat >build/tolvek-tool <<WRAP
#!/usr/bin/env bash
out=\$("$build/tolvek-tool" "\$@" 2>"$work/tool.err"); status=\$?
printf '%s\n' "\$out"; cat "$work/tool.err" >&2
if [[ "\$1" == run-script || "\$1" == check ]] && grep -q '"box"\|: warning: \|: error: ' <<<"\$out"; then
    echo "guide: \$* showed what the guide does not expect" >&2; exit 1
fi
exit \$status
WRAP
# build/tolvek: the engine; a window run becomes a short headless one; no box may show.
cat >build/tolvek <<WRAP
#!/usr/bin/env bash
args=("\$@")
[[ " \$* " == *" --headless "* ]] || args=(--headless --frames 120 "\$@")
out=\$("$build/tolvek" "\${args[@]}"); status=\$?
printf '%s\n' "\$out"
if grep -q '^{"box"' <<<"\$out"; then echo "guide: tolvek \$* showed a box" >&2; exit 1; fi
exit \$status
WRAP
cat >"$work/bin/tiled" <<'WRAP'
#!/usr/bin/env bash
# Paints nothing: the map goes back unchanged.
exit 0
WRAP
chmod +x build/tolvek-tool build/tolvek "$work/bin/tiled"
export PATH="$work/bin:$PATH"

# The designer's own picture for the tile step: a 16 x 16 tile.
python3 - "$HOME/pictures/bridge.png" <<'PY'
import struct, sys, zlib
w = h = 16
raw = b"".join(b"\0" + bytes((139, 90, 43)) * w for _ in range(h))
chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xFFFFFFFF)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY

# The ```sh blocks of the guide, in order, as one script.
awk '/^```sh$/ {on = 1; next} /^```$/ {on = 0} on' "$guide" >"$work/steps.sh"
[ "$(grep -c 'build/' "$work/steps.sh")" -ge 10 ] || { echo "the guide's commands were not found"; exit 1; }
echo "--- the guide's commands"
cat "$work/steps.sh"
echo "---"
bash -euo pipefail -x "$work/steps.sh" >"$work/steps.out" 2>&1 || { cat "$work/steps.out"; echo "the guide's walk failed"; exit 1; }

# What the steps made: the new tile is in the set, the tune played, the route ran.
"$build/tolvek-tool" list "$HOME/games/lantern/graf.dxg" | grep -q '^10: 16x16' ||
    { "$build/tolvek-tool" list "$HOME/games/lantern/graf.dxg"; echo "the new tile is not tile 10"; exit 1; }
grep -q '"event": "play_media"' "$work/steps.out" || { cat "$work/steps.out"; echo "the tune did not play"; exit 1; }
[ -s end.png ] || { echo "the route left no end.png"; exit 1; }
echo "guide walk passed"
