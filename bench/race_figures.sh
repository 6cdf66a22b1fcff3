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
# Every round also draws the renderer's floor, a frame that only clears and
# swaps (bench/floor), in the multisampled window of "high" and in the plain
# one of the other presets; each configuration's frame time is then given as
# a multiple of the floor of its window.
#
# Every run is pinned to the cores of --cores with taskset (Xvfb with it) and
# given the software renderer's thread count --threads as LP_NUM_THREADS, so
# that figures from a machine of many cores speak for one of two.
#
# Usage: bench/race_figures.sh [--rounds=N] [--size=WxH] [--out=DIR] [--cores=LIST] [--threads=N] [CONFIG...]
#   CONFIG is LABEL=BINARY or LABEL=BINARY:OPTIONS (options separated by
#   spaces, e.g. "low=build/hoverline:--quality=low --no-culling"); leading
#   NAME=VALUE words among the options set the run's environment instead
#   (e.g. "four=build/hoverline:LP_NUM_THREADS=4 --quality=high"). Without any,
#   the presets high, medium and low of build/hoverline. Defaults: 5 rounds,
#   1024x768, build/race-figures, cores 13,14 (the last two of this machine's
#   15: --cores=all pins nothing), 2 threads (--threads=unset leaves
#   LP_NUM_THREADS as it is). --summary-only prints the tables again from the
#   reports of an earlier run in --out (e.g. of its first --rounds=N rounds).
# Run with nothing else busy on those cores, and look at the spread it prints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=5
size=1024x768
out=$root/build/race-figures
cores=13,14
threads=2
summaryOnly=0
floor=$root/build/bench/hoverline_render_floor
configs=()
for argument in "$@"; do
  case $argument in
    --rounds=*) rounds=${argument#--rounds=} ;;
    --size=*) size=${argument#--size=} ;;
    --out=*) out=${argument#--out=} ;;
    --cores=*) cores=${argument#--cores=} ;;
    --threads=*) threads=${argument#--threads=} ;;
    --summary-only) summaryOnly=1 ;;
    *) configs+=("$argument") ;;
  esac
done
if ((${#configs[@]} == 0)); then
  game=$root/build/hoverline
  configs=("high=$game:--quality=high" "medium=$game:--quality=medium" "low=$game:--quality=low")
fi
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
[[ $threads != unset ]] && export LP_NUM_THREADS=$threads
pinned=()
[[ $cores != all ]] && pinned=(taskset -c "$cores")
if [[ ! -x $floor ]]; then
  echo "race_figures.sh: $floor is missing (cmake --build build --target hoverline_render_floor)" >&2
  exit 1
fi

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

((summaryOnly)) && rounds_to_run=0 || rounds_to_run=$rounds
common=(--windowed --fixed-step --no-anisotropy --autopilot --seed=1 -t0 -s0 --frames=1980 --ticks-per-frame=12)
xserver=(xvfb-run -a -s "-screen 0 1920x1200x24 -noreset")
for ((round = 1; round <= rounds_to_run; round++)); do
  for config in "${configs[@]}"; do
    label=${config%%=*}
    rest=${config#*=}
    binary=${rest%%:*}
    words=()
    [[ $rest == *:* ]] && read -r -a words <<<"${rest#*:}"
    environment=()
    while ((${#words[@]})) && [[ ${words[0]} =~ ^[A-Z_][A-Z0-9_]*= ]]; do
      environment+=("${words[0]}")
      words=("${words[@]:1}")
    done
    report=$out/$label-$size-round$round.json
    env "${environment[@]}" "${pinned[@]}" "${xserver[@]}" "$binary" "${common[@]}" \
      --resources="$(world "$binary")" "${words[@]}" --report="$report" \
      >/dev/null 2>"$out/$label-$size-round$round.err" || true
    echo "round $round: $label done" >&2
  done
  for window in floor floor-plain; do
    samples=()
    [[ $window == floor ]] && samples=(--multisampling)
    "${pinned[@]}" "${xserver[@]}" "$floor" "$size" "${samples[@]}" \
      >"$out/$window-$size-round$round.json" 2>"$out/$window-$size-round$round.err" || true
  done
  echo "round $round: floors done" >&2
done

labels=()
for config in "${configs[@]}"; do labels+=("${config%%=*}"); done
uptime >&2
echo "pinned to cores: $cores; LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"
python3 - "$out" "$size" "$rounds" "${labels[@]}" <<'PY'
import json, pathlib, statistics, sys
out, size, rounds, labels = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4:]
def figures(label, r):
    report = json.loads((out / f"{label}-{size}-round{r}.json").read_text())
    cpu = report.get("render_cpu_ms", {}).get("p50")
    # A report of the game says which window it drew in through its preset.
    multisampled = report.get("multisampling", report.get("options", {}).get("quality", "high") == "high")
    return report["frames_per_second"], report["render_ms"]["p50"], cpu, report["render_ms"]["max"], multisampled
runs = {label: [figures(label, r) for r in range(1, rounds + 1)] for label in labels + ["floor", "floor-plain"]}
base = labels[0]
def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")
def floorOf(label, i):
    return runs["floor" if runs[label][i][4] else "floor-plain"][i][0]
print(f"{size}, {rounds} alternating rounds; medians over the rounds, ratios against {base} round by round;")
print("× floor: the floor's frames/s over the configuration's, round by round (the floor of its own window)")
print("| configuration | frames/s | (min–max) | × frames/s | render ms p50 | render CPU ms p50 | × CPU | render ms max | × floor |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
for label in labels + ["floor", "floor-plain"]:
    fps = [f[0] for f in runs[label]]
    fps_ratio = median([runs[label][i][0] / runs[base][i][0] for i in range(rounds)])
    cpu_ratio = median([runs[base][i][2] / runs[label][i][2] if runs[label][i][2] and runs[base][i][2] else None
                        for i in range(rounds)])
    floor_ratio = median([floorOf(label, i) / runs[label][i][0] for i in range(rounds)])
    print(f"| {label} | {median(fps):.2f} | {min(fps):.2f}–{max(fps):.2f} | {fps_ratio:.2f} | "
          f"{median([f[1] for f in runs[label]]):.1f} | {median([f[2] for f in runs[label]]):.1f} | "
          f"{cpu_ratio:.2f} | {median([f[3] for f in runs[label]]):.0f} | {floor_ratio:.1f} |")
PY
