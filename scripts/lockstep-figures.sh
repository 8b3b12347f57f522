#!/usr/bin/env bash
# Prints the lockstep's figures of the README, all on the loopback interface: the input delay in
# milliseconds, the bytes a match sends each way a second, and what the lockstep costs a frame.
# Two headless machines play a busy match at --speed max; a relay of this script's own between
# them counts the bytes, and the pair is timed against one machine alone (medians of five runs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
run=$PWD/build/release/run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/host" "$work/join" "$work/tmp"
cp "$run"/{title.raw,cube.raw,zorvane.kbd} "$work/host/"
export TMPDIR="$work/tmp"

# Both players charge, fire and switch the turbo now and then, each from their own keyboard.
# shellcheck source=scripts/busy_keys.sh
source scripts/busy_keys.sh  # from the source folder, where the script went first
busy S 10 > "$work/host.txt"
busy Down 70 | grep -v Space > "$work/join.txt"

echo "== Added latency =="
for d in 1 3 8; do
  awk -v d=$d 'BEGIN { printf "--delay %d: %d copies at 70 a second = %.1f ms\n", d, d, d * 1000 / 70 }'
done

# Forwards one connection from LISTEN to TARGET and, at its end, prints the bytes each way.
cat > "$work/relay.py" <<'EOF'
import selectors, socket, sys
listen_port, target_port, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", listen_port)); server.listen(1)
print(server.getsockname()[1], flush=True)
joiner, _ = server.accept()
host = socket.create_connection(("127.0.0.1", target_port))
for s in (joiner, host): s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
counts = {host: 0, joiner: 0}
other = {host: joiner, joiner: host}
sel = selectors.DefaultSelector()
for s in (host, joiner): sel.register(s, selectors.EVENT_READ)
open_ends = 2
while open_ends:
    for key, _ in sel.select():
        data = key.fileobj.recv(65536)
        if not data:
            sel.unregister(key.fileobj); open_ends -= 1
            try: other[key.fileobj].shutdown(socket.SHUT_WR)
            except OSError: pass
            continue
        counts[key.fileobj] += len(data)
        other[key.fileobj].sendall(data)
open(out, "w").write("%d %d\n" % (counts[host], counts[joiner]))
EOF

pair() {  # copies, then the file for the relay's counts, or "" for none
  local copies=$1 counts=$2 port
  (cd "$work/host" && exec "$run/zorvane" --headless --speed max --host 0 --input "$work/host.txt" --until "#$copies" \
      2>"$work/host.err") &
  local host_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/.*on port \([0-9]*\).*/\1/p' "$work/host.err" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.05
  done
  if [ -n "$counts" ]; then
    coproc relay { python3 "$work/relay.py" 0 "$port" "$counts"; }
    read -r port <&"${relay[0]}"
  fi
  (cd "$work/join" && "$run/zorvane" --headless --join "127.0.0.1:$port" --input "$work/join.txt" --until "#$copies" \
      2>"$work/join.err")
  wait "$host_pid"
  [ -n "$counts" ] && wait
  true
}

echo "== Bytes each way during a match, at 70 copies a second =="
pair 2000 "$work/short.txt"
pair 12000 "$work/long.txt"
read -r host_short join_short < "$work/short.txt"
read -r host_long join_long < "$work/long.txt"
awk -v hs="$host_short" -v js="$join_short" -v hl="$host_long" -v jl="$join_long" 'BEGIN {
  printf "host to joiner: %.1f bytes a copy, %.0f bytes/s (the handshake, with the host'"'"'s files: %d bytes once)\n",
         (hl - hs) / 10000, (hl - hs) / 10000 * 70, hs - (hl - hs) / 10000 * 2000
  printf "joiner to host: %.1f bytes a copy, %.0f bytes/s\n", (jl - js) / 10000, (jl - js) / 10000 * 70 }'

echo "== The cost of the lockstep a frame, on loopback, at --speed max =="
copies=20000
export -f pair
export run work copies
# The median of five runs' wall time, in seconds.
median_seconds() {
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 3p
}
alone=$(median_seconds sh -c "cd $work/host && exec $run/zorvane --headless --speed max --input $work/host.txt --until=#$copies")
together=$(median_seconds bash -c 'pair "$copies" ""')
awk -v a="$alone" -v t="$together" -v n="$copies" 'BEGIN {
  printf "one machine alone: %.3f s; two in lockstep: %.3f s; %.1f us a frame for the pair against %.1f us alone\n",
         a, t, t / n * 1e6, a / n * 1e6 }'
echo "(two machines against one, $copies copies: the difference of the medians over $copies is the cost a frame)"
