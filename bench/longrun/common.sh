# Shared by the long-run scripts: where the build is, scratch folders, small helpers.
# BUILD (default: build beside the sources) names the build folder to use.

set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${BUILD:-$SRC/build}" && pwd)
TOLVEK="$BUILD/tolvek"
TOOL="$BUILD/tolvek-tool"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tolvek-longrun.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# The heap's peak in bytes from a heaptrack data file.
heap_peak() {
    heaptrack_print -p 0 -a 0 -T 0 "$1" 2>/dev/null |
        awk '/^peak heap memory consumption:/ {
                 v = $5; m = 1
                 if (v ~ /K$/) m = 1000; if (v ~ /M$/) m = 1000000; if (v ~ /G$/) m = 1000000000
                 sub(/[A-Za-z]+$/, "", v); printf "%d\n", v * m }'
}

# Runs the engine headless under heaptrack; prints the heap's peak in bytes.
# usage: heap_run OUTNAME ENGINE-ARGS...
heap_run() {
    local name=$1; shift
    heaptrack -o "$WORK/$name" "$TOLVEK" --headless --mute "$@" >"$WORK/$name.out" 2>&1
    heap_peak "$(ls "$WORK/$name".*zst "$WORK/$name".*gz 2>/dev/null | head -1)"
}

# Largest resident size in KiB of a command.
max_rss_kib() {
    /usr/bin/time -f %M -o "$WORK/rss" "$@" >/dev/null 2>&1 || true
    tail -1 "$WORK/rss"
}

# A verdict line: NAME VALUE LIMIT (pass when VALUE <= LIMIT).
verdict() {
    if [ "$2" -le "$3" ]; then echo "PASS  $1: $2 (limit $3)"; else echo "FAIL  $1: $2 (limit $3)"; FAILED=1; fi
}
FAILED=0

# An input file for the bundled game walking its round of four maps over and over,
# with a spell cast and the stats shown at home between rounds, up to FRAMES frames.
walk_route() {
    local frames=$1 out=$2 period=3400
    awk -v frames="$frames" -v period="$period" '
        /^[0-9]/ { n++; f[n] = $1; s[n] = ""; for (i = 2; i <= NF && $i !~ /^#/; i++) s[n] = s[n] " " $i }
        END {
            for (base = 0; base < frames; base += period) {
                # The route starts with one step up from the start cell and ends on the
                # cell above it: later rounds leave that first step out.
                for (i = (base ? 2 : 1); i <= n; i++) if (base + f[i] <= frames) print base + f[i], s[i]
                if (base + 3320 <= frames) print base + 3320, " button1 button2"
                if (base + 3330 <= frames) print base + 3330
            }
        }' "$SRC/tests/engine/bundled/round-trip.txt" >"$out"
}
