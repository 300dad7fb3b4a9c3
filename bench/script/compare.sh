#!/usr/bin/env bash
# Compares the script engine with Lua 5.4 on three programs, by instruction counts:
#   (a) sum.txt / sum.lua            a counted loop of 1,000,000 passes doing s = s + i
#   (b) append.txt / append.lua      appending one character 10,000 times, then the length
#   (c) branches.txt / branches.lua  100,000 passes through two levels of if/elseif/else
#
# Each program is counted whole-process with valgrind's callgrind (`Ir`), minus the count
# of an empty program run the same way (empty.txt through `tolvek-tool run-script`,
# empty.lua through lua5.4), so start-up costs of either side do not count. Then the
# growth checks: the Tolvek programs with twice the passes, and (a) with 1,000 other
# variables defined.
#
# usage: bench/script/compare.sh [TOOL] [LUA]
#   TOOL defaults to build/tolvek-tool, LUA to lua5.4. Needs valgrind.
# Aims: (a) at most 3 times Lua's count, (c) at most 3.5 times, (b) at most 2 times;
# twice the passes at most 2.2 times the count; (a) with 1,000 variables at most 1.1 times.
# Exits 1 when an aim is missed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../../build/tolvek-tool}
lua=${2:-lua5.4}
command -v valgrind >/dev/null || { echo "compare.sh: valgrind is not installed" >&2; exit 2; }
[[ -x "$tool" ]] || { echo "compare.sh: no tool at $tool (build the tolvek-tool target)" >&2; exit 2; }
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")
command -v "$lua" >/dev/null || { echo "compare.sh: $lua is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of one whole process.
count() {
    local n
    n=$( (cd "$work" && LC_ALL=C valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    [[ -n "$n" ]] || { echo "compare.sh: could not count: $*" >&2; exit 2; }
    echo "$n"
}

tolvek_empty=$(count "$tool" run-script "$here/empty.txt")
lua_empty=$(count "$lua" "$here/empty.lua")
tolvek() { echo $(( $(count "$tool" run-script "$1") - tolvek_empty )); }
luac() { echo $(( $(count "$lua" "$1") - lua_empty )); }

# Variants for the growth checks.
sed 's/1, 1000000, 1/1, 2000000, 1/' "$here/sum.txt" > "$work/sum2.txt"
sed 's/1, 10000, 1/1, 20000, 1/' "$here/append.txt" > "$work/append2.txt"
sed 's/1, 100000, 1/1, 200000, 1/' "$here/branches.txt" > "$work/branches2.txt"
awk '{ print } /^begin_script$/ { for (k = 0; k < 1000; k++) printf "v%d = %d\n", k, k }' \
    "$here/sum.txt" > "$work/sum1000.txt"

missed=0
check() {   # name value aim: prints the ratio against its aim
    local verdict=ok
    if awk -v v="$2" -v a="$3" 'BEGIN { exit !(v > a) }'; then verdict=MISSED; missed=1; fi
    printf '  %-40s %8.2f   (aim <= %s)  %s\n' "$1" "$2" "$3" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "Instruction counts (callgrind Ir, whole process minus an empty run)"
printf '  %-12s %15s %15s\n' program tolvek lua
declare -A t l
for p in sum append branches; do
    t[$p]=$(tolvek "$here/$p.txt")
    l[$p]=$(luac "$here/$p.lua")
    printf '  %-12s %15d %15d\n' "$p" "${t[$p]}" "${l[$p]}"
done
echo
echo "Ratios"
check "(a) sum: tolvek / lua" "$(ratio "${t[sum]}" "${l[sum]}")" 3
check "(b) append: tolvek / lua" "$(ratio "${t[append]}" "${l[append]}")" 2
check "(c) branches: tolvek / lua" "$(ratio "${t[branches]}" "${l[branches]}")" 3.5
check "(a) twice the passes / once" "$(ratio "$(tolvek "$work/sum2.txt")" "${t[sum]}")" 2.2
check "(b) twice the passes / once" "$(ratio "$(tolvek "$work/append2.txt")" "${t[append]}")" 2.2
check "(c) twice the passes / once" "$(ratio "$(tolvek "$work/branches2.txt")" "${t[branches]}")" 2.2
check "(a) with 1,000 variables / without" "$(ratio "$(tolvek "$work/sum1000.txt")" "${t[sum]}")" 1.1
exit $missed
