#!/usr/bin/env bash
# Hostile game folders, end to end: each case is a game made by `tolvek-tool new-game`
# with one file changed, played headless with a time limit and a memory cap, so that a
# regression fails here fast instead of hanging or starving the machine. A case passes
# when the engine ends by itself within the limits and says what the case expects.
#
#   tests/robustness/attacks.test.sh BUILD_DIR
#
# tests/robustness/README.md lists what the cases try.
set -u
build=$(cd "${1:?usage: attacks.test.sh BUILD_DIR}" && pwd)
tolvek=$build/tolvek
tool=$build/tolvek-tool
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvek-attacks-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A case may take this long and this much memory. AddressSanitizer reserves terabytes
# of address space, so there the cap is its own resident-memory limit, not ulimit -v.
seconds=60
memory_mb=2048
sanitized=no
grep -q '^TOLVEK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && sanitized=yes

game=$work/game      # the game of the case
cwd=$work/cwd        # the engine's current folder (piece.txt goes there)
failed=0
cases=0

fresh() {
    rm -rf "$game" "$cwd"
    mkdir -p "$cwd"
    "$tool" new-game "$game" >/dev/null || { echo "cannot make a game"; exit 1; }
}

# Sets key=value in a settings file of the game, in place.
setkey() { sed -i "s|^$2=.*|$2=$3|" "$game/$1"; }

# Adds a block to the opening piece; every onEnter() block of main.txt runs.
opening() { printf '\nonEnter()\nbegin_script\n%s\nend_script\n' "$1" >>"$game/scripts/main.txt"; }

# limited COMMAND...: runs it in $cwd within the time limit and the memory cap; sets rc,
# out (standard output: the boxes) and err (standard error: the log).
limited() {
    (
        cd "$cwd" || exit 99
        if [ "$sanitized" = yes ]; then
            export ASAN_OPTIONS="${ASAN_OPTIONS:-}:hard_rss_limit_mb=$memory_mb:quarantine_size_mb=32"
        else
            ulimit -v $((memory_mb * 1024))
        fi
        exec timeout -s KILL "$seconds" "$@"
    ) >"$work/out" 2>"$work/err"
    rc=$?
}

# play FRAMES: runs the game headless.
play() { limited "$tolvek" --headless --mute --frames "$1" "$game"; }

# check NAME CONDITION...: one case's verdict.
check() {
    local name=$1
    shift
    cases=$((cases + 1))
    if [ "$rc" -ne 0 ]; then
        echo "FAIL $name: the engine ended with $rc (137: killed at the time limit; memory cap or sanitizer otherwise)"
        tail -n 5 "$work/err"
        failed=$((failed + 1))
        return
    fi
    if ! "$@"; then
        echo "FAIL $name"
        echo "--- boxes:"; head -c 2000 "$work/out"; echo "--- log:"; head -c 2000 "$work/err"
        failed=$((failed + 1))
        return
    fi
    echo "ok   $name"
}
box_says() { grep -qF -- "$1" "$work/out"; }
log_says() { grep -qF -- "$1" "$work/err"; }
no_box_says() { ! grep -qF -- "$1" "$work/out"; }

# ---- 1. Files that are not files ------------------------------------------------------
for f in graf.dxg snd.dxw sprite/baloon.bmp tiles/gauge1.bmp scripts/map.txt; do
    fresh
    rm "$game/$f" && mkfifo "$game/$f"
    play 30
    if [ "$f" = scripts/map.txt ]; then
        check "FIFO as $f" true   # a script that is no file runs nothing, as if missing
    else
        check "FIFO as $f" box_says "is a FIFO"
    fi
done
for f in image.txt magic.txt; do
    fresh
    rm "$game/$f" && mkfifo "$game/$f"
    play 30
    check "FIFO as $f" log_says "$f\" is a FIFO"
    fresh
    ln -sf /dev/zero "$game/$f"
    play 30
    check "$f linked to /dev/zero" log_says "is a character device"
