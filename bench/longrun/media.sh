#!/usr/bin/env bash
# 50 "open_media" of a three-minute MP3 in a row: the process may grow by less than
# 10 MB over a run that opens it once. Measured as the largest resident size, once with
# plain opens and once with open, play and stop as a map change does it.
source "$(dirname "$0")/common.sh"
COUNT=${COUNT:-50}
"$TOOL" new-game "$WORK/game" >/dev/null
sox -q -n -r 44100 -c 2 -b 16 "$WORK/long.wav" synth 180 pluck C3 pluck E3 tremolo 3 40 gain -6
lame --quiet -b 128 "$WORK/long.wav" "$WORK/game/music/long.mp3"
rm "$WORK/long.wav"

# main.txt's onEnter with the given lines repeated n times.
opening() {
    local n=$1 lines=$2
    { echo "onEnter()"; echo "begin_script"
      for ((i = 0; i < n; i++)); do printf '%b' "$lines"; done
      echo "end_script"; } >"$WORK/game/scripts/main.txt"
}
run_rss() { max_rss_kib "$TOLVEK" --headless --mute --frames 60 "$WORK/game"; }

for mode in open play; do
    if [ "$mode" = open ]; then lines='call open_media("long.mp3")\n'
    else lines='call open_media("long.mp3")\ncall play_media()\ncall stop_media()\n'; fi
    opening 1 "$lines"
    # The stream must really open: no audio box, and a stream handle in the state.
    "$TOLVEK" --headless --mute --frames 60 --dump-state "$WORK/state.json" "$WORK/game" >"$WORK/boxes"
    if grep -q '"box"' "$WORK/boxes" || grep -q '"StreamHandle": 0[,}]' "$WORK/state.json"; then
        echo "FAIL  $mode: the MP3 did not open"; cat "$WORK/boxes"; FAILED=1
    fi
    once=$(run_rss)
    opening "$COUNT" "$lines";  many=$(run_rss)
    echo "$mode: largest resident size with 1: $once KiB, with $COUNT: $many KiB"
    verdict "growth over $COUNT x $mode (KiB)" $((many - once)) 10239
done
exit $FAILED
