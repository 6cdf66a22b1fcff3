#!/usr/bin/env bash
# Real key taps reach the race: the game runs in real time in a window of the
# X server, xdotool types quick taps of the up arrow and the space bar at it
# (press and release a millisecond or so apart, often inside one event pump),
# then Escape. Every tap must have been read by at least one update tick, in a
# small fast window and in a large slow one alike; the run report counts the
# ticks each driving key was held.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Two taps of one key between the same two ticks are one tick held: each tap
# is typed once a tick has read the one before (the game counts its ticks in
# its title), however long a frame takes on a loaded machine.
readonly taps=12

# tapRace NAME SIZE: races in a SIZE window, taps, quits with Escape.
tapRace() {
  local name=$1 size=$2 world="$work/$1-world" window pid
  smallWorld "$world" "$size"
  "$game" --windowed --no-anisotropy --seed=3 --frames=1000000 "--resources=$world" --tick-title \
    "--report=$work/$name.json" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "$tickTitlePattern" | head -1)
  if [[ -z $window ]]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    return 1
  fi
  # No window manager runs under Xvfb: the game's window is given the focus.
  xdotool windowfocus "$window"
  # Escape quits as soon as it is handled: a tap handled in the same event
  # pump would never reach a tick, so the last tap is read first as well.
  for _ in $(seq "$taps"); do
    xdotool keydown Up keyup Up
    ticksReadEvents "$window" || break
    xdotool keydown space keyup space
    ticksReadEvents "$window" || break
  done
  xdotool keydown Escape keyup Escape
  wait "$pid"
  echo "$?" >"$work/$name.status"
}

# keyTicks NAME KEY: the ticks the report counted for KEY.
keyTicks() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["key_ticks"][sys.argv[2]])' "$work/$1.json" "$2"
}

for race in "small 160x120" "large 800x600"; do
  read -r name size <<<"$race"
  tapRace "$name" "$size"
  check "$name: the window appeared and Escape quit normally" \
    test "$(cat "$work/$name.status" 2>/dev/null)" = 1
  check "$name: the report was written" test -f "$work/$name.json"
  check "$name: no GL error" bash -c "! grep -q '^glError' '$work/$name.err'"
  if [[ -f $work/$name.json ]]; then
    up=$(keyTicks "$name" up)
    space=$(keyTicks "$name" space)
    fps=$(python3 -c 'import json, sys; print(round(json.load(open(sys.argv[1]))["frames_per_second"], 1))' "$work/$name.json")
    echo "$name: $taps taps of each key at $fps frames a second; ticks read with up $up, with space $space"
    check "$name: every up-arrow tap was read by a tick" test "$up" -ge "$taps"
    check "$name: every space tap was read by a tick" test "$space" -ge "$taps"
    check "$name: left and right were never held" \
      test "$(keyTicks "$name" left)$(keyTicks "$name" right)" = 00
  fi
done

finish
