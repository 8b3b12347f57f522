#!/usr/bin/env bash
# Sets up, builds, and plays: the intro, then the game, in a window, from the run folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh release
cd build/release/run
./zrvintro "$@"
if [ -x ./zorvane ]; then
  ./zorvane "$@"
fi
