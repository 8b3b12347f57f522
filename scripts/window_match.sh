#!/usr/bin/env bash
# Plays one match in a window on the X display $DISPLAY, for the figures: the game from RUN
# (a run folder) on the renderer given (gpu or software), both players turning for SECONDS.
# Prints the game's share of one core in the match and what --stats says of the whole run.
set -euo pipefail
run=$1 renderer=$2 seconds=${3:-4}
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

cd "$run"
./zorvane --renderer "$renderer" --stats --until $(( (seconds + 3) * 1000 )) --no-hold 2>"${TMPDIR:-/tmp}/zrv-match-$$.err" &
game=$!
trap 'kill $game 2>/dev/null || true; rm -f "${TMPDIR:-/tmp}/zrv-match-$$.err"' EXIT
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zorvane$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no window named Zorvane" >&2; exit 1; }
sleep 1.3
xdotool windowfocus --sync "$window" key space
sleep 0.5
xdotool keydown a keydown Left
before=$(cpu $game) start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu $game) end=$(date +%s.%N)
xdotool keyup a keyup Left
wait $game
awk -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v t="$ticks" -v r="$renderer" \
  'BEGIN { printf "%s: %.1f%% of one core in a match\n", r, 100 * (b - a) / t / (e - s) }'
grep -h '^zorvane: .* copies a second' "${TMPDIR:-/tmp}/zrv-match-$$.err" | sed "s/^zorvane/$renderer --stats/"
