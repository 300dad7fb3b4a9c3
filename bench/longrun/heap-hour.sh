#!/usr/bin/env bash
# One simulated hour of the bundled game under heaptrack: the player walks its round of
# four maps again and again (map loads, music changes, onLoop pieces, wandering sprites,
# spells, stats). The heap's peak after 2N frames must equal its peak after N frames
# within 16 KiB. FRAMES (default 216000, one hour at 60 frames a second) is 2N.
source "$(dirname "$0")/common.sh"
FRAMES=${FRAMES:-216000}
HALF=$((FRAMES / 2))
walk_route "$FRAMES" "$WORK/route.txt"
peak_half=$(heap_run half --seed 1000 --frames "$HALF" --input "$WORK/route.txt" "$BUILD/main")
peak_full=$(heap_run full --seed 1000 --frames "$FRAMES" --input "$WORK/route.txt" "$BUILD/main")
growth=$((peak_full - peak_half))
echo "heap peak after $HALF frames: $peak_half bytes; after $FRAMES frames: $peak_full bytes"
verdict "heap peak growth from $HALF to $FRAMES frames (bytes)" "${growth#-}" 16384
exit $FAILED
