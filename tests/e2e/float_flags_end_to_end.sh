#!/usr/bin/env bash
# Compiler flags that change the floats the race's rules compute are refused:
# by CMake when configuring, whichever of the flag variables holds one, and
# by the rules' float functions' own source when a flag reaches it some other
# way. The shipped flags still build it.
#
# Usage: float_flags_end_to_end.sh CMAKE SOURCE_DIR CXX
set -uo pipefail

cmake=$1
root=$(realpath "$2")
cxx=$3
game=""
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

refusedByCMake() {  # refusedByCMake VARIABLE FLAG
  rm -rf "$work/configured"
  if "$cmake" -S "$root" -B "$work/configured" -DCMAKE_BUILD_TYPE=Release "-D$1=-O2 $2" \
    >"$work/cmake.out" 2>&1; then
    return 1
  fi
  grep -q "$1 holds $2, which changes the floats" "$work/cmake.out"
}

for case in CMAKE_CXX_FLAGS:-ffast-math CMAKE_CXX_FLAGS:-ffinite-math-only CMAKE_CXX_FLAGS:-Ofast \
  CMAKE_CXX_FLAGS:-mfpmath=387 CMAKE_CXX_FLAGS_RELEASE:-ffast-math CMAKE_C_FLAGS:-funsafe-math-optimizations \
  CMAKE_CXX_FLAGS_RELEASE:-fassociative-math CMAKE_CXX_FLAGS:-freciprocal-math CMAKE_CXX_FLAGS:-fno-signed-zeros; do
  variable=${case%%:*}
  flag=${case#*:}
  check "configuring with $flag in $variable is refused, naming both" refusedByCMake "$variable" "$flag"
done

refusedBySource() {  # refusedBySource FLAG WORDS
  if "$cxx" -std=c++17 -fsyntax-only -I"$root/src" "$1" "$root/src/math/RuleMath.cpp" 2>"$work/cxx.err"; then
    return 1
  fi
  grep -q "#error.*$2" "$work/cxx.err"
}

check "the rules' float functions refuse -ffast-math" refusedBySource -ffast-math "with -ffast-math"
check "the rules' float functions refuse -ffinite-math-only" refusedBySource -ffinite-math-only "with -ffinite-math-only"
for flag in -freciprocal-math -fno-signed-zeros; do
  check "the rules' float functions refuse $flag" refusedBySource "$flag" "with -fassociative-math, -freciprocal-math"
done
check "the rules' float functions refuse the x87 unit" refusedBySource -mfpmath=387 "FLT_EVAL_METHOD 0"
check "the rules' float functions build with the shipped flags" \
  "$cxx" -std=c++17 -O3 -ffp-contract=off -fsyntax-only -I"$root/src" "$root/src/math/RuleMath.cpp"
finish
