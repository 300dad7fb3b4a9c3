# Sourced by the window tests: starts a virtual X server on a free display (the server
# picks it and tells it through a descriptor, so tests side by side never share one),
# exports DISPLAY and sets $xvfb to its process. Needs $work (a scratch folder).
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
