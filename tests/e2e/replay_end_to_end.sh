#!/usr/bin/env bash
# Replays in the built game: an autopilot race recorded on every track plays
# back without the autopilot to the same end however many ticks go to a
# frame and whether or not the clock is simulated; one flipped key makes the
# replay diverge at that very tick; the committed golden replays still match
# (a change of the race's rules shows here first); a damaged replay is
# refused with one line naming the file. A replay that reaches its file's
# last tick says its verdict whichever quit falls on that tick, one cut
# short says where it stopped; a replay is no race of the player's: it
# writes nothing into the data directory and its report names the replay as
# the driver.
set -uo pipefail

game=$(realpath "$1")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/common.sh"
golden=$(realpath "$here/../data/replays")

smallWorld "$work/world" 160x120
common=(--resources="$work/world" --windowed --no-anisotropy)

# Long races cover a lap and the power-ups taken and fired; short ones are
# what the slow modes (a frame a tick, real time) can afford.
long_ticks=2700
short_ticks=420

record() {  # record NAME TRACK SHIP SEED TICKS
  "$game" -t"$2" -s"$3" "${common[@]}" --fixed-step --seed="$4" --autopilot --ticks-per-frame=10 --frames="$5" \
    --record="$work/$1.replay" --report="$work/$1.json" >"$work/$1.out" 2>"$work/$1.err"
}

replay() {  # replay NAME FILE OPTIONS...: stdout in NAME.out, status in NAME.status
  local name=$1 file=$2
  shift 2
  "$game" "${common[@]}" "$@" --replay="$file" --report="$work/$name.json" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
}

matched() {  # matched NAME: said "replay matched" and ended with status 0
  [[ $(cat "$work/$1.out") == "replay matched" && $(cat "$work/$1.status") == 0 ]]
}

# The race's results in two run reports agree, the driver aside (the
# recording's was the autopilot, the replay's the player).
sameResults() {  # sameResults RECORDED REPLAYED
  python3 - "$work/$1.json" "$work/$2.json" <<'PYTHON'
import json, sys
a, b = (json.load(open(path))["race"] for path in sys.argv[1:3])
for race in (a, b):
    race.pop("driver"), race.pop("record", None)
if a != b:
    for key in sorted(set(a) | set(b)):
        if a.get(key) != b.get(key):
            print(f"  {key}: recorded {a.get(key)}, replayed {b.get(key)}")
    sys.exit(1)
PYTHON
}

# One line for a person reading the log: what the replay said and its race.
summary() {  # summary NAME
  python3 - "$work/$1.json" "$1" "$(cat "$work/$1.out" 2>/dev/null)" <<'PYTHON'
import json, sys
race = json.load(open(sys.argv[1]))["race"]
print(f"  {sys.argv[2]}: {sys.argv[3] or 'recorded'}; laps {race['lap_times']}, placing {race['placing']}, "
      f"power-ups taken {race['powerups_taken']}, fired {race['powerups_fired']}")
PYTHON
}

tookAndFired() {  # tookAndFired NAME: the race took a power-up and fired one, and drove a lap
  python3 - "$work/$1.json" <<'PYTHON'
import json, sys
race = json.load(open(sys.argv[1]))["race"]
sys.exit(0 if race["powerups_taken"] >= 1 and race["powerups_fired"] >= 1 and race["laps_completed"] >= 1 else 1)
PYTHON
}

