#!/usr/bin/env bash
# Installs what building, playing and testing need on a Debian machine, when it is missing.
set -euo pipefail

# clang with its runtimes (libFuzzer, its sanitizers) and llvm's symbolizer for the fuzz preset;
# gcc brings the sanitize preset's own.
# "setup.sh play" installs only what building the programs needs.
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev)
if [ "${1:-}" != "play" ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xdotool clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
