#!/usr/bin/env bash
# The bundled game under valgrind's memcheck for one round of its four maps (FRAMES,
# default 3400): nothing may be definitely lost.
source "$(dirname "$0")/common.sh"
FRAMES=${FRAMES:-3400}
walk_route "$FRAMES" "$WORK/route.txt"
valgrind --leak-check=full --errors-for-leak-kinds=definite --log-file="$WORK/memcheck.log" \
    "$TOLVEK" --headless --mute --seed 1000 --frames "$FRAMES" --input "$WORK/route.txt" "$BUILD/main" >/dev/null
lost=$(awk '/definitely lost:/ { gsub(/,/, "", $4); print $4 }' "$WORK/memcheck.log" | tail -1)
errors=$(awk '/ERROR SUMMARY:/ { print $4 }' "$WORK/memcheck.log" | tail -1)
grep -E "definitely lost|indirectly lost|possibly lost|still reachable|ERROR SUMMARY" "$WORK/memcheck.log" | sed 's/^==[0-9]*== */  /'
verdict "bytes definitely lost in $FRAMES frames" "${lost:-0}" 0
verdict "memcheck errors" "${errors:-0}" 0
exit $FAILED
