#!/usr/bin/env bash
# What the front end chooses on this machine's software renderer, and the
# frames a second the choice then holds in a race of the front end.
#
# Each round: a fresh settings.json (only the window size), the front end
# started as ./play starts it; once the race behind the title has measured
# and settings.json keeps the choice, Escape quits. Then the front end again
# (the choice now kept), Return three times into a race on the first track
# and ship with the computer driving (--autopilot), to the finish
# (--exit-at-finish); and the same race with --quality=high, the preset the
# front end drew before it measured. The race figures are the run report's
# frames_per_second (the loop's frames over its seconds; the title's second
# before the race included) and render_ms p50.
#
# Usage: bench/quality_choice.sh [--rounds=N] [--size=WxH] [--out=DIR]
#   Defaults: 3 rounds, 1024x768, build/quality-choice. Needs xdotool and an
#   X display (xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/quality_choice.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=$root/build/hoverline
rounds=3
size=1024x768
out=$root/build/quality-choice
for argument in "$@"; do
  case $argument in
    --rounds=*) rounds=${argument#--rounds=} ;;
    --size=*) size=${argument#--size=} ;;
    --out=*) out=${argument#--out=} ;;
    *) echo "unknown argument $argument" >&2; exit 2 ;;
  esac
done
export SDL_AUDIODRIVER=dummy
rm -rf "$out"
mkdir -p "$out"
width=${size%x*}
height=${size#*x}

# startFrontEnd NAME OPTIONS...: the front end in the background as $pid, its window as $window.
startFrontEnd() {
  local name=$1
  shift
  "$game" --menu --windowed --no-anisotropy "--config-dir=$out/config" "--data-dir=$out/data" \
    "--report=$out/$name.json" "$@" >"$out/$name.out" 2>"$out/$name.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Hoverline' | head -1)
  xdotool mousemove --window "$window" 10 10
  xdotool windowfocus "$window"
}

measured() { grep -q quality_renderer "$out/config/settings.json" 2>/dev/null; }

# raceFigures NAME: "frames/s render-ms-p50" of a finished run's report.
raceFigures() {
  python3 - "$out/$1.json" <<'PYTHON'
import json, sys
r = json.load(open(sys.argv[1]))
print("%.1f %.1f %s" % (r["frames_per_second"], r["render_ms"]["p50"], r["options"]["quality"]))
PYTHON
}

race() {  # race NAME OPTIONS...: a whole race of the front end, the computer driving
  startFrontEnd "$@" --autopilot --exit-at-finish
  xdotool key --delay 300 Return Return Return
  wait "$pid" || true
}

printf '%-6s | %-8s | %-40s | %-24s | %s\n' round chosen "measured (frames/s)" "race at the choice" "race at high"
for ((round = 1; round <= rounds; ++round)); do
  rm -rf "$out/config" "$out/data"
  mkdir -p "$out/config"
  echo "{\"window\": {\"width\": $width, \"height\": $height, \"full_screen\": false}}" >"$out/config/settings.json"
  startFrontEnd "measure$round"
  until measured; do sleep 0.2; done
  xdotool key --window "$window" Escape
  wait "$pid" || true
  line=$(grep "chosen for this machine" "$out/measure$round.err" | sed 's/.*wanted, //; s/)$//')
  chosen=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["quality"])' "$out/config/settings.json")
  race "chosen$round"
  race "high$round" --quality=high
  read -r chosenFps chosenMs chosenQuality < <(raceFigures "chosen$round")
  read -r highFps highMs _ < <(raceFigures "high$round")
  printf '%-6s | %-8s | %-40s | %-24s | %s\n' "$round" "$chosen" "$line" \
    "$chosenFps f/s, p50 $chosenMs ms ($chosenQuality)" "$highFps f/s, p50 $highMs ms"
done
