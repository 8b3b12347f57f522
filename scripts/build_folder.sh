# shellcheck shell=bash
# Sourced by the figures scripts, from the source folder: sets run to the run folder of the build
# that BUILD names, or, where BUILD is not set, of the release preset, set up and built first.
if [ -z "${BUILD:-}" ]; then
  scripts/setup.sh
  scripts/build.sh release >/dev/null
  BUILD=build/release
fi
# shellcheck disable=SC2034  # for the script that sources this
run=$(cd "$BUILD/run" && pwd)
