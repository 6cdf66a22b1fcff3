#!/usr/bin/env bash
# Attract mode in the built game: on every track the autopilot races three
# laps to the finish in fixed steps, the game quits by itself two seconds
# later, and the pictures of the race's moments and the run report agree
# with a finished race.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

smallWorld "$work/world" 160x120
# Three laps take about 6000 to 7500 ticks; the limit only stops a race that
# never ends, which then fails the checks below.
limit=20000

raceFinished() {  # raceFinished REPORT LIMIT
  python3 - "$1" "$2" <<'PYTHON'
import json, sys

report = json.load(open(sys.argv[1]))
race = report["race"]
problems = []

def expect(condition, text):
    if not condition:
        problems.append(text)

expect(race["finished"] is True, "race not finished")
expect(1 <= race["placing"] <= 9, f"placing {race['placing']}")
expect(len(race["lap_times"]) == 3 and all(20 < t < 80 for t in race["lap_times"]),
       f"lap times {race['lap_times']}")
expect(abs(sum(race["lap_times"]) - race["race_seconds"]) < 1e-6, "race time is the sum of the laps")
expect(race["laps_completed"] == 3, f"laps completed {race['laps_completed']}")
expect(race["driver"] == "autopilot", f"driver {race['driver']}")
expect(0 <= race["powerups_fired"] <= race["powerups_taken"] <= 10, "power-ups fired within those taken")
ticks = report["ticks"]
# The race starts after the 180-tick countdown and the game quits 120 ticks after the finish.
expect(abs(180 + 60 * race["race_seconds"] + 120 - ticks) <= 12, f"{ticks} ticks for {race['race_seconds']} s")
expect(ticks < int(sys.argv[2]), "finished before the tick limit")
expect(report["renders"] == -(-ticks // 10), f"{report['renders']} renders for {ticks} ticks at 10 a frame")
expect(report["gl_errors"] == 0, f"{report['gl_errors']} GL errors")
for problem in problems:
    print("  report:", problem)
sys.exit(1 if problems else 0)
PYTHON
}

for race in "0 0" "1 2" "2 4"; do
  read -r track ship <<<"$race"
  name="t${track}s${ship}"
  mkdir -p "$work/$name"
  "$game" -t"$track" -s"$ship" --resources="$work/world" --windowed --fixed-step --no-anisotropy --seed="$track" \
    --autopilot --exit-at-finish --ticks-per-frame=10 --frames=$limit \
    --report="$work/$name/report.json" --screenshots="$work/$name" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  check "$name: quits with status 1" test "$status" -eq 1
  check "$name: quits normally" test "$(tail -c 22 "$work/$name.err")" = "shutting down normally"
  check "$name: prints no GL error" bash -c "! grep -q '^glError' '$work/$name.err'"
  for moment in start halfway finish; do
    check "$name: a picture of the $moment" isPngOfSize "$work/$name/$moment.png" 160 120
  done
  check "$name: the report shows the race finished" raceFinished "$work/$name/report.json" "$limit"
done

finish
