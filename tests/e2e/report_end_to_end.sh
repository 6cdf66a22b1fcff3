#!/usr/bin/env bash
# The run report of the built game: a short fixed-step run in a small window
# writes a report whose counts, options and statistics hold together; a run
# without --report writes none, nor does an error exit; a report that cannot
# be written leaves the normal quit as it was.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The generated world seen through links, in a 160×120 window.
small="$work/small-world"
smallWorld "$small" 160x120

run() {  # run NAME GAME-OPTIONS... (from an empty directory of its own)
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && "$game" "$@" >"$work/$name.out" 2>"$work/$name.err")
}

# Succeeds when the report passes every check; names the failed ones otherwise.
reportHoldsTogether() {
  python3 - "$1" <<'PYTHON'
import json, sys

with open(sys.argv[1]) as file:
    report = json.load(file)
problems = []

def expect(condition, text):
    if not condition:
        problems.append(text)

options = report["options"]
expect(report["ticks"] == 60, f"ticks {report['ticks']}, not 60")
expect(report["renders"] == 20, f"renders {report['renders']}, not 60 / 3")
expect(options["ticks_per_frame"] == 3, "ticks_per_frame echoed")
expect(options["seed"] == 5, "seed echoed")
expect(options["window"] == {"width": 160, "height": 120}, f"window {options['window']}")
expect(options["fixed_step"] is True and options["frame_limit"] == 60, "fixed step and frame limit echoed")
expect(options["anisotropy"] is False and options["culling"] is True, "anisotropy and culling echoed")
expect(options["rendering_mode"] == "vbo" and options["autopilot"] is False, "starting settings echoed")
for series in ("render_ms", "render_cpu_ms", "update_ms"):
    s = report[series]
    expect(0 < s["p50"] <= s["p95"] <= s["p99"] <= s["max"], f"{series} percentiles out of order: {s}")
    expect(s["p50"] <= s["max"] and s["mean"] <= s["max"], f"{series} mean above the maximum: {s}")
expect(0 < report["faces_submitted_mean"] <= report["faces_total_mean"], "faces submitted within the total")
expect(report["mesh_draw_calls_mean"] > 0, "meshes were drawn")
expect(0 < report["faces_submitted_share"] <= 1, "faces submitted share")
normal = report["faces_by_pass"]["normal"]
expect(0 < normal["submitted_mean"] <= normal["total_mean"], "normal pass faces")
passes = report["faces_by_pass"].values()
expect(abs(sum(p["total_mean"] for p in passes) - report["faces_total_mean"]) < 1e-6, "the passes add up")
expect(report["gl_errors"] == 0, f"{report['gl_errors']} GL errors")
expect(report["load_seconds"] > 0, "load time measured")
expect(report["frames_per_second"] > 0 and report["ticks_per_second"] > 0, "rates measured")
expect(isinstance(report["race"], dict), "race results are an object")
for problem in problems:
    print("  report:", problem)
sys.exit(1 if problems else 0)
PYTHON
}

options=(--windowed --fixed-step --no-anisotropy --resources="$small")

run report "${options[@]}" --frames=60 --ticks-per-frame=3 --seed=5 --report="$work/r.json"
status=$?
check "a report run quits with status 1" test "$status" -eq 1
check "a report run ends with the normal quit" test "$(tail -c 22 "$work/report.err")" = "shutting down normally"
check "the report is written" test -s "$work/r.json"
check "the report holds together" reportHoldsTogether "$work/r.json"

run quiet "${options[@]}" --frames=6 --ticks-per-frame=3 --seed=5
status=$?
check "a run without --report quits normally" test "$status" -eq 1
check "a run without --report writes nothing where it runs" test -z "$(ls -A "$work/quiet")"
check "the only JSON file anywhere is the first report" \
  test "$(find "$work" -name '*.json' -not -type l)" = "$work/r.json"

run refused "${options[@]}" -t7 --frames=6 --report="$work/refused.json"
status=$?
check "an error exit has status 1" test "$status" -eq 1
check "an error exit writes no report" test ! -e "$work/refused.json"

run unwritable "${options[@]}" --frames=3 --report="$work/no/such/dir/r.json"
status=$?
check "an unwritable report still quits normally" test "$(tail -c 22 "$work/unwritable.err")" = "shutting down normally"
check "an unwritable report is named in a warning" grep -q "hoverline: .*$work/no/such/dir/r.json" "$work/unwritable.err"

# A signal asking the game to end (a kill, the terminal closed) is a normal
# quit: status 1, the report and the --record replay written as at Escape.
# The signal is sent once the window is there (the game's own handlers are
# in place by then); a run that ignores it is killed by the watchdog and
# fails the status checks. SIGINT is left out: a background job of a script
# starts with it ignored, and the game keeps an ignored signal ignored.
for signal in TERM HUP; do
  name=signal-$signal
  mkdir -p "$work/$name"
  (cd "$work/$name" && exec "$game" "${options[@]}" --frames=100000000 --seed=4 --record="$work/$name.replay" \
    --report="$work/$name.json" >"$work/$name.out" 2>"$work/$name.err") &
  pid=$!
  # It ends within a second of the game, and holds none of the test's output open.
  (for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 1; done; kill -KILL "$pid") >/dev/null 2>&1 &
  watchdog=$!
  if timeout 60 xdotool search --sync --name '^Hoverline$' >/dev/null; then
    kill -s "$signal" "$pid"
  fi
  wait "$pid"
  status=$?
  wait "$watchdog"
  check "SIG$signal: quits with status 1" test "$status" -eq 1
  check "SIG$signal: ends with the normal quit" test "$(tail -c 22 "$work/$name.err")" = "shutting down normally"
  check "SIG$signal: the report is written" python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/$name.json"
  check "SIG$signal: the replay is written" grep -q "^replay written to $work/$name.replay (" "$work/$name.err"
  check "SIG$signal: the replay file is there" test -s "$work/$name.replay"
done

finish
