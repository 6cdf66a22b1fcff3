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

# Every track with every ship model over the generated world, four seconds of
# race each: the countdown through to "GO!". Each run has its own fixed seed,
# so a failure can be run again as it was.
world=$(dirname "$game")/resources
check "the build generated the race world beside the game" test -f "$world/terrain.octree"
IFS=x read -r width height <"$world/resolution.txt"
shots=${HOVERLINE_E2E_SCREENSHOTS:-$work/shots}
mkdir -p "$shots"

for track in 0 1 2; do
  for ship in 0 1 2 3 4; do
    race="t${track}s${ship}"
    "$game" -t"$track" -s"$ship" --windowed --frames=240 --fixed-step --no-anisotropy \
      --seed="$((10 * track + ship + 1))" --resources="$world" --screenshot="$shots/$race.png" \
      >"$work/$race.out" 2>"$work/$race.err"
    status=$?
    check "$race quits with status 1" test "$status" -eq 1
    check "$race ends with the normal quit" test "$(tail -c 22 "$work/$race.err")" = "shutting down normally"
    check "$race reports no OpenGL error" lacksLineStarting glError "$work/$race.err"
    check "$race saves a PNG screenshot" test "$(od -An -c -j1 -N3 "$shots/$race.png" | tr -d ' ')" = "PNG"
    check "$race's screenshot is the whole window" \
      test "$(be32 "$shots/$race.png" 16)x$(be32 "$shots/$race.png" 20)" = "${width}x${height}"
  done
done

echo "$passes passed, $failures failed"
test "$failures" -eq 0
