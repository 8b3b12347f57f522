#!/usr/bin/env bash
# Prints what HAProxy in front of the relays adds to a round, from simulated rooms on the loopback
# interface (bench/relay_load.cpp: two clients a room, a 36-byte round 70 times a second each
# way): the time of a round from one client to the other, median and 99th percentile, for each
# count of rooms (ROOMS, default "50 100 200 400"; one relay's core carries about 200), SECONDS_EACH
# long (default 10):
#   straight   the clients on one relay's own port
#   proxy-1    through HAProxy with packaging/haproxy/zorvane-relays.cfg, its three relays all
#              that same one relay: the proxy's own cost
#   proxy-3    through HAProxy to three relays, the rooms shared among them
# and the share of a core HAProxy used in proxy-3 (its threads together). The relays run pinned
# one core each (RELAY_CORES, default "8 9 10"), HAProxy on PROXY_CORES (default 11-12, a thread
# on each), the clients on LOAD_CORES (default 13-14).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
build=$PWD/build/release
config=$PWD/packaging/haproxy/zorvane-relays.cfg
read -r -a relay_cores <<< "${RELAY_CORES:-8 9 10}"
proxy_cores="${PROXY_CORES:-11-12}"
load_cores="${LOAD_CORES:-13-14}"
load_threads=$(taskset -c "$load_cores" nproc)
seconds="${SECONDS_EACH:-10}"
haproxy=$(command -v haproxy || echo /usr/sbin/haproxy)
work=$(mktemp -d)
pids=()
proxy_pid=""
load_pid=""
stop() { kill "$@" 2>/dev/null || true; for p in "$@"; do wait "$p" 2>/dev/null || true; done; }
trap 'stop ${pids[@]+"${pids[@]}"} $proxy_pid $load_pid; rm -rf "$work"' EXIT
mkdir -p "$work/site"
echo '<!doctype html>' > "$work/site/index.html"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
# HAProxy takes two descriptors a client connection (the client's, the relay's).
maxconn=$(( ($(ulimit -n) - 200) / 2 ))
tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

ports=()
for i in 0 1 2; do
  taskset -c "${relay_cores[$i]}" "$build/run/zorvane-relay" --site "$work/site" --bind 127.0.0.1 --port 0 \
      --shard "r$((i + 1))" --trusted-proxy 127.0.0.1 \
      --max-rooms 100000 --max-rooms-per-address 100000 --max-rooms-per-24 100000 \
      --max-loose 100000 --max-loose-per-address 100000 --max-loose-per-prefix 100000 \
      > "$work/relay$i.out" 2> "$work/relay$i.err" &
  pids+=($!)
  for _ in $(seq 100); do grep -qs listening "$work/relay$i.out" && break; sleep 0.05; done
  ports+=("$(sed -n 's/.*:\([0-9]*\)\/$/\1/p' "$work/relay$i.out")")
done

# HAProxy with the shipped configuration, its relays r1, r2 and r3 at the ports given.
start_proxy() {
  proxy_port=$(free_port)
  ZRV_LISTEN="127.0.0.1:$proxy_port" ZRV_PROXY_LOG=stdout ZRV_PROXY_MAXCONN="$maxconn" \
  ZRV_RELAY_R1="127.0.0.1:$1" ZRV_RELAY_R2="127.0.0.1:$2" ZRV_RELAY_R3="127.0.0.1:$3" \
      taskset -c "$proxy_cores" "$haproxy" -db -f "$config" > /dev/null 2> "$work/proxy.err" &
  proxy_pid=$!
  for _ in $(seq 200); do
    [ "$(curl -s "http://127.0.0.1:$proxy_port/healthz")" = ok ] && return 0
    sleep 0.05
  done
  echo "HAProxy did not start:" >&2; cat "$work/proxy.err" >&2; exit 1
}

# One run of relay_load at `port`; its line of figures in $work/$2.out.
load() {
  taskset -c "$load_cores" "$build/bench/relay_load" --port "$1" --rooms "$rooms" --seconds "$seconds" \
      --threads "$load_threads" > "$work/$2.out" &
  load_pid=$!
  if [ "${3:-}" = measure-proxy ]; then
    for _ in $(seq 1200); do grep -qs rooms-ready "$work/$2.out" && break; sleep 0.05; done
    sleep 2.5
    local c0; c0=$(cpu_ticks "$proxy_pid")
    sleep $((seconds - 1))
    local c1; c1=$(cpu_ticks "$proxy_pid")
    proxy_cpu=$(awk -v a="$c0" -v b="$c1" -v t="$tick" -v s="$seconds" 'BEGIN { printf "%.0f%%", (b - a) / t / (s - 1) * 100 }')
  fi
  wait "$load_pid" || echo "(rooms failed at $rooms, $2)" >&2
  load_pid=""
}
field() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$work/$1.out"; }

printf '%-6s %-13s %-13s %-13s %-13s %-13s %-13s %-9s\n' rooms straight-p50 straight-p99 proxy-1-p50 proxy-1-p99 \
    proxy-3-p50 proxy-3-p99 proxy-cpu
for rooms in ${ROOMS:-50 100 200 400}; do
  load "${ports[0]}" straight
  start_proxy "${ports[0]}" "${ports[0]}" "${ports[0]}"
  load "$proxy_port" one
  stop "$proxy_pid"
  start_proxy "${ports[0]}" "${ports[1]}" "${ports[2]}"
  load "$proxy_port" three measure-proxy
  stop "$proxy_pid"; proxy_pid=""
  printf '%-6s %-13s %-13s %-13s %-13s %-13s %-13s %-9s\n' "$rooms" \
      "$(field straight p50_us)" "$(field straight p99_us)" "$(field one p50_us)" "$(field one p99_us)" \
      "$(field three p50_us)" "$(field three p99_us)" "$proxy_cpu"
done
