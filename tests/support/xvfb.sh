# Sourced by the window tests. start_xvfb starts a virtual X server on a free display
# (the server picks it and tells it through a descriptor, so tests side by side never
# share one), exports DISPLAY and sets $xvfb to its process. Needs $work (a scratch
# folder).
start_xvfb() {
    local fifo="$work/xvfb.display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    local number=""
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$number
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

# Waits for the engine's window and sets $win to it; without one, shows the engine's
# log $1 and fails the test.
wait_window() {
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name "Tolvek Engine" 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    echo "no window"
    cat "$1"
    exit 1
}
