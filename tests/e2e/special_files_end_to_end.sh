#!/usr/bin/env bash
# Special files where the built game reads a file: a FIFO without a writer, a
# directory, a link to /dev/null and a socket, given as the replay to play,
# as the player's settings and records, and as the best replay the front end
# reads for the ghost. Each is refused in its own words and the game goes on
# or ends as it does for any bad file; none may block it. Every run is
# bounded by `timeout`, a safety net far above a run's length: a blocked read
# ends as status 124 or 137 and fails the status checks.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

small="$work/small-world"
smallWorld "$small" 160x120
options=(--windowed --fixed-step --no-anisotropy --resources="$small")
readonly safety_net_seconds=120

# special KIND PATH: makes a file of KIND (fifo, directory, device, socket) at PATH.
special() {
  case $1 in
    fifo) mkfifo "$2" ;;
    directory) mkdir "$2" ;;
    device) ln -s /dev/null "$2" ;;
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$2" ;;
  esac
}
# The words the game says for KIND.
words() { if [[ $1 == directory ]]; then echo "is a directory"; else echo "is not a regular file"; fi; }

# run NAME GAME-OPTIONS...: a bounded run whose standard error is NAME.err.
run() {
  local name=$1
  shift
  timeout --kill-after=5 "$safety_net_seconds" "$game" "$@" >"$work/$name.out" 2>"$work/$name.err"
  echo "$?" >"$work/$name.status"
}
status() { cat "$work/$1.status"; }
saysLine() { grep -qxF -- "$2" "$work/$1.err"; }
endsNormally() { test "$(status "$1")" = 1 && test "$(tail -c 22 "$work/$1.err")" = "shutting down normally"; }

kinds=(fifo directory device socket)

# --- the replay to play: refused in one line before the race starts
for kind in "${kinds[@]}"; do
  file="$work/$kind.replay"
  special "$kind" "$file"
  run "replay-$kind" "${options[@]}" --replay="$file" --frames=2
  check "--replay= a $kind: ends with status 1, not blocked" test "$(status "replay-$kind")" = 1
  check "--replay= a $kind: one line saying what it is" test "$(cat "$work/replay-$kind.err")" = \
    "Error: replay $file: $(words "$kind")"
done

# --- the player's settings and records: defaults, nothing saved, the race runs
for kind in "${kinds[@]}"; do
  config="$work/config-$kind" data="$work/data-$kind/hoverline"
  mkdir -p "$config" "$data"
  special "$kind" "$config/settings.json"
  special "$kind" "$data/records.json"
  XDG_DATA_HOME="$work/data-$kind" run "player-$kind" "${options[@]}" --config-dir="$config" --frames=2
  check "player files as a $kind: the race runs and ends normally" endsNormally "player-$kind"
  check "player files as a $kind: settings refused in its words" saysLine "player-$kind" \
    "hoverline: $config/settings.json $(words "$kind"); starting with defaults without saving"
  check "player files as a $kind: records refused in its words" saysLine "player-$kind" \
    "hoverline: $data/records.json $(words "$kind"); starting with defaults without saving"
done

# --- the best replay the front end reads when a race starts: set aside, the
# race starts; its window title says so. The player's keys choose the first
# track and ship.
# press WINDOW SCREEN NEXT: once the window's title is SCREEN's, Return typed
# once, and the wait for NEXT's. The window has the focus before the key is
# typed, so the key is never lost and never typed twice however slow the game.
press() {
  waitForTitle "$1" "$2" || return 1
  xdotool mousemove --window "$1" 10 10
  xdotool windowfocus --sync "$1"
  xdotool key Return
  waitForTitle "$1" "$3"
}
for kind in fifo socket; do
  replays="$work/front-$kind/hoverline/replays"
  mkdir -p "$replays"
  best="$replays/best-track1-ekiben.replay"
  special "$kind" "$best"
  XDG_DATA_HOME="$work/front-$kind" timeout --kill-after=5 "$safety_net_seconds" "$game" --menu "${options[@]}" \
    >"$work/front-$kind.out" 2>"$work/front-$kind.err" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Hoverline' | head -1)
  check "front end, best replay a $kind: the window opened" test -n "$window"
  if [[ -n $window ]]; then
    press "$window" Hoverline "Hoverline: track" && press "$window" "Hoverline: track" "Hoverline: ship" &&
      press "$window" "Hoverline: ship" "Hoverline: racing"
    check "front end, best replay a $kind: the race starts" titleIs "$window" "Hoverline: racing"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  echo "$?" >"$work/front-$kind.status"
  check "front end, best replay a $kind: quits normally" endsNormally "front-$kind"
  check "front end, best replay a $kind: set aside in its words" grep -qE \
    "^hoverline: $best: $(words "$kind"); kept as $best\.damaged-[0-9]{8}T[0-9]{6}Z$" "$work/front-$kind.err"
done

finish