for race in "0 0 1" "1 2 2" "2 4 3"; do
  read -r track ship seed <<<"$race"
  long="long$track"
  record "$long" "$track" "$ship" "$seed" "$long_ticks"
  check "$long: recorded" grep -q "^replay written to $work/$long.replay ($long_ticks ticks)" "$work/$long.err"
  check "$long: took a power-up, fired one and drove a lap" tookAndFired "$long"
  summary "$long"
  echo "  $long.replay: $(stat -c %s "$work/$long.replay") bytes for $long_ticks ticks"
  for ticks in 7 12; do
    name="$long-fixed-$ticks"
    replay "$name" "$work/$long.replay" --fixed-step --ticks-per-frame="$ticks"
    check "$name: replay matched" matched "$name"
    check "$name: the same laps, placing and power-ups" sameResults "$long" "$name"
    summary "$name"
  done

  short="short$track"
  record "$short" "$track" "$ship" "$seed" "$short_ticks"
  replay "$short-fixed-1" "$work/$short.replay" --fixed-step --ticks-per-frame=1
  check "$short-fixed-1: replay matched" matched "$short-fixed-1"
  check "$short-fixed-1: the same results" sameResults "$short" "$short-fixed-1"
  summary "$short"
  summary "$short-fixed-1"
  replay "$short-real-time" "$work/$short.replay"
  check "$short-real-time: replay matched" matched "$short-real-time"
  check "$short-real-time: the same results" sameResults "$short" "$short-real-time"
  summary "$short-real-time"
done

# The throttle of tick 1000 (the race is on by then) flipped in the file.
flipped="$work/flipped.replay"
python3 - "$work/long0.replay" "$flipped" 1000 <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
tick = int(sys.argv[3])
at = 8 + 2
at += 1 + data[at]          # game version
at += 1 + 1 + 4 + 1 + 4     # track, ship, seed, flags, ticks
if int.from_bytes(data[8:10], "little") >= 2:
    at += 4                 # difficulty, laps, computer ships, assist

def varint(at):
    value, shift = 0, 0
    while True:
        byte = data[at]; at += 1
        value |= (byte & 0x7F) << shift; shift += 7
        if byte < 0x80:
            return value, at

def encode(value):
    out = bytearray()
    while value > 0x7F:
        out.append(value & 0x7F | 0x80); value >>= 7
    out.append(value)
    return out

runs, cursor = varint(at)
inputs = []
for _ in range(runs):
    key = data[cursor]
    length, cursor = varint(cursor + 1)
    inputs += [key] * length
inputs[tick - 1] ^= 0x01
packed = bytearray()
count, start = 0, 0
while start < len(inputs):
    end = start
    while end < len(inputs) and inputs[end] == inputs[start]:
        end += 1
    packed += bytes([inputs[start]]) + encode(end - start)
    count += 1
    start = end
open(sys.argv[2], "wb").write(data[:at] + encode(count) + packed + data[cursor:])
PYTHON
replay flipped "$flipped" --fixed-step --ticks-per-frame=12
check "one flipped key: diverged at its tick" test "$(cat "$work/flipped.out")" = "replay diverged at tick 1000"
check "one flipped key: status 1" test "$(cat "$work/flipped.status")" = 1

# A race is recorded with its setup and its brake (format version 3), and a replay re-runs
# the setup its file names: the same keys against one computer ship fewer go
# astray from the first tick.
check "a recorded race is format version 3" \
  test "$(od -An -tu2 -j8 -N2 "$work/long0.replay" | tr -d ' ')" = 3
smaller="$work/smaller-field.replay"
python3 - "$work/long0.replay" "$smaller" <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = 8 + 2
at += 1 + data[at]          # game version
at += 1 + 1 + 4 + 1         # track, ship, seed, flags
assert list(data[at:at + 4]) == [1, 3, 8, 0], "the standard race's setup"
data[at + 2] = 7            # computer ships
open(sys.argv[2], "wb").write(data)
PYTHON
replay smaller-field "$smaller" --fixed-step --ticks-per-frame=12
check "one computer ship fewer in the file: diverged at tick 1" \
  test "$(cat "$work/smaller-field.out")" = "replay diverged at tick 1"

