#!/usr/bin/env bash
# The built game, run as a player would: a short windowed run that quits by
# itself and saves a screenshot, the usage text, a rejected track number, and
# a race on every track with every ship model over the generated world.
#
# The game reads resources/ beside the executable, where the build lays out
# the hand-written files and the generated world. HOVERLINE_E2E_SCREENSHOTS
# names a directory that keeps the race screenshots for a look afterwards.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Succeeds when no line of the file starts with the pattern.
lacksLineStarting() { ! grep -q "^$1" "$2"; }

# Anisotropic filtering is left off throughout: the software renderer these
# tests run on can spend seconds on one frame with it.
"$game" --windowed --frames=60 --fixed-step --no-anisotropy --screenshot="$work/shot.png" >"$work/out" 2>"$work/err"
status=$?
check "a --frames run quits with status 1" test "$status" -eq 1
check "it quits normally" grep -q "shutting down normally" "$work/err"
check "the last line is the normal quit" test "$(tail -c 22 "$work/err")" = "shutting down normally"
check "the screenshot is a PNG of the window's 1024x768" isPngOfSize "$work/shot.png" 1024 768

"$game" --help >"$work/help" 2>&1
status=$?
check "--help exits 0" test "$status" -eq 0
check "--help lists the long options" grep -q -- "--screenshot" "$work/help"

"$game" -t7 >"$work/out" 2>"$work/err"
status=$?
check "a bad -t exits 1" test "$status" -eq 1
check "a bad -t names the valid range" grep -q "0 to 2" "$work/err"

mkdir -p "$work/empty"
"$game" --resources="$work/empty" --windowed --frames=3 --fixed-step >"$work/out" 2>"$work/err"
status=$?
check "an empty resource directory still runs the scene" test "$status" -eq 1
check "without resolution.txt the window takes the desktop size and quits normally" \
  grep -q "shutting down normally" "$work/err"

# Every track with every ship model over the generated world, through the
# countdown into the first ticks of the race (the ship is let go in tick 181).
# Each run has its own fixed seed, so a failure can be run again as it was.
# The pairs run in a small window, the generated files seen through links:
# the software renderer these tests run on draws a full-size race frame in
# about a fifth of a second, and 15 races of that add minutes. One race at the
# full window size checks the size the player gets.
world=$(dirname "$game")/resources
check "the build generated the race world beside the game" test -f "$world/terrain.octree"
small="$work/small-world"
smallWorld "$small" 400x300
shots=${HOVERLINE_E2E_SCREENSHOTS:-$work/shots}
mkdir -p "$shots"

race() {  # race NAME FRAMES RESOURCES WIDTHxHEIGHT GAME-OPTIONS...
  local name=$1 frames=$2 resources=$3 size=$4
  shift 4
  "$game" "$@" --windowed --frames="$frames" --fixed-step --no-anisotropy --resources="$resources" \
    --screenshot="$shots/$name.png" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  check "$name quits with status 1" test "$status" -eq 1
  check "$name ends with the normal quit" test "$(tail -c 22 "$work/$name.err")" = "shutting down normally"
  check "$name reports no OpenGL error" lacksLineStarting glError "$work/$name.err"
  check "$name saves a PNG screenshot of the whole window" isPngOfSize "$shots/$name.png" "${size%x*}" "${size#*x}"
}

for track in 0 1 2; do
  for ship in 0 1 2 3 4; do
    race "t${track}s${ship}" 190 "$small" 400x300 -t"$track" -s"$ship" --seed="$((10 * track + ship + 1))"
  done
done
IFS=x read -r width height <"$world/resolution.txt"
race "t0s0-full" 240 "$world" "${width}x${height}" -t0 -s0 --seed=1

finish
