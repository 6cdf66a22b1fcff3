#!/usr/bin/env bash
# The novice in the built game: it races a whole race to the finish on Hard
# with the assist set, never firing; its run report names it and the setup,
# its replay is flagged as the computer's and plays back to the same end,
# and it leaves no record behind.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

smallWorld "$work/world" 160x120
# Three laps by the novice take some 7500 to 9000 ticks; the limit only stops
# a race that never ends, which then fails the checks below.
limit=24000
common=(--resources="$work/world" --windowed --no-anisotropy --fixed-step --ticks-per-frame=20)

"$game" -t2 -s1 "${common[@]}" --seed=7 --driver=novice --difficulty=hard --assist=brake_and_steering \
  --exit-at-finish --frames=$limit --record="$work/novice.replay" --report="$work/race.json" \
  >"$work/race.out" 2>"$work/race.err"
status=$?
check "the novice's race quits with status 1" test "$status" -eq 1
check "the novice's race quits normally" test "$(tail -c 22 "$work/race.err")" = "shutting down normally"
check "the novice finishes, never fires and is named with the setup" python3 - "$work/race.json" "$limit" <<'PYTHON'
import json, sys

report = json.load(open(sys.argv[1]))
race = report["race"]
problems = []

def expect(condition, text):
    if not condition:
        problems.append(text)

expect(race["finished"] is True, "race not finished")
expect(report["ticks"] < int(sys.argv[2]), "finished before the tick limit")
expect(1 <= race["placing"] <= 9, f"placing {race['placing']}")
expect(len(race["lap_times"]) == 3 and all(20 < t < 120 for t in race["lap_times"]), f"laps {race['lap_times']}")
expect(race["driver"] == "novice", f"driver {race['driver']}")
expect(race["powerups_fired"] == 0, f"{race['powerups_fired']} power-ups fired")
expect(race.get("difficulty") == "hard", f"difficulty {race.get('difficulty')}")
expect(race.get("assist") == "brake_and_steering", f"assist {race.get('assist')}")
expect(race["record"] is False, "a computer's race set a record")
keys = report["key_ticks"]
expect(keys["space"] == 0, f"space held for {keys['space']} ticks")
expect(keys["up"] == report["ticks"], f"throttle held {keys['up']} of {report['ticks']} ticks")
expect(keys["left"] > 0 and keys["right"] > 0, f"steered left {keys['left']}, right {keys['right']} ticks")
for problem in problems:
    print("  report:", problem)
sys.exit(1 if problems else 0)
PYTHON

check "the replay is flagged as the computer's and keeps the setup" python3 - "$work/novice.replay" <<'PYTHON'
import sys

data = open(sys.argv[1], "rb").read()
at = 8 + 2
at += 1 + data[at]                # game version
flags = data[at + 6]
difficulty, laps, ships, assist = data[at + 7:at + 11]
sys.exit(0 if flags & 1 and (difficulty, laps, ships, assist) == (2, 3, 8, 2) else 1)
PYTHON

"$game" "${common[@]}" --replay="$work/novice.replay" >"$work/replay.out" 2>"$work/replay.err"
status=$?
check "the novice's replay matches" test "$(cat "$work/replay.out")" = "replay matched"
check "the matched replay exits 0" test "$status" -eq 0
check "no record is kept of the novice's race" test ! -e "$XDG_DATA_HOME/hoverline/records.json"
finish
