#!/usr/bin/env bash
# Fails, naming each one, when PROGRAM needs a display, sound, image or font
# library at run time (by ldd, so also those another library pulls in).
set -euo pipefail
program=$1
# SDL 1.2 and 2, SDL_mixer, GL and what GL brings with it, GLU, DevIL's three,
# FTGL, FreeType, libpng, and the X client library underneath them.
display='lib(SDL|SDL2|SDL_mixer|GL|GLU|GLX|OpenGL|GLdispatch|EGL|IL|ILU|ILUT|ftgl|freetype|png[0-9]*|X11)([-.][0-9.]*)?\.so'
needed=$(ldd "$program")
# A program ldd cannot read would otherwise pass for one that links nothing.
if ! grep -q 'libc\.so' <<<"$needed"; then
  echo "ldd lists no C library for $program:" >&2
  echo "$needed" >&2
  exit 1
fi
found=$(grep -E "^\s*$display" <<<"$needed" | awk '{print $1}' || true)
if [[ -n $found ]]; then
  echo "$program links display libraries:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$program links none of the display libraries"
