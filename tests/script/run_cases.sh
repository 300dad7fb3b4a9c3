#!/usr/bin/env bash
# Runs every script case under CASES_DIR with `TOOL run-script` and compares what it
# prints with the expectations written inside the case file:
#
#   # expect: {"box": "msgbox", "title": "t", "text": "20"}   one line of output, in order
#   # piece: onLoop                                          the piece to run (default onEnter)
#   # exit: 1                                                the exit status (default: 1 when an
#                                                            error box is expected, else 0)
#
# The boxes are compared (run-script --quiet). A case with no "# expect:" line must
# print nothing. Each case runs in a scratch
# folder of its own (piece.txt lands there) under the C locale.
#
# usage: run_cases.sh TOOL CASES_DIR [FILTER]   (FILTER: a substring of the case path)
set -u

tool=${1:?usage: run_cases.sh TOOL CASES_DIR [FILTER]}
cases=${2:?usage: run_cases.sh TOOL CASES_DIR [FILTER]}
filter=${3:-}
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")
cases=$(cd "$cases" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
while IFS= read -r -d '' file; do
    name=${file#"$cases"/}
    [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
    expected=$(sed -n 's/^[[:space:]]*# expect: //p' "$file" | tr -d '\r')
    piece=$(sed -n 's/^[[:space:]]*# piece: //p' "$file" | head -n 1 | tr -d '\r')
    want=$(sed -n 's/^[[:space:]]*# exit: //p' "$file" | head -n 1 | tr -d '\r')
    if [[ -z "$want" ]]; then
        want=0
        [[ "$expected" == *'{"box": "error"'* ]] && want=1
    fi
    dir="$scratch/${name//\//_}"
    mkdir -p "$dir"
    actual=$(cd "$dir" && LC_ALL=C "$tool" run-script --quiet "$file" ${piece:+"$piece"} 2>"$dir/stderr")
    status=$?
    if [[ $status -ne $want ]]; then
        echo "FAIL $name: exit status $status, expected $want"
        sed 's/^/    /' "$dir/stderr"
        failed=$((failed + 1))
    elif [[ "$actual" != "$expected" ]]; then
        echo "FAIL $name"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/    /'
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done < <(find "$cases" -name '*.txt' -print0 | sort -z)

echo "script cases: $passed passed, $failed failed"
[[ $failed -eq 0 && $passed -gt 0 ]]
