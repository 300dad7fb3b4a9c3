# Sourced by the window tests. start_xvfb starts a virtual X server on a free display
# (the server picks it and tells it through a descriptor, so tests side by side never
# share one), exports DISPLAY and sets $xvfb to its process. Needs $work (a scratch
# folder). The server never resets: by default it resets whenever its last client
# leaves, and a client that connects meanwhile (the engine just after a probe, or after
# the previous engine's exit) can lose its connection or its window.
start_xvfb() {
    local fifo="$work/xvfb.display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    local number=""
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$number
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

# Waits for the engine's window to be shown and sets $win to it. Only a shown window
# counts: the engine makes its window hidden, and drawing through GL may make it anew
# (under a new id) before showing it. Without one in 20 s, fails the test and
# shows why: the engine's log $1 and, for its process $2, whether it still runs and
# where it stands (with gdb, where each thread is), and the windows the server has.
wait_window() {
    local log=$1 pid=$2
    win=""
    for _ in $(seq 200); do
        win=$(xdotool search --onlyvisible --name "Tolvek Engine" 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    echo "no window"
    echo "--- the engine's log:"; cat "$log"
    echo "--- the engine's process:"; ps -o pid,stat,wchan:32,etime,cmd -p "$pid" || echo "(ended)"
    {
        echo "--- the server:"
        kill -0 "$xvfb" 2>/dev/null && echo "running" || echo "ended"
        cat "$work/xvfb.log"
        xwininfo -root -tree 2>&1 | head -n 20
    } || true
    if command -v gdb >/dev/null && kill -0 "$pid" 2>/dev/null; then
        echo "--- its threads:"
        timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 20" 2>&1 | grep -E "^(Thread|#)" | head -n 120
    fi
    exit 1
}
