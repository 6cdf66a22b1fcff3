# Shared by the end-to-end scripts: a work directory removed at exit (which
# also holds the player's settings and records), a pass/fail tally, and the
# generated world seen through links with a window size of its own. Source it after setting `game` to the binary's path.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game reads and saves the player's settings and records under these: a
# test never reads the real home's settings nor writes records into it.
export XDG_CONFIG_HOME="$work/xdg-config" XDG_DATA_HOME="$work/xdg-data"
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

# Prints the tally and succeeds when nothing failed.
finish() {
  echo "$passes passed, $failures failed"
  test "$failures" -eq 0
}

# smallWorld DIR SIZE: links every file of the built game's resource directory
# into DIR and gives DIR a resolution.txt of SIZE ("160x120"): the software
# renderer draws a race frame that small in some 40 ms.
smallWorld() {
  local dir=$1 size=$2 file
  mkdir -p "$dir"
  for file in "$(dirname "$game")"/resources/*; do
    ln -s "$(realpath "$file")" "$dir/"
  done
  rm -f "$dir/resolution.txt"
  echo "$size" >"$dir/resolution.txt"
}

# Reads a 32-bit big-endian number at a byte offset of a file.
be32() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# Succeeds when the file is a PNG of the given width and height.
isPngOfSize() {
  [[ -f $1 && $(od -An -c -j1 -N3 "$1" | tr -d ' ') == PNG && $(be32 "$1" 16) -eq $2 && $(be32 "$1" 20) -eq $3 ]]
}

# The window of a game started with --tick-title, whose title counts its
# update ticks: "Hoverline" until its first pass, "Hoverline tick N" after.
readonly tickTitlePattern='^Hoverline( tick [0-9]+)?$'

# ticksReadEvents WINDOW: returns once an update tick of the game in WINDOW
# (started with --tick-title) has read every event sent to it before the
# call, however slow its passes: the title's count is set after a pass's
# ticks and before its events are pumped, so after two changes of the title
# seen from here, the second pass's ticks came after a pump that took them.
# Fails when the window is gone, or after ten minutes without that.
ticksReadEvents() {
  local window=$1 seen now changes=0 deadline=$((SECONDS + 600))
  seen=$(xdotool getwindowname "$window" 2>/dev/null) || return 1
  while ((changes < 2)); do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
    now=$(xdotool getwindowname "$window" 2>/dev/null) || return 1
    if [[ $now != "$seen" ]]; then
      changes=$((changes + 1))
      seen=$now
    fi
  done
}

# titleIs WINDOW TITLE: the window's title is TITLE now.
titleIs() { [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]]; }

# waitForTitle WINDOW TITLE: waits until the window's title is TITLE, however
# slow the game's passes; the ten-minute bound only ends a wait on a game that
# never gets there, and a window that is gone ends it at once. On success
# titleLastMissed holds the time ($EPOCHREALTIME) when the last look that
# still saw another title began, so that the title changed after it; it is
# empty when the first look saw TITLE.
waitForTitle() {
  local title looked deadline=$((SECONDS + 600))
  titleLastMissed=""
  while ((SECONDS < deadline)); do
    looked=$EPOCHREALTIME
    title=$(xdotool getwindowname "$1" 2>/dev/null) || return 1
    [[ $title == "$2" ]] && return 0
    titleLastMissed=$looked
    sleep 0.1
  done
  return 1
}
