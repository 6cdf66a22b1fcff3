#!/usr/bin/env bash
# Every bad input a player can hand the built game: damaged or missing files
# in the resource directory, a resource directory that is none, a rejected
# command line, no display. Each case
# damages a copy of the small world (a link replaced by a real, damaged file),
# runs two ticks and expects exactly the message the README's troubleshooting
# table shows, a clean exit with status 1 (not a crash signal) and no
# sanitizer report.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

smallWorld "$work/world" 160x120

# Reads a 32-bit little-endian number at a byte offset of a file.
le32() { od -An -tu4 --endian=little -j "$2" -N4 "$1" | tr -d ' '; }

# The damaged mesh is ekiben, the ship model of -s0: the race loads it early,
# so a damaged copy ends the start-up quickly, and it is textured and has
# children. Its counts go into the messages that quote them.
meshFile=$work/world/ekiben.octree
nodes=$(le32 "$meshFile" 4)
vertices=$(le32 "$meshFile" 8)
faces=$(le32 "$meshFile" 16)
# A textured mesh has 8 floats a vertex; the index array follows the vertices.
indexArray=$((12 + 48 * nodes + 32 * vertices))
meshBytes=$((indexArray + 12 * faces))
halfBytes=$((meshBytes / 2))

# ---------------------------------------------------------------- damage
# Each runs in the case's own copy of the world. A link is replaced by a copy
# of its target before it is changed: the build's files stay as they are.

own() { cp --remove-destination "$(readlink -f "$1")" "$1"; }
remove() { rm -f "$1"; }
# write FILE TEXT: FILE holds just the line TEXT.
write() { rm -f "$1" && printf '%s\n' "$2" >"$1"; }
# poke FILE OFFSET VALUE: a 32-bit little-endian VALUE over the bytes at OFFSET.
poke() {
  own "$1"
  python3 -c 'import struct, sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); f.write(struct.pack("<I", int(sys.argv[3])))' "$1" "$2" "$3"
}
# cutTo FILE BYTES: only the first BYTES bytes are left.
cutTo() { own "$1" && truncate -s "$2" "$1"; }
# edit FILE SED-SCRIPT
edit() { own "$1" && sed -i "$2" "$1"; }
# greyPng FILE: an 8x8 PNG of 8-bit grey pixels.
greyPng() {
  rm -f "$1"
  python3 - "$1" <<'PYTHON'
import struct, sys, zlib

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

size = 8
rows = b"".join(b"\0" + bytes(range(0, 256, 32)) for _ in range(size))
header = struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)  # 8 bits, colour type 0: grey
with open(sys.argv[1], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PYTHON
}
# Extra command-line options, and variables left out of the environment.
options() { extraOptions+=("$@"); }
without() { unsetVariables+=("$@"); }
# The resource directory named on the command line instead of the case's, or
# by the environment variable alone.
resourcesAt() { resourceOptions=(--resources="$1"); }
resourcesFromEnvironment() { resourceOptions=(); setVariables+=("HOVERLINE_RESOURCES=$1"); }

