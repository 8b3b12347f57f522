#!/usr/bin/env bash
# Sets up, builds, and plays: the intro (any key ends it), then the game, in a window, from the
# run folder. --computer (alone, or with SEAT[:LEVEL] or a level after it) plays the game against
# the computer, as zorvane-play does: it goes to the game alone.
set -euo pipefail
cd "$(dirname "$0")"
levels='beginner|easy|normal|hard'
intro=() game=()
while [ $# -gt 0 ]; do
  case "$1" in
    --computer)
      if [[ "${2-}" =~ ^[12](:.*)?$ ]]; then
        game+=("$1" "$2")
        shift
      elif [[ "${2-}" =~ ^($levels)$ ]]; then
        game+=("$1" "2:$2")
        shift
      elif [[ -n "${2-}" && "${2-}" != -* ]]; then
        echo "play.sh: --computer takes a level (${levels//|/, }) or SEAT[:LEVEL] (2:hard), not \"$2\"" >&2
        exit 2
      else
        game+=(--computer 2)
      fi ;;
    *) intro+=("$1"); game+=("$1") ;;
  esac
  shift
done
scripts/setup.sh play
scripts/build.sh play
cd build/play/run
./zrvintro --any-key-ends "${intro[@]}"
./zorvane "${game[@]}"
