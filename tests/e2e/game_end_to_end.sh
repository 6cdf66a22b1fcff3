#!/usr/bin/env bash
# The built game, run as a player would: a short windowed run that quits by
# itself and saves a screenshot, the usage text, a rejected track number, and
# a race on every track with every ship model over the generated world.
#
# The game reads resources/ beside the executable, where the build lays out
# the hand-written files and the generated world. HOVERLINE_E2E_SCREENSHOTS
# names a directory that keeps the race screenshots for a look afterwards.
set -uo pipefail

game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # check DESCRIPTION CONDITION...
  local description=$1
  shift
  if "$@"; then
    echo "ok: $description"
    passes=$((passes + 1))
  else
    echo "FAILED: $description"
    failures=$((failures + 1))
  fi
}

# Succeeds when no line of the file starts with the pattern.
lacksLineStarting() { ! grep -q "^$1" "$2"; }

# Reads a 32-bit big-endian number at a byte offset of a file.
be32() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# Anisotropic filtering is left off throughout: the software renderer these
# tests run on can spend seconds on one frame with it.
"$game" --windowed --frames=60 --fixed-step --no-anisotropy --screenshot="$work/shot.png" >"$work/out" 2>"$work/err"
status=$?
check "a --frames run quits with status 1" test "$status" -eq 1
check "it quits normally" grep -q "shutting down normally" "$work/err"
check "the last line is the normal quit" test "$(tail -c 22 "$work/err")" = "shutting down normally"
check "the screenshot is a PNG" test "$(od -An -c -j1 -N3 "$work/shot.png" | tr -d ' ')" = "PNG"
check "the screenshot has the window's width" test "$(be32 "$work/shot.png" 16)" -eq 1024
check "the screenshot has the window's height" test "$(be32 "$work/shot.png" 20)" -eq 768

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
mkdir -p "$small"
for file in "$world"/*; do
  ln -s "$(realpath "$file")" "$small/"
done
rm "$small/resolution.txt"
echo "400x300" >"$small/resolution.txt"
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
  check "$name saves a PNG screenshot" test "$(od -An -c -j1 -N3 "$shots/$name.png" | tr -d ' ')" = "PNG"
  check "$name's screenshot is the whole window" \
    test "$(be32 "$shots/$name.png" 16)x$(be32 "$shots/$name.png" 20)" = "$size"
}

for track in 0 1 2; do
  for ship in 0 1 2 3 4; do
    race "t${track}s${ship}" 190 "$small" 400x300 -t"$track" -s"$ship" --seed="$((10 * track + ship + 1))"
  done
done
IFS=x read -r width height <"$world/resolution.txt"
race "t0s0-full" 240 "$world" "${width}x${height}" -t0 -s0 --seed=1

echo "$passes passed, $failures failed"
test "$failures" -eq 0
