#!/usr/bin/env bash
# Prints the README's figures for relays that misbehave, against the desktop game on the loopback
# interface: for each fault, the game's line, its status, how long it took and its peak memory
# (the process's maximum resident set, by GNU time). The relay is this script's own (Python): it
# takes the WebSocket's upgrade, sends the fault's bytes and then keeps still, the connection open.
# BUILD names a build folder to use (default: the release preset, built first).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/build_folder.sh
source scripts/build_folder.sh
work=$(mktemp -d)
relay_pid=""
trap '[ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp "$run"/{title.raw,cube.raw,zorvane.kbd} "$work/data/"

cat > "$work/relay.py" <<'PY'
import base64, hashlib, socket, struct, sys, threading, time
fault = sys.argv[1]
def frame(opcode, payload):
    n = len(payload)
    head = bytes([0x80 | opcode])
    head += bytes([n]) if n < 126 else (bytes([126]) + struct.pack('>H', n) if n < 65536 else bytes([127]) + struct.pack('>Q', n))
    return head + payload
def close(code, reason): return frame(8, struct.pack('>H', code) + reason)
said = {
    'close': close(4001, b'no such room (it may have closed)'),
    'nul': close(4001, b'no\0such\x1b[31m room'),
    'silent': frame(1, b'room abcdefghijkm'),
    'huge': frame(1, b'room abcdefghijkm') + frame(2, b'\x5a' * (30 << 20)),
}[fault]
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(4)
print(listener.getsockname()[1], flush=True)
def serve(c):
    request = b''
    while b'\r\n\r\n' not in request:
        piece = c.recv(4096)
        if not piece: return
        request += piece
    key = [l.split(b':', 1)[1].strip() for l in request.split(b'\r\n') if l.lower().startswith(b'sec-websocket-key:')][0]
    accept = base64.b64encode(hashlib.sha1(key + b'258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest())
    c.sendall(b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ' + accept + b'\r\n\r\n')
    try: c.sendall(said)
    except OSError: return
    while c.recv(65536): pass
end = time.time() + 60
while time.time() < end:
    c, _ = listener.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
PY

printf '| fault | the game says | status | ends after | peak memory |\n|---|---|---|---|---|\n'
for fault in close nul silent huge; do
  python3 "$work/relay.py" "$fault" > "$work/port" &
  relay_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  port=$(cat "$work/port")
  case "$fault" in close|nul) link="http://127.0.0.1:$port/?room=abcdefghijkm" ;; *) link="http://127.0.0.1:$port/" ;; esac
  status=0
  (cd "$work/data" && /usr/bin/time -f '%e %M' -o "$work/time" timeout 30 "$run/zorvane" --headless --room "$link" \
      2> "$work/err" > /dev/null) || status=$?
  read -r seconds kb < <(tail -1 "$work/time")
  line=$(grep -v 'waiting for the other player' "$work/err" | grep '^zorvane:' | tail -1)
  printf '| %s | `%s` | %s | %s s | %s MB |\n' "$fault" "$line" "$status" "$seconds" "$((kb / 1024))"
  kill "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null || true
  relay_pid=""
  : > "$work/port"
done
