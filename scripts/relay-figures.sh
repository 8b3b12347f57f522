#!/usr/bin/env bash
# Prints the relay's figures of the README, from simulated rooms on the loopback interface
# (bench/relay_load.cpp): two clients a room, a 36-byte round 70 times a second each way.
# The relay runs pinned to one core (RELAY_CORE, default 2), the clients on others (LOAD_CORES,
# default 4-11). For each count of rooms (ROOMS, default "250 500 1000 2000 4000"), SECONDS long
# (default 10): the share of its core the relay used, its memory per room (resident size with
# the rooms, less without, per room), the time of a round from one client to the other, median
# and 99th percentile, and the same pairs connected straight to each other for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
build=$PWD/build/release
relay_core="${RELAY_CORE:-2}"
load_cores="${LOAD_CORES:-4-11}"
seconds="${SECONDS_EACH:-10}"
work=$(mktemp -d)
relay_pid=""
trap '[ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/site"
echo '<!doctype html>' > "$work/site/index.html"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

printf '%-6s %-9s %-11s %-12s %-12s %-10s %-10s %-14s\n' rooms relay-cpu KiB/room relay-p50-us relay-p99-us direct-p50 direct-p99 bytes/s/room
for rooms in ${ROOMS:-250 500 1000 2000 4000}; do
  taskset -c "$relay_core" "$build/run/zorvane-relay" --site "$work/site" --bind 127.0.0.1 --port 0 \
      --max-rooms 100000 --max-rooms-per-address 100000 --max-rooms-per-24 100000 \
      --max-loose 100000 --max-loose-per-address 100000 --max-loose-per-prefix 100000 > "$work/relay.out" &
  relay_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/relay.out" && break; sleep 0.05; done
  port=$(sed -n 's/.*:\([0-9]*\)\/$/\1/p' "$work/relay.out")
  rss0=$(rss_kib "$relay_pid")
  taskset -c "$load_cores" "$build/bench/relay_load" --port "$port" --rooms "$rooms" --seconds "$seconds" \
      --threads 8 > "$work/load.out" &
  load_pid=$!
  for _ in $(seq 1200); do grep -q rooms-ready "$work/load.out" && break; sleep 0.05; done
  sleep 2.5
  rss1=$(rss_kib "$relay_pid")
  c0=$(cpu_ticks "$relay_pid")
  sleep $((seconds - 1))
  c1=$(cpu_ticks "$relay_pid")
  wait "$load_pid" || echo "(rooms failed at $rooms)"
  kill "$relay_pid"; wait "$relay_pid" 2>/dev/null || true; relay_pid=""
  taskset -c "$load_cores" "$build/bench/relay_load" --direct --rooms "$rooms" --seconds "$seconds" \
      --threads 8 > "$work/direct.out" || true
  field() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1"; }
  printf '%-6s %-9s %-11s %-12s %-12s %-10s %-10s %-14s\n' "$rooms" \
      "$(awk -v a="$c0" -v b="$c1" -v t="$tick" -v s="$seconds" 'BEGIN { printf "%.0f%%", (b - a) / t / (s - 1) * 100 }')" \
      "$(awk -v a="$rss0" -v b="$rss1" -v n="$rooms" 'BEGIN { printf "%.1f", (b - a) / n }')" \
      "$(field "$work/load.out" p50_us)" "$(field "$work/load.out" p99_us)" \
      "$(field "$work/direct.out" p50_us)" "$(field "$work/direct.out" p99_us)" \
      "$(field "$work/load.out" bytes_per_s_per_room)"
done
