#!/usr/bin/env bash
# The picture: the default preset ("high") draws every track exactly as the
# references in tests/e2e/pictures, which the drawing before any speed-up
# made, pixel for pixel; every preset draws a race without a GL error and
# echoes itself in the report; on a software renderer with no preset chosen
# the front end gives its advice once, the bare race none. "high" and
# "medium" also draw every track as the references in tests/e2e/pictures/moments
# at an early and a late tick: the savings that skip work no pixel shows
# (shadow lookups, flushes, threads) are held to those.
#
# Usage: picture_end_to_end.sh GAME [--write-references | --write-moment-references]
# (--write-references renders the references with GAME instead of checking,
# --write-moment-references only those of the moments: only ever with a build
# whose drawing is the reference.)
set -uo pipefail
game=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
references=$here/pictures
source "$here/common.sh"

small=$work/world
smallWorld "$small" 320x240
# A fixed tick of a fixed race: the autopilot from seed 7, 400 ticks in
# four renders (the colour cycle and the particles advance per render).
race=(--windowed --fixed-step --no-anisotropy --autopilot --seed=7 --frames=400 --ticks-per-frame=100
      --resources="$small")

run() {  # run NAME OPTIONS...: the game under Xvfb, its standard error in NAME.err
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 640x480x24 -noreset" "$game" "$@" >"$work/$name.out" 2>"$work/$name.err"
}

# Pixels that differ between two PNGs of one size, or "size" when they differ in size.
differingPixels() {
  python3 - "$1" "$2" <<'PYTHON'
import subprocess, sys
def pixels(path):
    data = subprocess.run(["pngtopnm", path], capture_output=True, check=True).stdout
    magic, size, depth, body = data.split(b"\n", 3)
    return size, body
(size_a, a), (size_b, b) = pixels(sys.argv[1]), pixels(sys.argv[2])
if size_a != size_b:
    print("size")
else:
    print(sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]))
PYTHON
}

# The moments: the race of above stopped at these ticks, at these presets,
# and on each track at a tick of its autopilot's quake disruptor (the ripple
# lifts the road's vertices out of their resting bounds).
momentTicks=(300 1500)
quakeTicks=(1150 680 1000)
momentQualities=(high medium)
moments=$references/moments
momentRun() {  # momentRun QUALITY TRACK TICK PICTURE
  run "moment-$1-$2-$3" "${race[@]}" -t$2 -s$2 --frames=$3 --quality=$1 --screenshot="$4"
}

if [[ ${2:-} == --write-moment-references ]]; then
  mkdir -p "$moments"
  for quality in "${momentQualities[@]}"; do
    for track in 0 1 2; do
      for tick in "${momentTicks[@]}" "${quakeTicks[track]}"; do
        momentRun $quality $track $tick "$moments/$quality-track$track-tick$tick.png"
      done
    done
  done
  ls -l "$moments"
  exit 0
fi

if [[ ${2:-} == --write-references ]]; then
  mkdir -p "$references"
  for track in 0 1 2; do
    run "track$track" "${race[@]}" -t$track -s$track --screenshot="$references/track$track.png"
  done
  ls -l "$references"
  exit 0
fi

for track in 0 1 2; do
  run "track$track" "${race[@]}" -t$track -s$track --screenshot="$work/track$track.png"
  differing=$(differingPixels "$references/track$track.png" "$work/track$track.png")
  check "track $track at tick 400 is the reference picture (differing pixels: $differing)" test "$differing" = 0
done

for quality in "${momentQualities[@]}"; do
  for track in 0 1 2; do
    for tick in "${momentTicks[@]}" "${quakeTicks[track]}"; do
      name=$quality-track$track-tick$tick.png
      momentRun $quality $track $tick "$work/$name"
      differing=$(differingPixels "$moments/$name" "$work/$name")
      check "$quality draws track $track at tick $tick as its reference (differing pixels: $differing)" \
        test "$differing" = 0
    done
  done
done

advice="draws with the processor"
# Xvfb's OpenGL is always Mesa's software renderer.
run front-end --menu --windowed --fixed-step --frames=2 --resources="$small"
check "a software renderer with no preset chosen is advised once in the front end" \
  test "$(grep -c "$advice" "$work/front-end.err")" -eq 1
check "the bare race's standard error has no advice" test "$(grep -c "$advice" "$work/track0.err")" -eq 0

for quality in high medium low; do
  run "$quality" "${race[@]}" -t1 -s1 --quality=$quality --report="$work/$quality.json" --screenshot="$work/$quality.png"
  check "--quality=$quality races without a GL error and reports itself" python3 - "$work/$quality.json" "$quality" <<'PYTHON'
import json, sys
report = json.load(open(sys.argv[1]))
options = report["options"]
sys.exit(0 if report["gl_errors"] == 0 and report["ticks"] == 400 and options["quality"] == sys.argv[2]
         and options["anisotropy"] is False and "p50" in report["render_cpu_ms"] else 1)
PYTHON
  check "--quality=$quality gives no advice" test "$(grep -c "$advice" "$work/$quality.err")" -eq 0
done
check "--quality=high is the default's picture" test "$(differingPixels "$work/track1.png" "$work/high.png")" = 0
# A count above 0 (a missing picture gives no count at all).
someDiffer() { [[ $1 =~ ^[0-9]+$ ]] && (($1 > 0)); }
for quality in medium low; do
  check "--quality=$quality draws a picture of its own" someDiffer "$(differingPixels "$work/high.png" "$work/$quality.png")"
done
finish
