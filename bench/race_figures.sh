#!/usr/bin/env bash
# Frames per second of a race in each mesh rendering mode, with and without
# view-frustum culling and motion blur, from the game's own run report.
# Every run is the same: track 0, ship 0, seed 1, the autopilot driving,
# fixed steps, 12 ticks per drawn frame for 1980 ticks (165 frames, from the
# grid to half a minute into the first lap), anisotropic filtering off, in
# the window size of build/resources/resolution.txt (1024x768).
#
# Usage: bench/race_figures.sh [OUTPUT-DIR]   (run with nothing else busy)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game="$root/build/hoverline"
out=${1:-$root/build/race-figures}
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy

modes=(vbo immediate vertex_arrays display_lists)
for mode in 0 1 2 3; do
  for culling in on off; do
    for blur in off on; do
      name="${modes[$mode]}-culling_${culling}-blur_${blur}"
      options=(--windowed --fixed-step --no-anisotropy --autopilot --seed=1 -t0 -s0
               --frames=1980 --ticks-per-frame=12 --rendering-mode="$mode" --report="$out/$name.json")
      [[ $culling == off ]] && options+=(--no-culling)
      [[ $blur == on ]] && options+=(--motion-blur)
      xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$game" "${options[@]}" 2>"$out/$name.err" || true
      echo "$name done" >&2
    done
  done
done

python3 - "$out" <<'PY'
import json, pathlib, sys
out = pathlib.Path(sys.argv[1])
runs = {p.stem: json.loads(p.read_text()) for p in sorted(out.glob("*.json"))}
base = runs["vbo-culling_on-blur_off"]["frames_per_second"]
print("| rendering mode | culling | motion blur | frames/s | vs VBO culled | render ms p50 / p95 | faces submitted / total (share) | mesh draw calls |")
print("|---|---|---|---:|---:|---:|---:|---:|")
for mode in ("vbo", "immediate", "vertex_arrays", "display_lists"):
    for culling in ("on", "off"):
        for blur in ("off", "on"):
            r = runs[f"{mode}-culling_{culling}-blur_{blur}"]
            ms = r["render_ms"]
            print(f"| {mode} | {culling} | {blur} | {r['frames_per_second']:.2f} | "
                  f"{r['frames_per_second'] / base:.2f} | {ms['p50']:.0f} / {ms['p95']:.0f} | "
                  f"{r['faces_submitted_mean']:,.0f} / {r['faces_total_mean']:,.0f} ({r['faces_submitted_share']:.2f}) | "
                  f"{r['mesh_draw_calls_mean']:.0f} |")
PY
