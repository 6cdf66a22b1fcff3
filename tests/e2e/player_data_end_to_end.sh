#!/usr/bin/env bash
# The player's data in the built game: settings.json found where XDG says
# (or --config-dir) and applied over resolution.txt; a damaged settings or
# records file set aside with its one message while the game runs on; a key
# bound in the settings drives when typed at the window and the key it
# replaced does not; a race the autopilot finishes writes no record and leaves
# the records file as it was. Nothing is ever written into the resources.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

small="$work/small-world"
smallWorld "$small" 160x120
options=(--fixed-step --no-anisotropy --resources="$small")
touch "$work/started"

# value FILE KEY...: the report's value at that path of keys, as JSON.
value() {
  python3 - "$@" <<'PY'
import json, sys
value = json.load(open(sys.argv[1]))
for key in sys.argv[2:]:
    value = value[key]
print(json.dumps(value, separators=(",", ":")))
PY
}

# run NAME GAME-OPTIONS...: a run whose standard error is kept as NAME.err.
run() {
  local name=$1
  shift
  "$game" "$@" >"$work/$name.out" 2>"$work/$name.err"
  echo "$?" >"$work/$name.status"
}

quitNormally() {
  test "$(cat "$work/$1.status")" = 1 && test "$(tail -c 22 "$work/$1.err")" = "shutting down normally"
}
saysNothing() { ! grep -q '^hoverline:' "$work/$1.err"; }

# Settings where XDG_CONFIG_HOME says, applied over resolution.txt's 160x120.
mkdir -p "$XDG_CONFIG_HOME/hoverline"
echo '{"window": {"width": 200, "height": 150, "full_screen": false}}' >"$XDG_CONFIG_HOME/hoverline/settings.json"
run xdg "${options[@]}" --frames=6 --report="$work/xdg.json"
check "XDG: quits normally" quitNormally xdg
check "XDG: no warning" saysNothing xdg
check "XDG: the settings' window size wins over resolution.txt" test "$(value "$work/xdg.json" options window)" = '{"width":200,"height":150}'
check "XDG: no data directory is made by a run that saves nothing" test ! -e "$XDG_DATA_HOME"

# --config-dir names the directory itself and wins over XDG.
mkdir -p "$work/portable"
echo '{"window": {"width": 240, "height": 180}}' >"$work/portable/settings.json"
run portable "${options[@]}" --windowed --frames=6 --config-dir="$work/portable" --report="$work/portable.json"
check "--config-dir: its settings, not XDG's" test "$(value "$work/portable.json" options window)" = '{"width":240,"height":180}'

# A window size in the settings that the driver refuses (a scanline of 16384
# pixels is too wide for X11) falls back to the desktop's with one warning
# naming the setting and the file; a size it takes is used as it is.
# width height | the window used | the warning, or nothing
while IFS='|' read -r asked used warning; do
  read -r width height <<<"$asked"
  used=$(echo "$used" | sed 's/^ *//; s/ *$//')
  warning=$(echo "$warning" | sed 's/^ *//; s/ *$//')
  name=window-${width}x$height
  mkdir -p "$work/$name"
  echo "{\"window\": {\"width\": $width, \"height\": $height, \"full_screen\": false}}" >"$work/$name/settings.json"
  run "$name" "${options[@]}" --frames=2 --config-dir="$work/$name" --report="$work/$name.json"
  check "${width}x$height window: quits normally" quitNormally "$name"
  check "${width}x$height window: the window is $used" test "$(value "$work/$name.json" options window)" = "$used"
  if [[ -n $warning ]]; then
    check "${width}x$height window: one warning naming the setting and the file" \
      test "$(grep '^hoverline:' "$work/$name.err")" = "hoverline: ${warning//\{file\}/$work/$name/settings.json}"
  else
    check "${width}x$height window: no warning" saysNothing "$name"
  fi
done <<'TABLE'
16384 768   | {"width":1280,"height":1024} | the video driver refuses the 16384x768 window of window.width and window.height in {file} (A scanline is too wide); using the desktop size 1280x1024
16384 16384 | {"width":1280,"height":1024} | the video driver refuses the 16384x16384 window of window.width and window.height in {file} (A scanline is too wide); using the desktop size 1280x1024
8192 100    | {"width":8192,"height":100}  |
TABLE

