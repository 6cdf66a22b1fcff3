#!/usr/bin/env bash
# Power-ups fired and computer ships hit, per weapon, over the fifteen
# track×ship races, from the game's own run report. Every race is the
# attract race of ./play: the autopilot driving, fixed steps, seed 1, 12
# ticks per drawn frame to two seconds after the finish, anisotropic
# filtering off; the window is 160x120 (the same 4:3 view as ./play's, so
# the same race, drawn faster). About 30 s a race, 8 minutes in all.
#
# Usage: bench/weapon_figures.sh [OUTPUT-DIR]   (run with nothing else busy)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game="$root/build/hoverline"
out=${1:-$root/build/weapon-figures}
mkdir -p "$out/world"
export SDL_AUDIODRIVER=dummy

# The built world seen through links, with a window size of its own.
for file in "$root"/build/resources/*; do
  ln -sfn "$(realpath "$file")" "$out/world/"
done
rm -f "$out/world/resolution.txt"
echo 160x120 >"$out/world/resolution.txt"

for track in 0 1 2; do
  for ship in 0 1 2 3 4; do
    name="t${track}s${ship}"
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$game" -t"$track" -s"$ship" --resources="$out/world" \
      --windowed --autopilot --fixed-step --seed=1 --exit-at-finish --frames=20000 --ticks-per-frame=12 \
      --no-anisotropy --report="$out/$name.json" 2>"$out/$name.err" || true
    echo "$name done" >&2
  done
done

python3 - "$out" <<'PY'
import json, pathlib, sys
out = pathlib.Path(sys.argv[1])
races = [json.loads((out / f"t{t}s{s}.json").read_text())["race"] for t in range(3) for s in range(5)]
weapons = [("missile", "hits", "missile hits"), ("plasma_bolt", "eliminations", "bolt eliminations"),
           ("thunder_bomb", "hits", "bomb hits"), ("quake_disruptor", "hits", "quake hits"),
           ("speedup", None, "")]
print("| weapon | fired | ships hit | hits per firing | races fired in |")
print("|---|---:|---:|---:|---:|")
for key, hits_key, label in weapons:
    fired = sum(r["weapons"][key]["fired"] for r in races)
    hits = sum(r["weapons"][key][hits_key] for r in races) if hits_key else None
    rate = f"{hits / fired:.2f}" if hits is not None and fired else "–"
    in_races = sum(1 for r in races if r["weapons"][key]["fired"])
    print(f"| {key} | {fired} | {'–' if hits is None else f'{hits} ({label})'} | {rate} | {in_races} |")
print(f"| all ({sum(r['powerups_taken'] for r in races)} taken) | {sum(r['powerups_fired'] for r in races)} | "
      f"{sum(r['ships_hit'] for r in races)} hit, {sum(r['ships_eliminated'] for r in races)} eliminated | | |")
print()
print("| race | finished, placing | taken | fired | missile | bolt | bomb | quake | speed-up |")
print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
for r in races:
    cells = []
    for key, hits_key, _ in weapons:
        w = r["weapons"][key]
        cells.append(f"{w['fired']}/{w[hits_key]}" if hits_key else f"{w['fired']}")
    print(f"| {r['track']} {r['ship']} | {r['finished']}, {r['placing']} | {r['powerups_taken']} | "
          f"{r['powerups_fired']} | " + " | ".join(cells) + " |")
PY
