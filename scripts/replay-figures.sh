#!/usr/bin/env bash
# Prints the README's figures on replays: the size of a replay file and the length of the page's
# Share replay link (its fragment: the file deflated, 'deflate-raw' as the page's
# CompressionStream makes it, in base64url), for computer-against-computer games of MINUTES
# minutes of machine time (default 5), a new match started at the title every 10 seconds.
#
#   [BUILD=build/ci] scripts/replay-figures.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-5}
. scripts/build_folder.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies=$((minutes * 60 * 70))
for ((ms = 100; ms < minutes * 60000; ms += 10000)); do
  printf '%d down Space\n%d up Space\n' "$ms" $((ms + 100))
done > "$work/space.keys"
printf '%-20s %8s %12s %10s %14s %10s\n' pairing minutes "file bytes" "per min" "link chars" "per min"
for pairing in beginner:beginner normal:normal hard:hard; do
  "$run/zorvane" --headless --speed max --data-dir "$run" --input "$work/space.keys" \
    --computer "1:${pairing%%:*}" --computer "2:${pairing##*:}" --until "#$copies" \
    --save-replay "$work/game.zrv" >/dev/null 2>&1
  node -e '
    const zlib = require("node:zlib"), fs = require("node:fs");
    const text = fs.readFileSync(process.argv[1]);
    const fragment = zlib.deflateRawSync(text).toString("base64url");
    const minutes = Number(process.argv[3]);
    const link = "#replay=".length + fragment.length;
    console.log(process.argv[2].padEnd(20), String(minutes).padStart(8), String(text.length).padStart(12),
      String(Math.round(text.length / minutes)).padStart(10), String(link).padStart(14),
      String(Math.round(link / minutes)).padStart(10));
  ' "$work/game.zrv" "$pairing" "$minutes"
done
