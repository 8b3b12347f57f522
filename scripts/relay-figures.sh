#!/usr/bin/env bash
# Prints the relay's figures of the README, from simulated rooms on the loopback interface
# (bench/relay_load.cpp): two clients a room, a 36-byte round 70 times a second each way. Side by
# side in one run: zorvane-relay and a minimal Node.js relay of the same protocol
# (bench/node-relay/relay.mjs, on `ws`), each pinned with taskset to one core (ONE_CORE, default
# 8) and then to four (FOUR_CORES, default 8-11; zorvane-relay with --threads 4, Node as it is),
# the clients on others (LOAD_CORES, default 12-14). For each count of rooms (ROOMS_ONE, default
# "250 500 750 1000", and ROOMS_FOUR, default "1000 2000 3000 4000"), SECONDS_EACH long (default
# 10): the share of one core the relay used (400% is all of four), its memory per room (resident
# size with the rooms, less without, per room), the time of a round from one client to the other
# (median and 99th percentile), and the share of a core the clients used. DIRECT=1 adds the same
# pairs connected straight to each other. RELAYS (default "zorvane node") picks the relays.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/setup.sh node
scripts/build.sh release >/dev/null
(cd bench/node-relay && npm ci --no-audit --no-fund --silent)
build=$PWD/build/release
one_core="${ONE_CORE:-8}"
four_cores="${FOUR_CORES:-8-11}"
load_cores="${LOAD_CORES:-12-14}"
load_threads="${LOAD_THREADS:-6}"
seconds="${SECONDS_EACH:-10}"
relays="${RELAYS:-zorvane node}"
work=$(mktemp -d)
relay_pid=""
trap '[ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/site"
echo '<!doctype html>' > "$work/site/index.html"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
field() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1"; }

# start_relay KIND CORES THREADS: the relay in the background, its port in $port.
start_relay() {
  : > "$work/relay.out"
  if [ "$1" = zorvane ]; then
    taskset -c "$2" "$build/run/zorvane-relay" --site "$work/site" --bind 127.0.0.1 --port 0 --threads "$3" \
        --max-rooms 100000 --max-rooms-per-address 100000 --max-rooms-per-24 100000 \
        --max-loose 100000 --max-loose-per-address 100000 --max-loose-per-prefix 100000 > "$work/relay.out" 2>/dev/null &
  else
    taskset -c "$2" node bench/node-relay/relay.mjs --port 0 > "$work/relay.out" &
  fi
  relay_pid=$!
  for _ in $(seq 200); do grep -q listening "$work/relay.out" && break; sleep 0.05; done
  port=$(sed -n 's/.*listening on \(http:\/\/127.0.0.1:\)\{0,1\}\([0-9]*\).*/\2/p' "$work/relay.out")
}

printf '%-6s %-8s %-6s %-9s %-9s %-10s %-10s %-9s %-s\n' cores relay rooms relay-cpu KiB/room p50-us p99-us load-cpu note
for cores in 1 4; do
  if [ "$cores" = 1 ]; then at="$one_core"; counts="${ROOMS_ONE:-250 500 750 1000}"; else at="$four_cores"; counts="${ROOMS_FOUR:-1000 2000 3000 4000}"; fi
  for rooms in $counts; do
    if [ "${DIRECT:-0}" = 1 ]; then
      # The same pairs connected straight to each other, for the relay's own share of a round.
      taskset -c "$load_cores" "$build/bench/relay_load" --direct --rooms "$rooms" --seconds "$seconds" \
          --threads "$load_threads" > "$work/direct.out" || true
      printf '%-6s %-8s %-6s %-9s %-9s %-10s %-10s %-9s %-s\n' "-" direct "$rooms" - - \
          "$(field "$work/direct.out" p50_us)" "$(field "$work/direct.out" p99_us)" - ""
    fi
    for kind in $relays; do
      start_relay "$kind" "$at" "$cores"
      sleep 0.3
      rss0=$(rss_kib "$relay_pid")
      taskset -c "$load_cores" "$build/bench/relay_load" --port "$port" --rooms "$rooms" --seconds "$seconds" \
          --threads "$load_threads" > "$work/load.out" &
      load_pid=$!
      for _ in $(seq 2400); do grep -q rooms-ready "$work/load.out" && break; sleep 0.05; done
      sleep 2.5
      rss1=$(rss_kib "$relay_pid")
      c0=$(cpu_ticks "$relay_pid"); l0=$(cpu_ticks "$load_pid")
      sleep $((seconds - 1))
      c1=$(cpu_ticks "$relay_pid"); l1=$(cpu_ticks "$load_pid")
      note=""
      wait "$load_pid" || note="rooms failed"
      kill "$relay_pid"; wait "$relay_pid" 2>/dev/null || true; relay_pid=""
      share() { awk -v a="$1" -v b="$2" -v t="$tick" -v s="$seconds" 'BEGIN { printf "%.0f%%", (b - a) / t / (s - 1) * 100 }'; }
      printf '%-6s %-8s %-6s %-9s %-9s %-10s %-10s %-9s %-s\n' "$cores" "$kind" "$rooms" "$(share "$c0" "$c1")" \
          "$(awk -v a="$rss0" -v b="$rss1" -v n="$rooms" 'BEGIN { printf "%.1f", (b - a) / n }')" \
          "$(field "$work/load.out" p50_us)" "$(field "$work/load.out" p99_us)" "$(share "$l0" "$l1")" "$note"
    done
  done
done