done
fresh
rm "$game/graf.dxg" && mkdir "$game/graf.dxg"
play 30
check "folder as graf.dxg" box_says "is a folder"

# ---- 2. Names that leave the game folder ------------------------------------------------
fresh
opening 'call load_map("..\..\..\..\..\..\..\..\..\..\proc\self\pagemap")'
play 30
check "load_map up to /proc/self/pagemap" eval 'box_says "There is no map file" && log_says "through \"..\""'
fresh
head -c 6080 /dev/zero >"$work/outside.map"
ln -s "$work/outside.map" "$game/maps/outside.map"
opening 'call load_map("outside.map")'
play 30
check "map linked out of the game folder" eval 'box_says "There is no map file" && log_says "through a link"'
fresh
opening 'call load_map("/etc/hostname")'
play 30
check "absolute map name" box_says "There is no map file"   # "maps\/etc/hostname": inside, missing
fresh
mkdir -p "$game/maps/caves" && cp "$game/maps/map.txt" "$game/maps/caves/deep.map"
ln -s caves/deep.map "$game/maps/alias.map"
opening 'call load_map("alias.map")'
play 30
check "a link inside the game folder still loads" no_box_says "There is no map file"
fresh
mkdir -p "$game/maps/caves"
opening 'call load_map("caves\..\map.txt")'
play 30
check "\"..\" that stays inside still loads" no_box_says "There is no map file"
fresh
opening 'call open_media("..\..\..\..\..\..\..\..\dev\zero")'
play 30
check "music name out of the game folder" eval 'box_says "Can'"'"'t create stream" && log_says "through \"..\""'

# ---- 3. piece.txt through a planted link --------------------------------------------------
fresh
echo precious >"$work/victim"
ln -s "$work/victim" "$cwd/piece.txt"
play 30
check "piece.txt as a link" eval '[ "$(cat "$work/victim")" = precious ] && log_says "cannot write piece.txt"'
fresh
head -c 100000 /dev/zero | tr '\0' x >"$cwd/piece.txt"
play 30
check "piece.txt written over and cut to length" eval '[ "$(stat -c %s "$cwd/piece.txt")" -lt 10000 ] && grep -q end_script "$cwd/piece.txt"'

# ---- 4. Texts without a size limit ------------------------------------------------------
fresh
opening 's = "a"
for (i, 1, 40, 1)
s = s & s
next
call msgbox(StrLen(s), "length")'
play 10
check "s = s & s forty times" box_says '"text": "16777216"'

# ---- 5. Settings at the ends of 32 bits -------------------------------------------------------
fresh
setkey image.txt Anim -2147483648
setkey image.txt AnimDelay 1
setkey magic.txt ManaCost1 -2147483648
play 120
check "Anim and ManaCost1 = -2147483648" true
fresh
setkey image.txt Anim 0
setkey image.txt AnimDelay 1
play 120
check "Anim = 0: the frame counts on" true

# ---- 6. A picture bomb -----------------------------------------------------------------------
fresh
python3 - "$game/sprite/bomb.png" <<'EOF'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
edge = 8192
rows = (b"\0" + b"\0" * (edge // 8)) * edge          # 1-bit grey, filter byte per row
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", edge, edge, 1, 0, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOF
setkey image.txt CSprite 64
for n in $(seq 1 64); do echo "Name$n=bomb.png"; done >"$work/names"
sed -i "/^\[Sprites\]/r $work/names" "$game/image.txt"
sed -i '/^Name[12]=\(player\|villager\).bmp/d' "$game/image.txt"
play 10
check "8192 x 8192 PNG as 64 sprite sheets" eval 'box_says "does not fit in the memory for pictures" && no_box_says "bad_alloc"'

# ---- 7. A picture decoder that never returns ---------------------------------------------------
fresh
python3 - "$game/sprite/player.bmp" <<'EOF'
import struct, sys, zlib
ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr))
png += struct.pack(">I", 0x7FFFFFF0) + b"tEXt" + b"Comment\0hi"   # runs far past the end
open(sys.argv[1], "wb").write(png)
EOF
play 10
check "PNG whose text chunk runs past its end" eval 'box_says "runs past the end of the file" && [ "$(wc -l <"$work/err")" -lt 20 ]'

