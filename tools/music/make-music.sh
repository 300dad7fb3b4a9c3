#!/usr/bin/env bash
# Renders the bundled game's four tunes to MP3 with sox and lame:
#   make-music.sh OUTDIR
# Each tune is written here as chords and a melody; sox plays them on plucked strings,
# soft pads and a bass, mixes the voices with a little reverb, and lame encodes the
# result. Every tune is 25 to 35 seconds long and loops.
set -euo pipefail

out=${1:?usage: make-music.sh OUTDIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RATE=44100

# Chord tones: bass note, then three notes for the accompaniment.
declare -A CHORD=(
  [C]="C3 C4 E4 G4"  [Am]="A2 A3 C4 E4" [F]="F2 F3 A3 C4"  [G]="G2 G3 B3 D4"
  [Dm]="D3 D4 F4 A4" [Em]="E2 E3 G3 B3" [D]="D3 D4 F#4 A4" [E]="E2 E3 G#3 B3"
  [B]="B2 B3 D#4 F#4"
)

# seg DURATION KIND NOTE VOLUME: one sox effect segment (a rest when NOTE is R).
seg() {
  local dur=$1 kind=$2 note=$3 vol=$4
  if [ "$note" = R ]; then
    printf 'synth %s sine 100 vol 0' "$dur"
  else
    local rel
    rel=$(awk -v d="$dur" 'BEGIN{printf "%.3f", d*0.45}')
    printf 'synth %s %s %s fade q 0.01 %s %s vol %s' "$dur" "$kind" "$note" "$dur" "$rel" "$vol"
  fi
}

# voice FILE KIND VOLUME BEAT NOTE:BEATS...: renders one line of notes to FILE.
voice() {
  local file=$1 kind=$2 vol=$3 beat=$4
  shift 4
  local chain=() first=1
  for nb in "$@"; do
    local note=${nb%%:*} beats=${nb##*:}
    local dur
    dur=$(awk -v b="$beats" -v t="$beat" 'BEGIN{printf "%.4f", b*t}')
    [ $first = 1 ] || chain+=(":")
    first=0
    # shellcheck disable=SC2206
    chain+=($(seg "$dur" "$kind" "$note" "$vol"))
  done
  sox -q -n -r $RATE -c 1 "$file" "${chain[@]}"
}

# tune NAME BEAT BEATS_PER_BAR STYLE "CHORDS" "MELODY": renders NAME.mp3. STYLE picks the
# accompaniment: arp (broken chords), waltz (bass and two chord beats), pad (held chords).
tune() {
  local name=$1 beat=$2 bar=$3 style=$4 chords=$5 melody=$6
  local bass=() acc=() pad=()
  for ch in $chords; do
    read -r b n1 n2 n3 <<<"${CHORD[$ch]}"
    case $style in
      arp)
        bass+=("$b:2" "$b:2")
        acc+=("$n1:0.5" "$n2:0.5" "$n3:0.5" "$n2:0.5" "$n1:0.5" "$n2:0.5" "$n3:0.5" "$n2:0.5") ;;
      waltz)
        bass+=("$b:$bar")
        acc+=("R:1" "$n2:1" "$n3:1") ;;
      pad)
        bass+=("$b:$bar")
        acc+=("$n1:$bar") ;;
    esac
    pad+=("$n3:$bar")
  done
  # shellcheck disable=SC2086
  voice "$work/$name-melody.wav" pluck 0.55 "$beat" $melody
  voice "$work/$name-bass.wav" triangle 0.30 "$beat" "${bass[@]}"
  if [ "$style" = pad ]; then
    voice "$work/$name-acc.wav" sine 0.22 "$beat" "${acc[@]}"
  else
    voice "$work/$name-acc.wav" pluck 0.30 "$beat" "${acc[@]}"
  fi
  voice "$work/$name-pad.wav" sine 0.10 "$beat" "${pad[@]}"
  sox -q -m "$work/$name-melody.wav" "$work/$name-bass.wav" "$work/$name-acc.wav" "$work/$name-pad.wav" \
    "$work/$name.wav" reverb 35 50 80 gain -n -3 channels 2
  lame --quiet -b 112 "$work/$name.wav" "$out/$name.mp3"
}

