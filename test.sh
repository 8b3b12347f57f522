#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the whole test suite; builds the browser build
# and plays it in headless Chromium against the native programs; builds and runs the suite again
# with AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails; then runs every
# fuzz target for a while (ZRV_FUZZ_SECONDS, default 60 each).
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"
# The real-time tests (windows on virtual displays, machines and relays on the loopback
# interface) keep time: each runs two or three programs of its own, so they share the cores
# among fewer at once, apart from the rest: half the cores, at most four (one on two cores).
realtime_jobs=$(( jobs / 2 > 4 ? 4 : (jobs / 2 < 1 ? 1 : jobs / 2) ))
took() { echo "== $1: $(( SECONDS - $2 )) s"; }

scripts/setup.sh

start=$SECONDS
scripts/build.sh ci
ctest --preset unit -j "$jobs"
ctest --preset ci -j "$realtime_jobs" -L realtime
took "ci build and tests" "$start"

# The browser build against the native one just built: the same frames, real keys, storage.
start=$SECONDS
scripts/setup.sh web
npm ci --no-audit --no-fund --loglevel=error
scripts/build.sh web
node tests/web/run.mjs --site build/web/site --native build/ci/run
took "browser build and tests" "$start"

start=$SECONDS
scripts/build.sh sanitize
# Every report lands in build/sanitize/sanitizer-report.<pid>, whichever process made it: also
# one from a program that a test expected to fail anyway.
reports=build/sanitize/sanitizer-report
rm -f "$reports".*
status=0
ctest --preset sanitize -j "$jobs" -LE "soak|realtime" || status=$?
ctest --preset sanitize -j "$realtime_jobs" -L realtime -LE soak || status=$?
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