for file in "$golden"/*.replay; do
  name="golden-$(basename "$file" .replay)"
  replay "$name" "$file" --fixed-step --ticks-per-frame=12
  check "$name: replay matched" matched "$name"
done

replay flipped-cut "$flipped" --fixed-step --ticks-per-frame=12 --frames=1500
check "one flipped key, cut short after it: diverged at its tick" \
  test "$(cat "$work/flipped-cut.out")" = "replay diverged at tick 1000"
check "one flipped key, cut short after it: status 1" test "$(cat "$work/flipped-cut.status")" = 1

# A whole race to the finish, kept on screen as --exit-at-finish has it, and
# one driven on past that; many ticks to a frame keep them quick.
fast=(--fixed-step --ticks-per-frame=60)
"$game" -t1 -s1 "${common[@]}" "${fast[@]}" --seed=4 --autopilot --exit-at-finish --record="$work/whole.replay" \
  >/dev/null 2>"$work/whole.err"
whole=$(sed -n 's/^replay written to .* (\([0-9]*\) ticks)$/\1/p' "$work/whole.err")
check "a whole race recorded to its finish" test -n "$whole"
whole=${whole:-0}
"$game" -t1 -s1 "${common[@]}" "${fast[@]}" --seed=4 --autopilot --frames=$((whole + 300)) \
  --record="$work/past.replay" >/dev/null 2>&1

verdicts=(  # NAME|FILE|OPTIONS|STANDARD OUTPUT|STATUS
  "at-finish|whole|--exit-at-finish|replay matched|0"
  "frames-equal|whole|--frames=$whole|replay matched|0"
  "frames-longer|whole|--frames=$((whole + 1000))|replay matched|0"
  "frames-shorter|whole|--frames=$((whole - 1000))|replay stopped at tick $((whole - 1000)) of $whole; it matched so far|1"
  "at-finish-before-the-end|past|--exit-at-finish|replay stopped at tick $whole of $((whole + 300)); it matched so far|1"
)
for row in "${verdicts[@]}"; do
  IFS='|' read -r name file options said status <<<"$row"
  replay "verdict-$name" "$work/$file.replay" "${fast[@]}" $options
  check "$file.replay with $options: \"$said\"" test "$(cat "$work/verdict-$name.out")" = "$said"
  check "$file.replay with $options: status $status" test "$(cat "$work/verdict-$name.status")" = "$status"
done

# A replay in a data directory of its own, the computer's race or not, and
# the run report's driver.
fresh="$work/fresh-data"
for file in whole long0; do
  replay "fresh-$file" "$work/$file.replay" "${fast[@]}" --data-dir="$fresh" --config-dir="$work/fresh-config"
  check "$file.replay: matched" matched "fresh-$file"
  check "$file.replay: nothing written into the data directory" \
    test -z "$(find "$fresh" -mindepth 1 2>/dev/null)"
  check "$file.replay: the report's driver is the replay, and no record" python3 - "$work/fresh-$file.json" <<'PYTHON'
import json, sys
race = json.load(open(sys.argv[1]))["race"]
sys.exit(0 if race["driver"] == "replay" and race["record"] is False else 1)
PYTHON
done
replay "home-data" "$work/whole.replay" "${fast[@]}"
check "a replay writes no records beside the game's own data" test ! -e "$XDG_DATA_HOME/hoverline/records.json"

# Damaged files: refused before the window opens, in one line naming the file.
head -c 40 "$work/long0.replay" >"$work/cut.replay"
printf 'NOTAREPLAY' >"$work/foreign.replay"
replay cut "$work/cut.replay"
check "a cut replay: status 1" test "$(cat "$work/cut.status")" = 1
check "a cut replay: one line naming the file" test "$(cat "$work/cut.err")" = \
  "Error: replay $work/cut.replay: cut short in the inputs"
replay foreign "$work/foreign.replay"
check "a foreign file: one line naming the file" test "$(cat "$work/foreign.err")" = \
  "Error: replay $work/foreign.replay: not a Hoverline replay (bad magic)"

finish
