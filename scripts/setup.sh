#!/usr/bin/env bash
# Installs what building, playing and testing need on a Debian machine, when it is missing.
set -euo pipefail

# clang with its runtimes (libFuzzer, its sanitizers) and llvm's symbolizer for the fuzz preset;
# gcc brings the sanitize preset's own. cpack's Debian package needs dpkg-dev (dpkg-shlibdeps) and
# file; its tests lintian, desktop-file-validate (desktop-file-utils) and man (man-db). Mesa's
# OpenGL done in software (libgl1-mesa-dri) stands in for a GPU in the window tests, and the X
# fonts (xfonts-base) let SDL draw its message box on the tests' virtual display.
# "setup.sh play" installs only what building the programs needs; "setup.sh web" what building
# the browser build and testing it in Debian's chromium need (playwright-core comes from npm and
# downloads no browser). The relay's WebSocket and HTTP are Boost.Beast's, on Asio: Boost's
# headers (libboost1.81-dev), nothing to link. The game reaches a relay behind an https:// link
# over TLS with Asio's ssl, which is OpenSSL's (libssl-dev, the package then needing libssl3);
# the tests' TLS proxy in front of a relay uses the same, and Debian's openssl command makes
# the proxy's certificates at test time. Debian's haproxy stands in front of three relays in the
# tests of packaging/haproxy's configuration, and in scripts/proxy-figures.sh.
case "${1:-}" in
  play) packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libpng-dev libboost1.81-dev
                  libssl-dev) ;;
  web) packages=(cmake ninja-build emscripten binaryen node-acorn nodejs chromium) ;;
  # The relay's benchmark peer, a Node.js relay on `ws` from npm (scripts/relay-figures.sh).
  node) packages=(nodejs) ;;
  *) packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libpng-dev libboost1.81-dev
               libssl-dev openssl haproxy
               googletest libgtest-dev libbenchmark-dev xvfb xdotool libgl1-mesa-dri xfonts-base
               clang libclang-rt-14-dev llvm dpkg-dev file lintian desktop-file-utils man-db) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Some Node.js packages bring npm with them; Debian's own comes apart.
if { [ "${1:-}" = web ] || [ "${1:-}" = node ]; } && ! command -v npm >/dev/null; then
  missing+=(npm)
fi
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
