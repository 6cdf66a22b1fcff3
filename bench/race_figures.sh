#!/usr/bin/env bash
# Frames per second and render times of one race, compared between builds or
# presets by alternating them run by run: every round runs each configuration
# once, in turn, so that a machine that gets busier or quieter midway weighs on
# all of them alike. Prints, per configuration, the medians over the rounds of
# frames per second, render_ms p50 and render_cpu_ms p50 (the process's CPU
# time per render, a software renderer's threads included, which a busy
# machine disturbs far less than the wall clock), and the median of the
# per-round ratios against the first configuration.
#
# Every run is track 0, ship 0, seed 1, the autopilot driving, fixed steps,
# 12 ticks per drawn frame for 1980 ticks (165 frames, from the grid to half a
# minute into the first lap), anisotropic filtering off.
#
# Usage: bench/race_figures.sh [--rounds=N] [--size=WxH] [--out=DIR] [CONFIG...]
#   CONFIG is LABEL=BINARY or LABEL=BINARY:OPTIONS (options separated by
#   spaces, e.g. "low=build/hoverline:--quality=low --no-culling"). Without any,
#   the presets high, medium and low of build/hoverline. Defaults: 5 rounds,
#   1024x768, build/race-figures.
# Run with nothing else busy, and look at the spread it prints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=5
size=1024x768
out=$root/build/race-figures
configs=()
for argument in "$@"; do
  case $argument in
    --rounds=*) rounds=${argument#--rounds=} ;;
    --size=*) size=${argument#--size=} ;;
    --out=*) out=${argument#--out=} ;;
    *) configs+=("$argument") ;;
  esac
done
if ((${#configs[@]} == 0)); then
  game=$root/build/hoverline
  configs=("high=$game:--quality=high" "medium=$game:--quality=medium" "low=$game:--quality=low")
fi
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy

# Each binary reads its own build's resources, with the window size asked for.
world() {  # world BINARY: a directory of links to BINARY's resources with resolution.txt = $size
  local binary=$1 dir file
  dir=$out/world-$(echo "$binary" | md5sum | cut -c1-8)-$size
  if [[ ! -d $dir ]]; then
    mkdir -p "$dir"
    for file in "$(dirname "$(realpath "$binary")")"/resources/*; do
      ln -s "$(realpath "$file")" "$dir/"
    done
    rm -f "$dir/resolution.txt"
    echo "$size" >"$dir/resolution.txt"
  fi
  echo "$dir"
}

common=(--windowed --fixed-step --no-anisotropy --autopilot --seed=1 -t0 -s0 --frames=1980 --ticks-per-frame=12)
for ((round = 1; round <= rounds; round++)); do
  for config in "${configs[@]}"; do
    label=${config%%=*}
    rest=${config#*=}
    binary=${rest%%:*}
    extra=()
    [[ $rest == *:* ]] && read -r -a extra <<<"${rest#*:}"
    report=$out/$label-$size-round$round.json
    xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$binary" "${common[@]}" --resources="$(world "$binary")" \
      "${extra[@]}" --report="$report" >/dev/null 2>"$out/$label-$size-round$round.err" || true
    echo "round $round: $label done" >&2
  done
done

labels=()
for config in "${configs[@]}"; do labels+=("${config%%=*}"); done
python3 - "$out" "$size" "$rounds" "${labels[@]}" <<'PY'
import json, pathlib, statistics, sys
out, size, rounds, labels = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4:]
def figures(label, r):
    report = json.loads((out / f"{label}-{size}-round{r}.json").read_text())
    cpu = report.get("render_cpu_ms", {}).get("p50")
    return report["frames_per_second"], report["render_ms"]["p50"], cpu, report["render_ms"]["max"]
runs = {label: [figures(label, r) for r in range(1, rounds + 1)] for label in labels}
base = labels[0]
def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")
print(f"{size}, {rounds} alternating rounds; medians over the rounds, ratios against {base} round by round")
print("| configuration | frames/s | (min–max) | × frames/s | render ms p50 | render CPU ms p50 | × CPU | render ms max |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for label in labels:
    fps = [f[0] for f in runs[label]]
    fps_ratio = median([runs[label][i][0] / runs[base][i][0] for i in range(rounds)])
    cpu_ratio = median([runs[base][i][2] / runs[label][i][2] if runs[label][i][2] and runs[base][i][2] else None
                        for i in range(rounds)])
    print(f"| {label} | {median(fps):.2f} | {min(fps):.2f}–{max(fps):.2f} | {fps_ratio:.2f} | "
          f"{median([f[1] for f in runs[label]]):.1f} | {median([f[2] for f in runs[label]]):.1f} | "
          f"{cpu_ratio:.2f} | {median([f[3] for f in runs[label]]):.0f} |")
PY
