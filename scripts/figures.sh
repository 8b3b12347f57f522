#!/usr/bin/env bash
# Prints the performance figures of the README: the cost of a frame against the least a frame
# must do, the cost of sight per copy, headless frame rates at --speed max, CPU use in a window, input latency, and a match
# in a window on each path (the GPU's and the window's own surface) with what --stats says of it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
build=build/release
run=$build/run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Cost of a frame (Google Benchmark) =="
"$build/bench/frame_bench" --benchmark_filter='BM_Frame|BM_Minimum$' --benchmark_min_time=1 2>/dev/null |
  awk '/^BM_/ { print; t[$1] = $2 } END {
         if (t["BM_Minimum"] > 0)
           printf "ratio: whole frame / minimum = %.2f (ships at their start), %.2f (ships close)\n",
                  t["BM_Frame/close:0"] / t["BM_Minimum"], t["BM_Frame/close:1"] / t["BM_Minimum"] }'

echo "== Cost of sight per screen copy (Google Benchmark), beside the frame's =="
"$build/bench/sight_bench" --benchmark_min_time=1 2>/dev/null | awk '/^BM_/ { print }'

echo "== Headless frame rate at --speed max =="
# A busy match: both players charge, fire and switch the turbo every 120 frames, without end.
{
  echo "1500 down Space"; echo "1600 up Space"
  for ((n = 10; n < 50000; n += 120)); do
    for step in "0 down S Down" "1 up S Down" "12 down LShift RShift" "13 up LShift RShift" \
                "50 down W Up" "51 up W Up"; do
      read -r offset what one two <<< "$step"
      printf '#%d %s %s\n#%d %s %s\n' $((n + offset)) "$what" "$one" $((n + offset)) "$what" "$two"
    done
  done
} > "$work/busy.txt"
rate() {  # frames, then the command
  local frames=$1; shift
  local start end
  start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
  awk -v f="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%d frames in %.3f s: %.0f frames/s\n", f, b - a, f / (b - a) }'
}
(cd "$run" && printf 'intro: ' && rate 365 ./zrvintro --headless --speed max)
(cd "$run" && printf 'busy match: ' && rate 50000 ./zorvane --headless --speed max --input "$work/busy.txt" --until '#50000')

echo "== CPU use in a window at the default pace, and input latency =="
"$build/tests/test_window" --gtest_filter='IntroWindow.Screenshot*:Windowed.AMatchStarted*' 2>/dev/null | grep -E '% of one core'
"$build/tests/test_scenario" --gtest_filter='Latency.*' 2>/dev/null | grep -E '^input latency'

echo "== A match in a window on each path, and --stats, under Xvfb (Mesa's OpenGL in software for the GPU) =="
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
for renderer in software gpu; do
  DISPLAY=":$(head -1 "$work/display")" scripts/window_match.sh "$run" "$renderer"
done
