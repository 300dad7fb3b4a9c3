#!/usr/bin/env bash
# 1,000 map loads and 10,000 "onLoop" ticks: the heap's peak after all of them must equal
# its peak after half of them within 16 KiB. A kit game with the animation tick at 16 ms
# (one tick in every frame); its map's onLoop piece reloads the map, or does a piece's
# usual work (variables, texts, a message, sprite properties).
source "$(dirname "$0")/common.sh"
LOADS=${LOADS:-1000}
TICKS=${TICKS:-10000}
"$TOOL" new-game "$WORK/game" >/dev/null
sed -i 's/^AnimDelay=.*/AnimDelay=16/' "$WORK/game/image.txt"
cp "$WORK/game/scripts/map.txt" "$WORK/map-base.txt"

with_loop() {
    { cat "$WORK/map-base.txt"; echo; echo "onLoop()"; echo "begin_script"; printf '%b' "$1"; echo "end_script"; } \
        >"$WORK/game/scripts/map.txt"
}
check() {   # NAME COUNT
    local a b
    a=$(heap_run "${1// /-}-half" --frames $(($2 / 2)) "$WORK/game")
    b=$(heap_run "${1// /-}-full" --frames "$2" "$WORK/game")
    echo "$1: heap peak after $(($2 / 2)): $a bytes; after $2: $b bytes"
    local g=$((b - a))
    verdict "$1 heap peak growth (bytes)" "${g#-}" 16384
}
with_loop 'call load_map("map.txt")\n'
check "map loads" "$LOADS"
with_loop 'n = sp_hp[2] + 1\nt = "tick " & n\ncall showmsg(t, 30)\nsp_hp[2] = n % 30 + 1\ncall debugmsg(StrLen(t))\n'
check "onLoop ticks" "$TICKS"
exit $FAILED
