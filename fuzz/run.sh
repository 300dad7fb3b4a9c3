#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for FUZZ_SECONDS (default 60) each.
#
#   fuzz/run.sh BUILD_DIR [TARGET...]
#
# New inputs go to BUILD_DIR/corpus/<target>/ (the committed seeds in fuzz/corpus/ are
# read, never written); a crash is saved in BUILD_DIR/artifacts/<target>/. Once it is
# fixed, copy it to fuzz/crashes/<target>/ so every test run replays it.
# FUZZ_JOBS targets run side by side (default 1).
set -u
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [TARGET...]}" && pwd)
shift
src=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(map_loader settings tile_set sound_set picture expression script tmx)

run_one() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/work/$t"
    # Scripts write "piece.txt" into the current folder: each target runs in its own.
    # Map files are 6080 bytes: inputs must be allowed to reach past that.
    (cd "$build/work/$t" && exec "$build/fuzz/fuzz_$t" "$build/corpus/$t" "$src/corpus/$t" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
        -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t/") >"$build/artifacts/$t.log" 2>&1
    local rc=$?
    echo "fuzz_$t: exit $rc, $(grep -c . <(ls "$build/corpus/$t")) corpus inputs, $(ls "$build/artifacts/$t" | wc -l) artifacts"
    return $rc
}

failed=0
running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
[ "$failed" -eq 0 ] || echo "fuzz: a target found a crash; see $build/artifacts/" >&2
exit $failed