# ---------------------------------------------------------------- the cases
# name | damage | the message on standard error
# In the message, \n is a line end, {dir} the case's resource directory and
# {file:NAME} the whole text of its file NAME; a message ending in "..." is
# followed by more (the driver's own log). Every case exits with status 1:
# the normal quit at the --frames limit does too.
cases=$(cat <<'TABLE'
missing mesh            | remove ekiben.octree                           | Error: there is no octree named: ekiben
wrong magic             | poke ekiben.octree 0 1482184792                | Error: the file named ekiben doesn't seem to be a valid octree: its magic word is 0x58585858, not 0x6d616c62 or 0xdeadbeef
truncated mesh          | cutTo ekiben.octree {half}                     | Error: the file named ekiben doesn't seem to be a valid octree: it has {half} bytes, fewer than the {bytes} its node count {nodes}, vertex count {vertices} and face count {faces} call for
child out of range      | poke ekiben.octree 44 65534                    | Error: the file named ekiben doesn't seem to be a valid octree: node 0 names child 65534, but the mesh has {nodes} nodes
face range out of range | poke ekiben.octree 12 5                        | Error: the file named ekiben doesn't seem to be a valid octree: node 0 holds {faces} faces from face 5, past the mesh's {faces} faces
vertex out of range     | poke ekiben.octree {indexArray} {vertices}     | Error: the file named ekiben doesn't seem to be a valid octree: face 0 names vertex {vertices}, but the mesh has {vertices} vertices
missing texture         | remove ekiben.png                              | Error: couldn't load texture: there is no texture named: ekiben.png
greyscale texture       | greyPng ekiben.png                             | Error: couldn't load texture {dir}/ekiben.png: its pixels are greyscale; textures must be RGB or RGBA
missing shader          | remove postprocessing.frag                     | Error: couldn't load shaders: there is no shader named: postprocessing.frag
shader compile error    | edit gooch.frag '$a this is not GLSL'          | Error: couldn't load shaders:\n{file:gooch.vert}\n{file:gooch.frag}\ngooch.frag doesn't compile\n
shader link error       | edit gooch.frag 's/void main/void notMain/'    | Error: couldn't load shaders:\n{file:gooch.vert}\n{file:gooch.frag}\n...
missing font            | remove Arial.ttf                               | Error: failed to open font: there is no font named: Arial.ttf
missing racing line     | remove track1.path                             | Error: there is no path named: track1.path
one-record racing line  | cutTo track1.path 12                           | Error: the file named track1.path doesn't seem to be a valid path
unreadable resolution   | remove resolution.txt; mkdir resolution.txt    | hoverline: {dir}/resolution.txt cannot be read; using the desktop size 1280x1024\nshutting down normally
resolution 0x0          | write resolution.txt 0x0                       | hoverline: {dir}/resolution.txt gives no window size ("WIDTHxHEIGHT" wanted); using 1280x1024\nshutting down normally
resolution 1024         | write resolution.txt 1024                      | hoverline: {dir}/resolution.txt gives no window size ("WIDTHxHEIGHT" wanted); using 1024x1024\nshutting down normally
track out of range      | options -t3                                    | Error: track 3 does not exist; -t takes 0 to 2\n
ship out of range       | options -s5                                    | Error: ship 5 does not exist; -s takes 0 to 4\n
unknown driver          | options --driver=expert                        | Error: --driver=expert needs player or novice\n
unknown difficulty      | options --difficulty=medium                    | Error: --difficulty=medium needs easy, normal or hard\n
unknown assist          | options --assist=steering                      | Error: --assist=steering needs off, brake or brake_and_steering\n
two drivers             | options --driver=novice --autopilot            | Error: --driver=novice and --autopilot do not go together\n
difficulty in the front end | options --menu --difficulty=hard           | Error: --difficulty does not go with --menu (the front end sets up its own races)\n
no display              | without DISPLAY SDL_VIDEODRIVER                | Error: video mode set failed: OpenGL not available\n
no display, a window size in the settings | without DISPLAY SDL_VIDEODRIVER; mkdir config; echo '{"window": {"width": 640, "height": 480}}' >config/settings.json; options --config-dir="$PWD/config" | Error: video mode set failed: OpenGL not available\n
unknown simulation      | write Info.txt 'SimulationClass = Nonesuch'    | hoverline: no simulation type is registered as "Nonesuch"; running the scene without one\nshutting down normally
FIFO as a mesh          | remove ekiben.octree; mkfifo ekiben.octree     | Error: there is no octree named: ekiben
FIFO as a texture       | remove ekiben.png; mkfifo ekiben.png           | Error: couldn't load texture: there is no texture named: ekiben.png
FIFO as a shader        | remove gooch.frag; mkfifo gooch.frag           | Error: couldn't load shaders: there is no shader named: gooch.frag
FIFO as the font        | remove Arial.ttf; mkfifo Arial.ttf             | Error: failed to open font: there is no font named: Arial.ttf
FIFO as a racing line   | remove track1.path; mkfifo track1.path         | Error: there is no path named: track1.path
FIFO as resolution.txt  | remove resolution.txt; mkfifo resolution.txt   | hoverline: {dir}/resolution.txt cannot be read; using the desktop size 1280x1024\nshutting down normally
FIFO as a sound         | mkfifo boom.wav                                | shutting down normally
device as a mesh        | remove ekiben.octree; ln -s /dev/null ekiben.octree | Error: there is no octree named: ekiben
FIFO as the replay      | mkfifo race.replay; options --replay=$PWD/race.replay | Error: replay {dir}/race.replay: is not a regular file\n
no resource directory   | resourcesAt /nonexistent                       | Error: the resource directory /nonexistent (named by --resources) does not exist\n
resources from the environment | resourcesFromEnvironment /nonexistent   | Error: the resource directory /nonexistent (named by HOVERLINE_RESOURCES) does not exist\n
empty resource directory | mkdir empty; resourcesAt "$PWD/empty"         | hoverline: the resource directory {dir}/empty (named by --resources) has no readable Info.txt ({dir}/empty/Info.txt does not exist); running the scene without a simulation\nshutting down normally
root as resources       | resourcesAt /                                  | hoverline: the resource directory / (named by --resources) has no readable Info.txt (/Info.txt does not exist); running the scene without a simulation\nshutting down normally
resources not a directory | resourcesAt /dev/null                        | Error: the resource directory /dev/null (named by --resources) is not a directory\n
missing Info.txt        | remove Info.txt                                | hoverline: the resource directory {dir} (named by --resources) has no readable Info.txt ({dir}/Info.txt does not exist); running the scene without a simulation\nshutting down normally
missing Info.txt, front end | remove Info.txt; options --menu            | Error: the resource directory {dir} (named by --resources) has no readable Info.txt ({dir}/Info.txt does not exist)\n
root as resources, front end | resourcesAt /; options --menu             | Error: the resource directory / (named by --resources) has no readable Info.txt (/Info.txt does not exist)\n
Info.txt a directory    | remove Info.txt; mkdir Info.txt                | Error: the resource directory {dir} (named by --resources) has no readable Info.txt ({dir}/Info.txt is a directory)\n
Info.txt a FIFO         | remove Info.txt; mkfifo Info.txt               | Error: the resource directory {dir} (named by --resources) has no readable Info.txt ({dir}/Info.txt is not a regular file)\n
Info.txt a link loop    | remove Info.txt; ln -s Info.txt Info.txt       | Error: the resource directory {dir} (named by --resources) has no readable Info.txt ({dir}/Info.txt cannot be reached (Too many levels of symbolic links))\n
TABLE
)