# Willowbrook: a bright walk in C major.
tune village 0.30 4 arp \
  "C Am F G C Am Dm G F G Em Am F G C C C Am F G C Am Dm G" \
  "E5:1 G5:1 E5:0.5 D5:0.5 C5:1 A4:1 C5:1 E5:2 F5:1 E5:0.5 D5:0.5 C5:1 A4:1 B4:1 D5:1 G4:2
   E5:1 G5:1 C6:1 G5:1 A5:1 G5:0.5 E5:0.5 C5:2 D5:1 F5:1 A5:1 F5:1 G5:1 F5:0.5 E5:0.5 D5:2
   A5:1.5 G5:0.5 F5:1 E5:1 D5:1.5 E5:0.5 F5:1 D5:1 E5:1 G5:1 B5:1 G5:1 A5:2 E5:2
   F5:1 A5:1 C6:1 A5:1 G5:1 B5:0.5 A5:0.5 G5:1 D5:1 E5:1 D5:0.5 C5:0.5 D5:1 G4:1 C5:3 R:1
   E5:1 G5:1 E5:0.5 D5:0.5 C5:1 A4:1 C5:1 E5:2 F5:1 E5:0.5 D5:0.5 C5:1 A4:1 B4:1 D5:1 G4:2
   E5:1 G5:1 C6:1 G5:1 A5:1 G5:0.5 E5:0.5 C5:2 D5:1 F5:1 A5:1 F5:1 G5:2 R:2"

# The Old Mill: a lilting waltz in G major, like the turning wheel.
tune mill 0.36 3 waltz \
  "G D Em C G C D D Em C G D C D G G G D Em C G C D D" \
  "D5:1 G5:1 B5:1 A5:2 F#5:1 G5:1 E5:1 B4:1 C5:2 E5:1 D5:1.5 B4:0.5 G4:1 E5:1 G5:1 E5:1
   F#5:1 A5:1 D6:1 A5:3 B5:1 A5:1 G5:1 E5:2 G5:1 D5:1 B4:1 D5:1 A4:2 D5:1
   E5:1 G5:1 C6:1 B5:1 A5:1 F#5:1 G5:2 D5:1 G5:3
   D5:1 G5:1 B5:1 A5:2 F#5:1 G5:1 E5:1 B4:1 C5:2 E5:1 D5:1.5 B4:0.5 G4:1 E5:1 G5:1 E5:1
   F#5:1 A5:1 D6:1 A5:2 R:1"

# The Whispering Woods: slow and hushed, in A minor.
tune woods 0.42 4 pad \
  "Am Am F E Am Dm E Am F G Em Am Dm E Am E Am" \
  "A4:2 C5:1 E5:1 D5:2 C5:2 A4:1 C5:1 F5:2 E5:2 G#4:2 A4:1 E5:1 A5:2 F5:1 E5:1 D5:2
   B4:1 C5:1 D5:1 B4:1 A4:4 C5:2 A4:2 B4:2 D5:2 E5:1 G5:1 B5:2 A5:2 E5:2
   F5:2 D5:1 F5:1 G#5:2 E5:2 C5:1 B4:1 A4:2 B4:2 G#4:2 A4:3 R:1"

# The Crystal Shrine: bells over still chords, in E minor.
tune shrine 0.44 4 pad \
  "Em C G D Em C Am B Em C G D C B Em Em" \
  "B5:1 G5:1 E5:2 E6:2 D6:1 B5:1 D6:1 B5:1 G5:2 A5:2 F#5:2 G5:1 A5:1 B5:2 C6:1 B5:1 G5:2
   A5:1 E5:1 C6:2 B5:2 D#6:2 E6:2 B5:2 G5:1 A5:1 E6:2 D6:2 B5:1 G5:1 F#5:2 A5:2
   G5:1 E5:1 C6:2 B5:1 A5:1 F#5:2 E5:4 R:4"
