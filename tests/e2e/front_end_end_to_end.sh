#!/usr/bin/env bash
# The front end driven by real key events typed at its window with xdotool:
# title → Race → track2 → the hoverbug → the race starts; Escape pauses it and
# no ticks pass while it is paused; Quit game from the pause menu ends the
# program as ever. Then, with the computer driving the player's ship, a
# finished race shows its results, and Return races the same race again.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

readonly size=320x240
world="$work/world"
smallWorld "$world" "$size"

window=""
# startGame NAME OPTIONS...: the game in the background, its window focused.
startGame() {
  local name=$1
  shift
  "$game" --menu --windowed --no-anisotropy "--resources=$world" "--report=$work/$name.json" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Hoverline$' | head -1)
  [[ -n $window ]] || return
  # No window manager runs under Xvfb: the pointer goes over the window and
  # the window gets the focus. Keys typed before the front end reads them
  # wait in the window's queue.
  xdotool mousemove --window "$window" 10 10
  xdotool windowfocus "$window"
}

keys() { xdotool key --delay 150 "$@"; }

# The window's title names the screen: screenIs SCREEN waits until it names SCREEN.
screenIs() { waitForTitle "$window" "Hoverline: $1"; }


# picture NAME: the window as NAME.png; prints its mean brightness, 0 to 1000.
picture() {
  xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmdepth 255 >"$work/$1.ppm"
  pnmtopng "$work/$1.ppm" >"$work/$1.png"
  python3 - "$work/$1.ppm" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
header = data.split(b"\n", 3)
pixels = header[3]
print(int(1000 * sum(pixels) / (255 * len(pixels))))
PYTHON
}

# finishGame NAME: waits for the program's end and keeps its status.
finishGame() {
  wait "$pid"
  echo "$?" >"$work/$1.status"
}

report() {  # report NAME EXPRESSION: a value of the run report
  python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$work/$1.json" "$2"
}

# --- choosing, racing, pausing and quitting, in real time
startGame choose --seed=3
check "the window opened" test -n "$window"
typed=$EPOCHREALTIME
keys Return Right Return Right Right Right Return
readonly racing_seconds=3 paused_seconds=5
check "the race starts" screenIs racing
# The title changed after the last look that missed it (or, seen at the first
# look, after the keys were typed); the race's ticks began at most two of
# the game's passes before that change (see the check below).
race_seen=${titleLastMissed:-$typed}
sleep "$racing_seconds"
keys Escape
check "Escape pauses it" screenIs paused
# The race's ticks stopped before the pause was seen.
raced_seconds=$(python3 -c 'import sys; print(f"{float(sys.argv[2]) - float(sys.argv[1]):.3f}")' "$race_seen" "$EPOCHREALTIME")
sleep "$paused_seconds"
paused_brightness=$(picture paused)
keys Down Down Down Return
finishGame choose
check "Quit game ends normally" test "$(cat "$work/choose.status")" = 1
check "with the usual message" bash -c "tail -c 22 '$work/choose.err' | grep -q 'shutting down normally'"
check "the report was written" test -f "$work/choose.json"
if [[ -f $work/choose.json ]]; then
  check "the race ran on track2" test "$(report choose 'r["race"]["track"]')" = track2
  check "with the hoverbug" test "$(report choose 'r["race"]["ship"]')" = hoverbug
  check "driven by the player" test "$(report choose 'r["race"]["driver"]')" = player
  race_ticks=$(report choose 'r["frame"]')
  echo "race ticks: $race_ticks (racing ${raced_seconds} s, then paused ${paused_seconds} s)"
  check "the race ran while not paused" test "$race_ticks" -gt 60
  # The pass that began the race's ticks and the first racing pass, which
  # named the screen, are each at most the game's longest: its pacing (one
  # tick's time), its slowest tick (two, the catch-up after the race was
  # built) and its slowest render; one tick more for the catch-up's rounding.
  pass_seconds=$(report choose '(1000 / 60 + 2 * r["update_ms"]["max"] + r["render_ms"]["max"]) / 1000')
  most_ticks=$(python3 -c 'import sys; print(int(60 * (float(sys.argv[1]) + 2 * float(sys.argv[2]))) + 1)' \
    "$raced_seconds" "$pass_seconds")
  echo "longest pass: $pass_seconds s"
  check "and no ticks passed while paused (at most $most_ticks)" test "$race_ticks" -le "$most_ticks"
  check "no GL error" test "$(report choose 'r["gl_errors"]')" = 0
fi
echo "paused picture brightness: $paused_brightness / 1000"

# --- a finished race's results, and racing again, the computer driving
startGame results --seed=5 --autopilot --fixed-step --ticks-per-frame=60
keys Return Return Return
check "the race starts" screenIs racing
race_brightness=$(picture race)
check "its results show after the finish" screenIs results
# The title is set as the pass draws the screen it names; that picture
# reaches the window with the pass's buffer swap, however long it takes.
deadline=$((SECONDS + 60))
results_brightness=$(picture results)
while ((results_brightness >= race_brightness && SECONDS < deadline)); do
  sleep 0.2
  results_brightness=$(picture results)
done
echo "brightness: race $race_brightness, results $results_brightness (of 1000)"
check "over the race, dimmed" test "$results_brightness" -lt "$race_brightness"
keys Return
check "Return races again" screenIs racing
keys Escape Down Down Down Return
finishGame results
check "Quit game ends normally" test "$(cat "$work/results.status")" = 1
check "the report was written" test -f "$work/results.json"
if [[ -f $work/results.json ]]; then
  check "Return raced the same race again" test "$(report results 'r["race"]["track"] + r["race"]["ship"]')" = track1ekiben
  check "from its start" test "$(report results 'r["race"]["finished"]')" = False
  check "no GL error" test "$(report results 'r["gl_errors"]')" = 0
fi
if [[ -n ${HOVERLINE_SCREENSHOT_DIR:-} ]]; then
  cp "$work"/paused.png "$work"/race.png "$work"/results.png "$HOVERLINE_SCREENSHOT_DIR"/ 2>/dev/null
fi

finish
