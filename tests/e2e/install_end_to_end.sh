#!/usr/bin/env bash
# The game as an installation has it: `cmake --install` into a temporary
# DESTDIR with the Debian package's prefix (/usr) puts every file where the
# package does; the installed game, run from another directory with no
# resource option, reads the installed resources (found relative to itself,
# since the DESTDIR moved the whole prefix); the desktop entry validates; the
# man page lists the options --help lists and names the version --version
# prints.
#
# install_end_to_end.sh CMAKE BUILD-DIR VERSION
set -uo pipefail

cmake_command=$1
build=$(realpath "$2")
version=$3
game=$build/hoverline
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

root=$work/root
DESTDIR=$root "$cmake_command" --install "$build" --prefix /usr >"$work/install.log" 2>&1
status=$?
check "cmake --install into a DESTDIR succeeds" test "$status" -eq 0
test "$status" -eq 0 || cat "$work/install.log"

installed=$root/usr/games/hoverline
share=$root/usr/share/games/hoverline
check "the program is an executable in usr/games" test -x "$installed" -a -f "$installed"
for file in share/applications/hoverline.desktop share/icons/hicolor/256x256/apps/hoverline.png \
  share/man/man6/hoverline.6.gz share/doc/hoverline/copyright share/doc/hoverline/changelog.gz; do
  check "usr/$file is installed" test -f "$root/usr/$file"
done
check "nothing is installed outside the prefix" test "$(ls -A "$root")" = usr
check "the prefix holds games/ and share/ only" test "$(ls -A "$root/usr" | tr '\n' ' ')" = "games share "
check "every file of build/resources is installed, and no other" \
  test "$(ls -A "$build/resources")" = "$(ls -A "$share")"
check "the installed font is a link to the system's file, the same bytes the build copied" \
  test -L "$share/Arial.ttf" -a -f "$share/Arial.ttf"
check "  (same bytes)" cmp -s "$share/Arial.ttf" "$build/resources/Arial.ttf"

# Byte 25 of a PNG is its colour type; 6 is RGBA.
icon=$root/usr/share/icons/hicolor/256x256/apps/hoverline.png
check "the icon is a 256x256 PNG" isPngOfSize "$icon" 256 256
check "the icon has an alpha channel" test "$(od -An -tu1 -j25 -N1 "$icon" | tr -d ' ')" -eq 6

desktop=$root/usr/share/applications/hoverline.desktop
desktop-file-validate "$desktop" >"$work/validate" 2>&1
status=$?
check "desktop-file-validate accepts the desktop entry" test "$status" -eq 0 -a ! -s "$work/validate"
cat "$work/validate"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the entry is named Hoverline" test "$(entry Name)" = Hoverline
check "the entry is an arcade game" test "$(entry Categories)" = "Game;ArcadeGame;"
exec_program=$(entry Exec | cut -d' ' -f1)
check "the entry starts the installed program ($exec_program)" test -x "$root/usr/games/$exec_program"
check "the entry's icon is the installed one" test "$(entry Icon).png" = "$(basename "$icon")"

"$installed" --version >"$work/version" 2>&1
status=$?
check "--version exits 0" test "$status" -eq 0
check "--version prints \"hoverline $version\"" test "$(cat "$work/version")" = "hoverline $version"

# The man page: it renders without a groff warning, its header names the
# version, and its OPTIONS section lists exactly what --help lists (by name:
# -tN is -t, --frames=N is --frames).
man_page=$root/usr/share/man/man6/hoverline.6.gz
MANWIDTH=80 man --warnings -l "$man_page" >"$work/man.txt" 2>"$work/man.err"
status=$?
check "the man page renders without warnings" test "$status" -eq 0 -a ! -s "$work/man.err"
cat "$work/man.err"
check "the man page's header names version $version" \
  grep -q "^\.TH HOVERLINE 6 [^ ]* \"hoverline $version\"" <(zcat "$man_page")
optionName() { sed -e 's/\\-/-/g' -e 's/=.*//' -e 's/^\(-[a-z]\)N$/\1/'; }
"$installed" --help | awk '/^  -/ { print $1 }' | optionName | sort >"$work/help-options"
zcat "$man_page" | awk '/^\.SH/ { inOptions = ($2 == "OPTIONS") } inOptions && previous == ".TP" { print $2 } { previous = $0 }' |
  optionName | sort >"$work/man-options"
check "--help lists options ($(wc -l <"$work/help-options"))" test -s "$work/help-options"
check "the man page lists the options --help lists" diff "$work/help-options" "$work/man-options"

# Run from a directory of its own, with no resource option and no variable.
# A window size of the test's own in the installed resolution.txt shows that
# the game read the installed copy and nothing else; the race in the report
# shows that it found the world too.
echo 320x240 >"$share/resolution.txt"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && env -u HOVERLINE_RESOURCES "$installed" --windowed --fixed-step --no-anisotropy \
  --frames=60 --report=report.json >out 2>err)
status=$?
check "the installed game quits with status 1 after 60 ticks" test "$status" -eq 1
check "it ends with the normal quit" test "$(tail -c 22 "$work/elsewhere/err")" = "shutting down normally"
check "it reports no OpenGL error" test -z "$(grep '^glError' "$work/elsewhere/err")"
readsInstalledWorld() {
  python3 - "$1" "$version" <<'PYTHON'
import json, sys
report = json.load(open(sys.argv[1]))
options, race = report["options"], report["race"]
problems = []
if options["window"] != {"width": 320, "height": 240}:
    problems.append(f"window {options['window']}, not the installed resolution.txt's 320x240")
if race.get("track") != "track1" or race.get("ship") != "ekiben":
    problems.append(f"race {race}: the installed world's race did not run")
if options.get("version") != sys.argv[2]:
    problems.append(f"report version {options.get('version')}")
for problem in problems:
    print("  report:", problem)
sys.exit(1 if problems else 0)
PYTHON
}
check "it read the installed resources and raced the installed world" readsInstalledWorld "$work/elsewhere/report.json"

finish
