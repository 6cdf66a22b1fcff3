#!/usr/bin/env bash
# Placings and lap times of the novice and the autopilot against the field
# at every difficulty, with and without the driving assist, from the game's
# own run reports. Every race is one track (0 to 2) and one seed, ship 0,
# three laps against eight computer ships, fixed steps, many ticks per drawn
# frame in a 160x120 window (the race is the same at any size), anisotropic
# filtering off, to two seconds after the finish or the tick limit.
# The races run in parallel, each on an Xvfb server of its own job slot.
#
# Prints one row per driver x difficulty x assist: the placings of its
# races (track 0's seeds first, then track 1's and track 2's), their median,
# the races finished, and the median and best of every lap driven in them
# (seconds of game time); then whether each goal the table is measured
# against holds (the autopilot's on its races without the assist).
#
# Usage: bench/difficulty.sh [--seeds=N] [--jobs=N] [--ship=N] [--out=DIR] [--game=BINARY]
#   Defaults: 5 seeds (1 to 5), 8 jobs, ship 0, build/difficulty, build/hoverline.
#   About 4 minutes with 8 jobs on 12 busy cores.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds=5
jobs=8
ship=0
out=$root/build/difficulty
game=$root/build/hoverline
for argument in "$@"; do
  case $argument in
    --seeds=*) seeds=${argument#--seeds=} ;;
    --jobs=*) jobs=${argument#--jobs=} ;;
    --ship=*) ship=${argument#--ship=} ;;
    --out=*) out=${argument#--out=} ;;
    --game=*) game=${argument#--game=} ;;
    *) echo "usage: $0 [--seeds=N] [--jobs=N] [--ship=N] [--out=DIR] [--game=BINARY]" >&2; exit 2 ;;
  esac
done
game=$(realpath "$game")
# Three laps by the novice take under 10 000 ticks; a race still running at
# the limit counts as not finished, at the place it holds then.
limit=24000
mkdir -p "$out/world" "$out/races"
rm -f "$out"/races/*
export SDL_AUDIODRIVER=dummy

# The built world seen through links, with a window size of its own.
for file in "$(dirname "$game")"/resources/*; do
  ln -sfn "$(realpath "$file")" "$out/world/"
done
rm -f "$out/world/resolution.txt"
echo 160x120 >"$out/world/resolution.txt"

# One Xvfb server per job slot: many clients opening at once on one server
# are refused.
servers=()
displays=()
stopServers() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stopServers EXIT
for ((slot = 0; slot < jobs; slot++)); do
  exec {fd}>"$out/display-$slot"
  Xvfb -displayfd "$fd" -screen 0 640x480x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  servers+=($!)
  exec {fd}>&-
done
for ((slot = 0; slot < jobs; slot++)); do
  for _ in $(seq 100); do [[ -s $out/display-$slot ]] && break; sleep 0.1; done
  displays+=(":$(cat "$out/display-$slot")")
done

race() {  # race DRIVER DIFFICULTY ASSIST TRACK SEED, on the display of job slot $SLOT
  local driver=$1 difficulty=$2 assist=$3 track=$4 seed=$5
  local name="$driver-$difficulty-$assist-t$track-s$seed" who=(--driver=novice)
  [[ $driver == autopilot ]] && who=(--autopilot)
  DISPLAY=${displays[$SLOT]} taskset -c 0-11 "$game" -t"$track" -s"$ship" --resources="$out/world" --windowed \
    --fixed-step --no-anisotropy --quality=low --seed="$seed" --ticks-per-frame=200 --exit-at-finish \
    --frames=$limit "${who[@]}" --difficulty="$difficulty" --assist="$assist" \
    --report="$out/races/$name.json" >/dev/null 2>"$out/races/$name.err" || true
}
export -f race
export game out ship limit
export DISPLAYS="${displays[*]}"

for driver in novice autopilot; do
  for difficulty in easy normal hard; do
    for assist in off brake_and_steering; do
      for ((track = 0; track <= 2; track++)); do
        for ((seed = 1; seed <= seeds; seed++)); do
          echo "$driver $difficulty $assist $track $seed"
        done
      done
    done
  done
done | xargs -P "$jobs" --process-slot-var=SLOT -L 1 \
  bash -c 'displays=($DISPLAYS); race "$@"' race

python3 - "$out/races" "$seeds" <<'PY'
import json, pathlib, statistics, sys

races, seeds = pathlib.Path(sys.argv[1]), int(sys.argv[2])
rows = {}
print("| driver | difficulty | assist | placings (track 0, 1, 2) | median placing | finished | median lap (s) | best lap (s) |")
print("|---|---|---|---|---:|---:|---:|---:|")
for driver in ("novice", "autopilot"):
    for difficulty in ("easy", "normal", "hard"):
        for assist in ("off", "brake_and_steering"):
            placings, laps, finished, total = [], [], 0, 0
            for track in range(3):
                for seed in range(1, seeds + 1):
                    total += 1
                    path = races / f"{driver}-{difficulty}-{assist}-t{track}-s{seed}.json"
                    try:
                        race = json.loads(path.read_text())["race"]
                    except (OSError, ValueError, KeyError):
                        placings.append(None)
                        continue
                    placings.append(race["placing"])
                    finished += race["finished"] is True
                    laps += race["lap_times"]
            known = [p for p in placings if p is not None]
            median = statistics.median(known) if known else None
            rows[driver, difficulty, assist] = (known, median, finished, total)
            cells = " ".join("?" if p is None else str(p) for p in placings)
            print(f"| {driver} | {difficulty} | {assist} | {cells} | {median if median is not None else '–'} | "
                  f"{finished}/{total} | {statistics.median(laps):.2f} | {min(laps):.2f} |" if laps else
                  f"| {driver} | {difficulty} | {assist} | {cells} | – | {finished}/{total} | – | – |")

def median(driver, difficulty, assist):
    value = rows[driver, difficulty, assist][1]
    return value if value is not None else float("inf")

goals = [
    ("novice with assist: top 3 on Easy (median)", median("novice", "easy", "brake_and_steering") <= 3),
    ("novice with assist: 4th to 6th on Normal (median)", 4 <= median("novice", "normal", "brake_and_steering") <= 6),
    ("novice with assist: behind mid-field on Hard (median 7th or worse)",
     median("novice", "hard", "brake_and_steering") >= 7),
    ("novice without assist: finishes every race",
     all(rows["novice", d, "off"][2] == rows["novice", d, "off"][3] for d in ("easy", "normal", "hard"))),
    # The autopilot is the yardstick of the field: it races without the assist.
    ("autopilot without assist: wins Normal (median)", median("autopilot", "normal", "off") <= 1),
    ("autopilot without assist: top 3 on Hard (median)", median("autopilot", "hard", "off") <= 3),
]
print()
for goal, holds in goals:
    print(f"- {goal}: {'holds' if holds else 'does not hold'}")
PY
