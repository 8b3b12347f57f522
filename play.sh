#!/usr/bin/env bash
# Sets up, builds, and plays: the intro (any key ends it), then the game, in a window, from the
# run folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh play
scripts/build.sh play
cd build/play/run
./zrvintro --any-key-ends "$@"
./zorvane "$@"
