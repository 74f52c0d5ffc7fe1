#!/bin/sh
# Starts the calculator program on the display, finds its window by its title, checks the coloured
# result lines of the sample sum, types invalid and valid sums and checks the colours again.
# Usage: calc_program_test.sh <path of KVCalc>
set -u
calc=$1
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "no display: run under xvfb-run"; exit 1; }
scratch=$(mktemp -d /tmp/kvcalc-test.XXXXXX)

"$calc" >"$scratch/out.txt" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$scratch"' EXIT

fail() { echo "FAILED: $*"; [ -f "$scratch/shot.png" ] && cp "$scratch/shot.png" "$PWD/calc_program_test_failed.png"; exit 1; }

# Waits up to 30 s (by the clock: a screenshot can take a while on a loaded machine) until the shell
# condition in "$1" holds.
eventually() {
  deadline=$(($(date +%s) + 30))
  while :; do
    eval "$1" && return 0
    [ "$(date +%s)" -lt $deadline ] || return 1
    sleep 0.1
  done
}

window=""
find_window() {
  window=$(xdotool search --onlyvisible --name '^Ostravik Calculator v[0-9]' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
# The window found first may be one the program replaces as it sets itself up (on a busy machine the
# search can come in between): once it has gone, the window is looked up again.
current_window() { xdotool getwindowname "$window" >/dev/null 2>&1 || find_window; }
eventually find_window || fail "no window titled \"Ostravik Calculator v...\""
echo "window $window: $(xdotool getwindowname "$window" 2>/dev/null)"

# Number of pixels of a colour (hex as ImageMagick's txt format writes it) in a fresh screenshot.
pixels() {
  current_window || return 1
  # Asked for a window that has gone meanwhile, import waits for a click to pick one: never long.
  timeout 20 import -window "$window" "$scratch/shot.png" 2>/dev/null || return 1
  convert "$scratch/shot.png" txt:- 2>/dev/null > "$scratch/shot.txt"
  grep -c "#$1" "$scratch/shot.txt"
}
green=90EE90   # a result within 1/48 inch of the exact total
red=F08080     # invalid input
shows() { [ "$(pixels "$1")" -gt 1000 ]; }
lacks() { [ "$(pixels "$1")" -eq 0 ]; }

eventually "shows $green && lacks $red" || fail "the sample sum's result lines are not green"

# What a window manager does with a new window; the editor holds the selected sample, so typing
# replaces it.
current_window
xdotool windowfocus "$window" 2>/dev/null
xdotool type --delay 30 '1 +2'
eventually "shows $red && lacks $green" || fail "typing 1 +2 did not mark the input invalid"

xdotool key BackSpace
xdotool type --delay 30 ' 2'
eventually "shows $green && lacks $red" || fail "typing 1 + 2 did not give a valid sum"
# The editor's colour follows each sum typed, also where the last key changes only a few pixels.
for input in '1/64' '1 + ' '1 1/2" + 30 mm - 1/4' '1 99/64'; do
  xdotool key ctrl+a
  xdotool type --delay 30 "$input"
  eventually "lacks $red" || fail "typing $input left the editor red"
done
xdotool key ctrl+a
xdotool type --delay 30 '1 1/2 m'
eventually "shows $red" || fail "typing 1 1/2 m did not mark the input invalid"
# Every key stays in the editor: a text that is no length shows red, and centimetres are lengths.
for input in '15,5' "15'" '12abc'; do
  xdotool key ctrl+a
  xdotool type --delay 30 "$input"
  eventually "shows $red && lacks $green" || fail "typing $input left a valid sum"
done
xdotool key ctrl+a
xdotool type --delay 30 '39.4cm'
eventually "shows $green && lacks $red" || fail "typing 39.4cm did not give a valid sum"
echo "passed"
