#!/usr/bin/env bash
# The front end on Xvfb's software renderer, with a settings file whose
# graphics quality was measured on another renderer: the race behind the
# title measures again, keeps the preset it chose in settings.json marked as
# measured on this renderer, and says so once; the next start draws with it
# and measures nothing.
set -uo pipefail

game=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

world="$work/world"
smallWorld "$world" 320x240
settings="$XDG_CONFIG_HOME/hoverline/settings.json"
mkdir -p "$(dirname "$settings")"
echo '{"vsync": false, "quality": "low", "quality_chosen_automatically": true, "quality_renderer": "softpipe"}' \
  >"$settings"

member() {  # member NAME: a member of settings.json, or "none"
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], "none"))' "$settings" "$1"
}
reportedQuality() {  # reportedQuality NAME: the preset the run report says was drawn
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["options"]["quality"])' "$work/$1.json"
}
# measuredHere: settings.json names this renderer as the one its quality was measured on.
measuredHere() { [[ $(member quality_renderer) == llvmpipe* ]]; }
waitUntilMeasured() {
  local deadline=$((SECONDS + 600))
  until measuredHere; do
    ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
}

"$game" --menu --windowed --no-anisotropy "--resources=$world" "--report=$work/measured.json" \
  >"$work/measured.out" 2>"$work/measured.err" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Hoverline' | head -1)
check "the window opened" test -n "$window"
check "a preset measured on another renderer is measured again" waitUntilMeasured
# Escape on the title quits the game.
xdotool key --window "$window" Escape
wait "$pid"
chosen=$(member quality)
check "the choice is a preset ($chosen)" grep -qxE 'high|medium|low' <<<"$chosen"
check "it is kept as measured" test "$(member quality_chosen_automatically)" = True
check "the rest of the file stays" test "$(member vsync)" = False
check "the player hears once that it is measured" \
  test "$(grep -c "draws with the processor" "$work/measured.err")" -eq 1
check "and which preset was chosen" \
  test "$(grep -c "graphics quality $chosen chosen for this machine" "$work/measured.err")" -eq 1
check "the run report names the preset drawn at the end" test "$(reportedQuality measured)" = "$chosen"

cp "$settings" "$work/settings-before.json"
"$game" --menu --windowed --no-anisotropy "--resources=$world" "--report=$work/kept.json" --fixed-step --frames=60 \
  >"$work/kept.out" 2>"$work/kept.err"
check "the next start measures nothing" \
  test "$(grep -c "draws with the processor\|chosen for this machine" "$work/kept.err")" -eq 0
check "and leaves the file as it was" cmp -s "$settings" "$work/settings-before.json"
check "it draws the kept preset" test "$(reportedQuality kept)" = "$chosen"

finish
