#!/usr/bin/env bash
# Prints the spectators' figures of the README, from the ci build on the loopback interface:
#  1. what a match keeps for its spectators a minute: a headless match through the relay (the
#     spectator test's, ending near copy 1,870), its bytes passed per copy less the files, and the
#     five bytes of each message's record (a round each way a copy), times 4,200 copies (a minute
#     at 70 a second);
#  2. a spectator's catch-up time per minute of match: two headless players racing through a match
#     nobody ends, and farm-bench timing a headless spectator that plays the first N copies from
#     the relay's keeping (--until #N) for N = 4,200 and 42,000 (one and ten minutes);
#  3. the relay's memory per room with spectators: bench/relay_load's simulated rooms (a 36-byte
#     round 70 times a second each way) with 0 and 2 spectators a room, ROOMS (default 200) rooms
#     for SECONDS_EACH (default 60) seconds: the resident size with the rooms less without, per
#     room, beside what /metrics says the rooms keep.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build/ci
run=$build/run
rooms="${ROOMS:-200}"
seconds="${SECONDS_EACH:-60}"
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkdir -p "$work/site"
echo '<!doctype html>' > "$work/site/index.html"

start_relay() {
  "$run/zorvane-relay" --site "$work/site" --bind 127.0.0.1 --port 0 --metrics 0 "$@" \
      --max-rooms 100000 --max-rooms-per-address 100000 --max-rooms-per-24 100000 \
      --max-loose 100000 --max-loose-per-address 100000 --max-loose-per-prefix 100000 \
      > "$work/relay.out" 2> "$work/relay.err" &
  relay_pid=$!
  pids+=("$relay_pid")
  for _ in $(seq 200); do grep -q "metrics on" "$work/relay.out" && break; sleep 0.05; done
  port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/relay.out")
  metrics=$(sed -n 's/.*metrics on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/relay.out")
}
stop_relay() { kill "$relay_pid"; wait "$relay_pid" 2>/dev/null || true; }
folder() { mkdir -p "$1"; cp "$run/title.raw" "$run/cube.raw" "$build/defaults/zorvane.kbd" "$1/"; }
player() {  # player DIR LINK KEYS [MORE...]: a headless player in the background
  local dir=$1 link=$2 keys=$3; shift 3
  printf '%b' "$keys" > "$dir/keys.txt"
  (cd "$dir" && exec "$run/zorvane" --headless --data-dir . --room "$link" --input keys.txt "$@" 2> err.txt) &
  pids+=("$!")
}
link_of() { for _ in $(seq 200); do grep -o 'http://[^ ]*?room=[a-z0-9-]*' "$1/err.txt" 2>/dev/null | head -1 && return; sleep 0.05; done; }
metric() { curl -s "http://127.0.0.1:$metrics/metrics" | awk -v n="$1" '$1 == n { print $2 }'; }

# 1. Bytes a minute.
start_relay
folder "$work/a1"; folder "$work/a2"
player "$work/a1" "http://127.0.0.1:$port/" '@6 down Space\n@7 up Space\n#1702 down S\n#1703 up S\n#1782 down LShift\n#1783 up LShift\n#1783 down S\n#1784 up S\n#1863 down LShift\n#1864 up LShift\n' --shots shots
a1=${pids[-1]}
link=$(link_of "$work/a1")
player "$work/a2" "$link" '#100 down Up\n#101 up Up\n#300 down Right\n#330 up Right\n#600 down Up\n#601 up Up\n#900 down Right\n#910 up Right\n'
wait "$a1" || true
sleep 1.5
copies=$(ls "$work/a1/shots" | wc -l)
passed=$(sed -n 's/.*, \([0-9]*\) bytes passed.*/\1/p' "$work/relay.err" | head -1)
stop_relay
files=$(cat "$run/title.raw" "$run/cube.raw" "$build/defaults/zorvane.kbd" | wc -c)
awk -v b="$passed" -v c="$copies" -v f="$files" 'BEGIN {
  per = (b - f) / c; kept = per + 2 * 5
  printf "a match: %d copies, %d bytes passed, %d of them the files: %.1f bytes a copy, %.1f kept with the records; %.0f KB a minute kept (4200 copies)\n", c, b, f, per, kept, kept * 4200 / 1000 }'

# 2. Catch-up time.
start_relay --watch-bytes 1073741824
folder "$work/b1"; folder "$work/b2"; mkdir -p "$work/w"
player "$work/b1" "http://127.0.0.1:$port/" '@6 down Space\n@7 up Space\n' --shot-at '#42000' --shots shots
link=$(link_of "$work/b1")
player "$work/b2" "$link" ''
for _ in $(seq 1200); do [ -f "$work/b1/shots/frame-042000.png" ] && break; sleep 0.1; done
watch=${link/room=/watch=}
for n in 4200 42000; do
  echo "a spectator catching up $n copies (players racing on, at about $(metric zorvane_relay_kept_bytes) bytes kept):"
  (cd "$work/w" && farm-bench -n 5 --timeout 600 -- "$run/zorvane" --headless --room "$watch" --until "#$n") 2>&1 || true
done
stop_relay

# 3. Memory per room with spectators.
for w in 0 2; do
  start_relay --watch-bytes 1073741824
  sleep 0.3
  rss0=$(awk '/^VmRSS:/ { print $2 }' "/proc/$relay_pid/status")
  "$build/bench/relay_load" --port "$port" --rooms "$rooms" --seconds "$seconds" --watchers "$w" > "$work/load.out" &
  load=$!
  for _ in $(seq 2400); do grep -q rooms-ready "$work/load.out" && break; sleep 0.05; done
  sleep $((seconds + 1))
  rss1=$(awk '/^VmRSS:/ { print $2 }' "/proc/$relay_pid/status")
  kept=$(metric zorvane_relay_kept_bytes)
  wait "$load" || true
  stop_relay
  awk -v a="$rss0" -v b="$rss1" -v n="$rooms" -v w="$w" -v k="$kept" -v s="$seconds" 'BEGIN {
    printf "%d rooms, %d spectators each, after %d s: %.1f KiB resident a room, %.1f KiB kept a room\n", n, w, s, (b - a) / n, k / n / 1024 }'
done
