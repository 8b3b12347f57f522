#!/usr/bin/env bash
# Sets up, builds, and plays: the intro, then the game, in a window, from the run folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh play
scripts/build.sh play
cd build/play/run
./zrvintro "$@"
./zorvane "$@"