# Fills in the counts of the mesh.
withCounts() {
  local text=$1
  text=${text//\{nodes\}/$nodes}
  text=${text//\{vertices\}/$vertices}
  text=${text//\{faces\}/$faces}
  text=${text//\{indexArray\}/$indexArray}
  text=${text//\{bytes\}/$meshBytes}
  text=${text//\{half\}/$halfBytes}
  printf '%s' "$text"
}

# saysExactly MESSAGE DIR ERR: the standard error ERR is the message, with
# its placeholders filled in from the case's directory DIR.
saysExactly() {
  python3 - "$1" "$2" "$3" <<'PYTHON'
import os, re, sys

template, directory, errPath = sys.argv[1:4]
text = template.replace("\\n", "\n").replace("{dir}", directory)
text = re.sub(r"\{file:([^}]+)\}", lambda m: open(os.path.join(directory, m.group(1))).read(), text)
err = open(errPath, errors="replace").read()
more = text.endswith("...")
if more:
    text = text[:-3]
if (err.startswith(text) if more else err == text):
    sys.exit(0)
print("  expected:", repr(text) + (" and more" if more else ""))
print("  got:     ", repr(err))
sys.exit(1)
PYTHON
}

lacksSanitizerReport() { ! grep -q -e "ERROR: AddressSanitizer" -e "runtime error:" "$1"; }

here=$PWD
while IFS='|' read -r name damage expected; do
  name=$(echo "$name" | xargs)
  damage=$(withCounts "$(echo "$damage" | sed 's/^ *//; s/ *$//')")
  expected=$(withCounts "$(echo "$expected" | sed 's/^ *//; s/ *$//')")
  dir=$work/${name// /-}
  cp -a "$work/world" "$dir"
  extraOptions=()
  unsetVariables=()
  setVariables=()
  resourceOptions=(--resources="$dir")
  # In this shell, not a subshell: options and without set the run's arguments.
  cd "$dir" && eval "$damage"
  damaged=$?
  cd "$here" || exit 1
  check "$name: the damage is done" test "$damaged" -eq 0
  envOptions=()
  for variable in "${unsetVariables[@]}"; do envOptions+=(-u "$variable"); done
  envOptions+=("${setVariables[@]}")
  # A hang is cut short and then fails the status checks instead of stalling
  # the tests: 124 after the signal, 137 when it had to be killed.
  env "${envOptions[@]}" timeout --kill-after=5 60 "$game" "${extraOptions[@]}" "${resourceOptions[@]}" \
    --windowed --fixed-step --no-anisotropy --frames=2 >"$dir.out" 2>"$dir.err"
  status=$?
  check "$name: no crash signal" test "$status" -lt 128
  check "$name: exit status 1" test "$status" -eq 1
  check "$name: the message" saysExactly "$expected" "$dir" "$dir.err"
  check "$name: no sanitizer report" lacksSanitizerReport "$dir.err"
done <<<"$cases"

finish