# ---- 8. Sounds the mixer cannot take ---------------------------------------------------------
for sound in "1000 1048576 unusable sample rate 1000" "8000 10485760 is too long"; do
    set -- $sound
    label="spell sound of $2 bytes at $1 Hz"
    fresh
    python3 - "$game/snd.dxw" "$1" "$2" <<'EOF'
import struct, sys
rate, length = int(sys.argv[2]), int(sys.argv[3])
data = b"TVKSND" + struct.pack("<HI", 1, 1) + struct.pack("<IHHI", rate, 1, 8, length) + b"\x80" * length
open(sys.argv[1], "wb").write(data)
EOF
    shift 2
    play 10
    check "$label" box_says "$*"
done

# ---- 9. Streams without a limit ---------------------------------------------------------------
song=$(ls "$build"/main/music/*.mp3 2>/dev/null | head -n 1)
if [ -n "$song" ]; then
    fresh
    cp "$song" "$game/music/song.mp3"
    opening 'for (i, 1, 1100, 1)
call open_media("song.mp3")
call play_media()
next
call msgbox("played", "done")'
    play 120
    check "1,100 streams opened and played" eval 'box_says "Can'"'"'t play stream" && box_says "\"text\": \"played\"" && no_box_says "Cannot open"'
else
    echo "skip streams: no MP3 in $build/main/music"
fi

# ---- 10. Scripts larger than any script -------------------------------------------------------
fresh
truncate -s 1G "$game/scripts/map.txt"
play 10
check "1 GB sparse script" box_says "is larger than 4 MiB"

# ---- 11. Misleading messages ---------------------------------------------------------------------
fresh
sed -i 's/^Name1=player.bmp/Name1=/' "$game/image.txt"
play 10
check "empty sprite name" box_says "No picture is named for Name1 in [Sprites] of image.txt"

# ---- The kit's TMX reader ------------------------------------------------------------------------
tmx() {   # tmx FILE LAYER-DATA [EXTRA]: a 20x20 map whose first layer holds LAYER-DATA
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo "${3:-}"
        echo '<map version="1.10" orientation="orthogonal" renderorder="right-down" width="20" height="20" tilewidth="16" tileheight="16" infinite="0">'
        echo "${4:-}"
        echo ' <layer id="1" name="Layer 1" width="20" height="20">'
        echo "$2"
        echo ' </layer>'
        echo '</map>'
    } >"$1"
}
import_tmx() {
    limited "$tool" map-import-tmx "$1" "$work/out.map"
    [ "$rc" -eq 1 ] && rc=0   # refused, as it should be: the message is what counts
}
bomb=$(python3 -c 'import base64, zlib; print(base64.b64encode(zlib.compress(b"\0" * (200 << 20), 9)).decode())')
tmx "$work/bomb.tmx" "  <data encoding=\"base64\" compression=\"zlib\">$bomb</data>"
import_tmx "$work/bomb.tmx"
check "TMX layer of 200 MB compressed" log_says "the layer's data is too large"
laughs='<!DOCTYPE map [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
tmx "$work/laughs.tmx" '  <data encoding="csv">&c;</data>' "$laughs"
import_tmx "$work/laughs.tmx"
check "TMX with nested entities" log_says "unknown entity"
mkdir -p "$work/tiled/maps"
tmx "$work/tiled/maps/out.tmx" '  <data encoding="csv">0</data>' "" ' <tileset firstgid="1" source="../../../../../../../../etc/passwd"/>'
import_tmx "$work/tiled/maps/out.tmx"
check "TMX tileset outside its folder" log_says "a tileset must lie beside the map"
mkfifo "$work/tiled/fifo.tmx"
import_tmx "$work/tiled/fifo.tmx"
check "FIFO as a TMX map" log_says "is a FIFO"

echo "$cases cases, $failed failed"
[ "$failed" -eq 0 ]
