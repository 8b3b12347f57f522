#!/usr/bin/env bash
# Sets up, builds the browser version and serves it on http://127.0.0.1:8000 (PORT sets another
# port) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/build.sh web
exec node tests/web/server.mjs build/web/site "${PORT:-8000}"
