#!/usr/bin/env bash
# scripts/check_layers on a copy of src/: the tree as it is passes, and each
# planted fault fails it with a line naming the file, the line and the fault.
# A fault a core class could carry is tried in every way it could come in.
#
# Usage: layer_rules_end_to_end.sh SOURCE_DIR
set -uo pipefail

root=$(realpath "$1")
game=""
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# A fresh copy of the sources and the script, as a tree of its own.
freshTree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts"
  cp -r "$root/src" "$work/tree/src"
  cp "$root/scripts/check_layers" "$work/tree/scripts/"
}

passesUnchanged() {
  freshTree
  "$work/tree/scripts/check_layers" >"$work/out" 2>&1 && [[ ! -s $work/out ]]
}

# refused FILE TEXT EXPECTED: TEXT put in as FILE's second line makes the
# check fail, printing EXPECTED (a fixed string).
refused() {
  freshTree
  sed -i "1a $2" "$work/tree/src/$1"
  if "$work/tree/scripts/check_layers" >"$work/out" 2>&1; then
    return 1
  fi
  grep -qF "$3" "$work/out" || { cat "$work/out"; return 1; }
}

# refusedList LAYER CLASS EXPECTED: a core list naming CLASS fails the check.
refusedList() {
  freshTree
  echo "$2" >>"$work/tree/src/$1/core.txt"
  if "$work/tree/scripts/check_layers" >"$work/out" 2>&1; then
    return 1
  fi
  grep -qF "$3" "$work/out" || { cat "$work/out"; return 1; }
}

check "the tree as it is passes, printing nothing" passesUnchanged
while IFS='|' read -r what file text expected; do
  check "$what" refused "$file" "$text" "$expected"
done <<'CASES'
a core source including SDL|engine/Body.cpp|#include <SDL.h>|src/engine/Body.cpp:2: a core file includes SDL.h, which is not
a core source including GL, which the compiler would find|platform/Log.cpp|#include <GL/gl.h>|src/platform/Log.cpp:2: a core file includes GL/gl.h
a core header including DevIL|game/LapClock.h|#include <IL/il.h>|src/game/LapClock.h:2: a core file includes IL/il.h
a core header including FTGL|replay/Replay.h|#include <FTGL/ftgl.h>|src/replay/Replay.h:2: a core file includes FTGL/ftgl.h
a core source including libpng|math/RuleMath.cpp|#include <png.h>|src/math/RuleMath.cpp:2: a core file includes png.h
a core header including a drawn class of its own layer|engine/Body.h|#include "engine/Octree.h"|src/engine/Body.h:2: a core file includes engine/Octree.h, which src/engine/core.txt does not list
a core source including a class below that is not core|game/RaceWorld.cpp|#include "platform/SoundPlayer.h"|src/game/RaceWorld.cpp:2: a core file includes platform/SoundPlayer.h, which src/platform/core.txt does not list
a header-only core class including the keyboard|input/TickInput.h|#include "input/Keyboard.h"|src/input/TickInput.h:2: a core file includes input/Keyboard.h, which src/input/core.txt does not list
a core source reaching up a layer|math/StateHash.cpp|#include "game/RaceWorld.h"|src/math/StateHash.cpp:2: math includes game, a layer above it
CASES
check "a core list naming a class that is not there" refusedList game Nowhere \
  "src/game/core.txt: Nowhere has no header or source in src/game/"
finish
