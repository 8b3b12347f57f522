#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the whole test suite; builds and runs it again
# with AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails; then runs every
# fuzz target for a while (ZRV_FUZZ_SECONDS, default 60 each).
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"
took() { echo "== $1: $(( SECONDS - $2 )) s"; }

scripts/setup.sh

start=$SECONDS
scripts/build.sh ci
ctest --preset ci -j "$jobs"
took "ci build and tests" "$start"

start=$SECONDS
scripts/build.sh sanitize
# Every report lands in build/sanitize/sanitizer-report.<pid>, whichever process made it: also
# one from a program that a test expected to fail anyway.
reports=build/sanitize/sanitizer-report
rm -f "$reports".*
status=0
ctest --preset sanitize -j "$jobs" -LE soak || status=$?
took "sanitize build and tests" "$start"
# The soak runs apart from the rest, so the window tests' real-time waits do not compete with it.
start=$SECONDS
ctest --preset sanitize -j "$jobs" -L soak || status=$?
took "sanitize soak" "$start"
found=$(grep -lE "ERROR: |runtime error|SUMMARY: " "$reports".* 2>/dev/null || true)
if [ -n "$found" ]; then
  echo "sanitizer reports:"
  for f in $found; do cat "$f"; done
  status=1
fi
if [ "$status" -ne 0 ]; then
  exit "$status"
fi

start=$SECONDS
fuzz/run.sh
took "fuzzing" "$start"
