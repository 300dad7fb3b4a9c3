#!/usr/bin/env bash
# SIGINT and SIGTERM end a headless run and tolvek-tool run-script, also while a script
# loops for ever: exit 130 and 143, the state dump and screenshot still written. The
# signal is sent once the script has shown its box and entered its loop.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL $pid 2>/dev/null; rm -rf "$work"' EXIT

endless='onEnter()
begin_script
n = 1
call msgbox("looping", "T")
while (n <> 3)
wend
end_script'

cp -r "$build/main" "$work/game"
printf '%s\n' "$endless" >"$work/game/scripts/main.txt"
printf '%s\n' "$endless" >"$work/loop.txt"

# Waits for the box line in $1, sends signal $2 to $pid, and checks the exit code is $3
# within a few seconds (the run ends at its next look at the system, a few thousand
# statements on; the generous limit only tells a hang from an end).
stop_and_expect() {
    local out=$1 signal=$2 expected=$3
    for _ in $(seq 200); do grep -q looping "$out" 2>/dev/null && break; sleep 0.05; done
    grep -q looping "$out" || { echo "the script never reached its loop"; exit 1; }
    kill -"$signal" "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then echo "SIG$signal did not end the run"; exit 1; fi
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" = "$expected" ] || { echo "SIG$signal: exit $status, expected $expected"; exit 1; }
}

cd "$work"
for case in "INT 130" "TERM 143"; do
    set -- $case
    rm -f state.json field.png
    "$build/tolvek" --headless --frames 100000000 --dump-state state.json --screenshot field.png "$work/game" \
        >out.txt 2>err.txt &
    pid=$!
    stop_and_expect out.txt "$1" "$2"
    python3 -c 'import json,sys; json.load(open(sys.argv[1]))' state.json || { echo "no state dump"; exit 1; }
    [ -s field.png ] || { echo "no screenshot"; exit 1; }

    "$build/tolvek-tool" run-script loop.txt >tool.txt 2>&1 &
    pid=$!
    stop_and_expect tool.txt "$1" "$2"
done

# Without a script running: a long headless run ends on a signal between frames.
printf 'onEnter()\nbegin_script\ncall msgbox("looping", "T")\nend_script\n' >game/scripts/main.txt
"$build/tolvek" --headless --frames 100000000 "$work/game" >out.txt 2>err.txt &
pid=$!
stop_and_expect out.txt INT 130
echo "quit test passed"
