#!/usr/bin/env bash
# Lengths and levels of the sounds the world generator composes for the
# front end: the four music loops, the engine hum and the countdown tones,
# as sox measures them (length in seconds, RMS and peak amplitude as shares
# of full scale, and the RMS level in dBFS), one line a file.
#
# Usage: bench/sound_levels.sh [RESOURCE_DIR]   (default build/resources)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
resources=${1:-$root/build/resources}
command -v sox >/dev/null || { echo "sox is missing: scripts/bootstrap installs it" >&2; exit 1; }

files=("$resources"/music/*.wav "$resources"/hum.wav "$resources"/countdown3.wav "$resources"/countdown2.wav
       "$resources"/countdown1.wav "$resources"/countdowngo.wav)
printf '| file | length s | RMS amplitude | peak amplitude | RMS dBFS | rough frequency Hz |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for file in "${files[@]}"; do
  [[ -f $file ]] || { echo "missing: $file" >&2; exit 1; }
  stat=$(sox "$file" -n stat 2>&1)
  value() { awk -F: -v key="$1" '$1 ~ "^"key { gsub(/ /, "", $2); print $2; exit }' <<<"$stat"; }
  length=$(value "Length \\(seconds\\)")
  rms=$(value "RMS     amplitude")
  peak=$(value "Maximum amplitude")
  frequency=$(value "Rough   frequency")
  dbfs=$(awk -v r="$rms" 'BEGIN { if (r > 0) printf "%.1f", 20 * log(r) / log(10); else print "-inf" }')
  printf '| %s | %.2f | %.3f | %.3f | %s | %s |\n' "${file#"$resources"/}" "$length" "$rms" "$peak" "$dbfs" "$frequency"
done