# A damaged settings file: set aside, said once, resolution.txt's size used.
mkdir -p "$work/bad-config"
printf '{"window": {"width": -5' >"$work/bad-config/settings.json"
run bad-settings "${options[@]}" --windowed --frames=6 --config-dir="$work/bad-config" --report="$work/bad-settings.json"
check "damaged settings: the game runs to its normal quit" quitNormally bad-settings
check "damaged settings: one message naming both files" grep -qxE \
  "hoverline: $work/bad-config/settings.json is damaged; kept as $work/bad-config/settings.json.damaged-[0-9]{8}T[0-9]{6}Z; starting with defaults \(it is not JSON\)" \
  "$work/bad-settings.err"
check "damaged settings: said once" test "$(grep -c damaged "$work/bad-settings.err")" = 1
check "damaged settings: kept byte for byte" \
  test "$(cat "$work"/bad-config/settings.json.damaged-*)" = '{"window": {"width": -5'
check "damaged settings: the defaults (resolution.txt) apply" \
  test "$(value "$work/bad-settings.json" options window)" = '{"width":160,"height":120}'

# A damaged records file: set aside with the message; the next run is quiet.
mkdir -p "$work/bad-data"
bad_records='{"records": [{"track": "track9", "ship": "f2", "best_lap_seconds": 30, "best_race_seconds": 95, "best_placing": 2, "races": 1, "date": "2024-01-01T00:00:00Z"}]}'
echo "$bad_records" >"$work/bad-data/records.json"
run bad-records "${options[@]}" --windowed --frames=6 --data-dir="$work/bad-data"
check "damaged records: the game runs to its normal quit" quitNormally bad-records
check "damaged records: one message" grep -qxE \
  "hoverline: $work/bad-data/records.json is damaged; kept as $work/bad-data/records.json.damaged-[0-9]{8}T[0-9]{6}Z; starting with defaults \(record 1 names no known track\)" \
  "$work/bad-records.err"
check "damaged records: kept byte for byte" test "$(cat "$work"/bad-data/records.json.damaged-*)" = "$bad_records"
run bad-records-again "${options[@]}" --windowed --frames=6 --data-dir="$work/bad-data"
check "damaged records: the next run says nothing" saysNothing bad-records-again

# A race the autopilot finishes is no record: none written, the file untouched.
mkdir -p "$work/data"
good_records='{"records": [{"track": "track1", "ship": "ekiben", "best_lap_seconds": 1.5, "best_race_seconds": 4.5, "best_placing": 1, "races": 1, "date": "2024-01-01T00:00:00Z"}]}'
echo "$good_records" >"$work/data/records.json"
run autopilot "${options[@]}" --windowed --autopilot --seed=1 --exit-at-finish --frames=20000 --ticks-per-frame=120 \
  --data-dir="$work/data" --report="$work/autopilot.json"
check "autopilot: the race finished" test "$(value "$work/autopilot.json" race finished)" = true
check "autopilot: the report says no record" test "$(value "$work/autopilot.json" race record)" = false
check "autopilot: the records file is as it was, with no copy beside it" \
  test "$(cat "$work/data/records.json")" = "$good_records" -a "$(ls "$work/data")" = records.json

# A bound key typed at the window drives; the arrow it replaced no longer does.
mkdir -p "$work/keys"
echo '{"keys": {"throttle": "w"}}' >"$work/keys/settings.json"
# Each tap is typed once a tick has read the one before, so no two taps fall
# between the same two ticks however long the game's passes take.
typeAtTheWindow() {  # typeAtTheWindow NAME KEY: taps KEY five times in a real-time race, then Escape
  local name=$1 key=$2 window pid
  "$game" --windowed --no-anisotropy --seed=3 --frames=1000000 --resources="$small" --config-dir="$work/keys" \
    --tick-title --report="$work/$name.json" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "$tickTitlePattern" | head -1)
  if [[ -z $window ]]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    return
  fi
  xdotool windowfocus "$window"
  for _ in 1 2 3 4 5; do
    xdotool keydown "$key" keyup "$key"
    ticksReadEvents "$window" || break
  done
  xdotool keydown Escape keyup Escape
  wait "$pid"
}
typeAtTheWindow bound w
check "keys: the bound w throttled for every tap" test "$(value "$work/bound.json" key_ticks up 2>/dev/null || echo 0)" -ge 5
typeAtTheWindow replaced Up
check "keys: the up arrow it replaced never throttled" test "$(value "$work/replaced.json" key_ticks up 2>/dev/null || echo x)" = 0

check "nothing was written into the resources" \
  test -z "$(find "$small" "$(dirname "$game")/resources" -newer "$work/started" -print -quit)"

finish
