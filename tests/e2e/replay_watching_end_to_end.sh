#!/usr/bin/env bash
# A replay watched from the Records screen, driven by real key events typed
# at the window with xdotool: the window's title says it is a replay, Tab or
# Backspace held runs its ticks 4 or 16 times as many to a frame, and at its
# end the Records screen says in a player's words how it went. Every wait is
# on the game's own state (its window title, its run report), never a sleep.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

world="$work/world"
smallWorld "$world" 320x240

# The player's best on track1 with the ekiben: a whole race recorded by the
# computer, its file's autopilot flag cleared (the player's hands would have
# held the same keys), and the record it stands for.
"$game" -t0 -s0 --resources="$world" --windowed --no-anisotropy --fixed-step --ticks-per-frame=60 --seed=4 \
  --autopilot --exit-at-finish --record="$work/whole.replay" >/dev/null 2>"$work/whole.err"
ticks=$(sed -n 's/^replay written to .* (\([0-9]*\) ticks)$/\1/p' "$work/whole.err")
check "a whole race recorded" test -n "$ticks"
ticks=${ticks:-0}
data="$work/data"
mkdir -p "$data/replays"
python3 - "$work/whole.replay" "$data/replays/best-track1-ekiben.replay" <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = 8 + 2
at += 1 + data[at]      # game version
data[at + 6] &= ~0x01   # after track, ship and seed: the flags
open(sys.argv[2], "wb").write(data)
PYTHON
cat >"$data/records.json" <<'JSON'
{"records": [{"track": "track1", "ship": "ekiben", "best_lap_seconds": 31.5, "best_race_seconds": 96.25,
  "best_placing": 2, "races": 1, "date": "2026-12-01T10:00:00Z"}]}
JSON
cp "$data/replays/best-track1-ekiben.replay" "$work/best-before.replay"

window=""
report() {  # report NAME EXPRESSION: a value of the run report
  python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$work/$1.json" "$2"
}

# watch NAME KEY: the record's race watched to its end with KEY held; one
# update tick to a frame unless a key speeds it up.
watch() {
  local name=$1 key=$2
  "$game" --menu --windowed --no-anisotropy --resources="$world" --data-dir="$data" --fixed-step \
    --ticks-per-frame=1 --report="$work/$name.json" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name '^Hoverline$' | head -1)
  check "$name: the window opened" test -n "$window"
  [[ -n $window ]] || return
  # No window manager runs under Xvfb: the pointer over the window gives it the focus.
  xdotool mousemove --window "$window" 10 10
  xdotool windowfocus "$window"
  xdotool key --delay 150 Down Return
  check "$name: the Records screen" waitForTitle "$window" "Hoverline: records"
  xdotool key --delay 150 Return
  check "$name: the window's title says it is a replay" waitForTitle "$window" "Hoverline: replay"
  xdotool keydown "$key"
  check "$name: the watched race ends on the Records screen" waitForTitle "$window" "Hoverline: records"
  xdotool keyup "$key"
  xdotool key --delay 150 Escape Escape
  wait "$pid"
  check "$name: Escape from the title quits normally" test "$?" = 1
}

# With one tick to a frame, the ticks beyond the frames are the fast-forward's:
# (factor - 1) of every factor ticks watched, the replay's and the two
# seconds after it, less the few before the key is down.
watch fast Tab
watch faster BackSpace
for row in "fast 4" "faster 16"; do
  read -r name factor <<<"$row"
  [[ -f $work/$name.json ]] || { check "$name: the report was written" false; continue; }
  extra=$(($(report "$name" 'r["ticks"]') - $(report "$name" 'r["renders"]')))
  echo "  $name: $extra ticks beyond the frames while watching $ticks recorded ticks"
  check "$name: ${factor}x held for most of the race" test "$extra" -gt $((ticks * (factor - 1) / factor / 2))
done
check "the watched races left the best replay as it was" cmp -s "$work/best-before.replay" \
  "$data/replays/best-track1-ekiben.replay"
check "and set no record" python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1]))["records"][0]["races"] != 1)' \
  "$data/records.json"
check "nor kept a race" test -z "$(find "$data/replays" -name 'race-*')"

finish
