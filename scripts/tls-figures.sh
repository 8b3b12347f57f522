#!/usr/bin/env bash
# Prints the README's figures for a room behind an https:// link, on the loopback interface: how
# long the game takes from its start to the link to share, over http:// straight to the relay and
# over https:// through a TLS-terminating proxy (medians of SAMPLES runs, default 9), and what TLS
# adds to the bytes of a match each way. The proxy is this script's own (Python's ssl) with
# certificates made here by openssl; in front of it a forwarder counts the bytes as they go over
# the wire (TLS), and the proxy counts them once decrypted (the WebSocket's). BUILD names a build
# folder to use (default: the release preset, built first).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/build_folder.sh
source scripts/build_folder.sh
samples="${SAMPLES:-9}"
work=$(mktemp -d)
relay_pid=""
proxy_pid=""
trap '[ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null; [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/site" "$work/first" "$work/second" "$work/tmp"
echo '<!doctype html>' > "$work/site/index.html"
for d in first second; do cp "$run"/{title.raw,cube.raw,zorvane.kbd} "$work/$d/"; done
export TMPDIR="$work/tmp"

# A throwaway authority and the proxy's certificate for 127.0.0.1.
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -days 1 -subj "/CN=figures authority" -keyout "$work/ca.key" -out "$work/ca.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
openssl req -new "${ec[@]}" -subj "/CN=127.0.0.1" -keyout "$work/proxy.key" -out "$work/proxy.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' > "$work/proxy.ext"
openssl x509 -req -in "$work/proxy.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -set_serial 1 -days 1 \
    -extfile "$work/proxy.ext" -out "$work/proxy.pem" 2>/dev/null
export SSL_CERT_FILE="$work/ca.pem"

"$run/zorvane-relay" --site "$work/site" --bind 127.0.0.1 --port 0 > "$work/relay.out" &
relay_pid=$!
for _ in $(seq 100); do grep -q listening "$work/relay.out" && break; sleep 0.05; done
relay_port=$(sed -n 's/.*:\([0-9]*\)\/$/\1/p' "$work/relay.out")

# The counting forwarder (WIRE) in front of the TLS proxy (PLAIN) in front of the relay. Each
# counts the bytes towards the relay and towards the players, and writes them to its file at every
# connection's end.
cat > "$work/proxy.py" <<'EOF'
import socket, ssl, sys, threading
relay_port, cert, key, out = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
lock = threading.Lock()
counts = {"wire": [0, 0], "plain": [0, 0]}
def write():
    with open(out, "w") as f:
        for name in ("wire", "plain"): f.write("%s %d %d\n" % (name, counts[name][0], counts[name][1]))
def pump(src, dst, name, way):
    while True:
        try: data = src.recv(65536)
        except OSError: data = b""
        if not data: break
        with lock: counts[name][way] += len(data)
        try: dst.sendall(data)
        except OSError: break
    for s in (src, dst):
        try: s.shutdown(socket.SHUT_RDWR)
        except OSError: pass
def pair(a, b, name):
    threads = [threading.Thread(target=pump, args=(a, b, name, 0)), threading.Thread(target=pump, args=(b, a, name, 1))]
    for t in threads: t.start()
    for t in threads: t.join()
    with lock: write()
def listener():
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16); return s
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); tls.load_cert_chain(cert, key)
inner, outer = listener(), listener()
def serve_inner():
    while True:
        c, _ = inner.accept()
        def one(c=c):
            try: t = tls.wrap_socket(c, server_side=True)
            except (OSError, ssl.SSLError): return c.close()
            r = socket.create_connection(("127.0.0.1", relay_port))
            for x in (t, r): x.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            pair(t, r, "plain")
        threading.Thread(target=one, daemon=True).start()
def serve_outer():
    while True:
        c, _ = outer.accept()
        r = socket.create_connection(inner.getsockname())
        for x in (c, r): x.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=pair, args=(c, r, "wire"), daemon=True).start()
for serve in (serve_inner, serve_outer): threading.Thread(target=serve, daemon=True).start()
write()
print(outer.getsockname()[1], flush=True)
threading.Event().wait()
EOF
python3 "$work/proxy.py" "$relay_port" "$work/proxy.pem" "$work/proxy.key" "$work/counts.txt" > "$work/proxy.out" &
proxy_pid=$!
for _ in $(seq 100); do [ -s "$work/proxy.out" ] && break; sleep 0.05; done
proxy_port=$(cat "$work/proxy.out")

# Seconds from the game's start to its first line that holds $2, for the link $1.
to_the_line() {
  python3 - "$run/zorvane" "$1" "$work/first" "$2" <<'EOF'
import subprocess, sys, time
start = time.monotonic()
p = subprocess.Popen([sys.argv[1], "--headless", "--room", sys.argv[2], "--input", "/dev/null"], cwd=sys.argv[3],
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
said = ""
for said in p.stderr:
    if sys.argv[4] in said:
        print("%.4f" % (time.monotonic() - start)); break
else:
    sys.exit("not said: " + said)
p.kill(); p.wait()
EOF
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== From the start to the link to share (median of $samples) =="
plain=$(for _ in $(seq "$samples"); do to_the_line "http://127.0.0.1:$relay_port/" "link to share"; done | median)
secure=$(for _ in $(seq "$samples"); do to_the_line "https://127.0.0.1:$proxy_port/" "link to share"; done | median)
awk -v p="$plain" -v s="$secure" 'BEGIN {
  printf "http:// to the relay: %.1f ms; https:// through the TLS proxy: %.1f ms; %.1f ms more\n", p * 1000, s * 1000, (s - p) * 1000 }'
echo "== What reading the system's authorities costs: from the start to the refusal of the certificate (median of $samples) =="
refused() { for _ in $(seq "$samples"); do to_the_line "https://127.0.0.1:$proxy_port/" "certificate"; done | median; }
none=$(SSL_CERT_FILE=/dev/null refused)
system=$(unset SSL_CERT_FILE; refused)
bundle=$(readlink -f "$(openssl version -d | sed 's/.*"\(.*\)"/\1/')/cert.pem")
count=$(grep -c 'BEGIN CERTIFICATE' "$bundle" || true)
awk -v n="$none" -v s="$system" -v b="$bundle" -v c="$count" 'BEGIN {
  printf "SSL_CERT_FILE=/dev/null: %.1f ms; the system'"'"'s file (%s, %d authorities): %.1f ms; %.1f ms more\n",
         n * 1000, b, c, s * 1000, (s - n) * 1000 }'

# Both players charge, fire and switch the turbo now and then, each from their own keyboard.
# shellcheck source=scripts/busy_keys.sh
source scripts/busy_keys.sh  # from the source folder, where the script went first
busy S 10 > "$work/first.txt"
busy Down 70 | grep -v Space > "$work/second.txt"

# A match of $1 copies at --speed max through the https:// link; the counts, summed over both
# players, into $2.
match() {
  (cd "$work/first" && exec "$run/zorvane" --headless --speed max --room "https://127.0.0.1:$proxy_port/" \
      --input "$work/first.txt" --until "#$1" 2> "$work/first.err") &
  local first_pid=$! link=""
  for _ in $(seq 200); do
    link=$(grep -o 'https://[^ ]*room=[a-z0-9-]*' "$work/first.err" || true)
    [ -n "$link" ] && break
    sleep 0.05
  done
  (cd "$work/second" && "$run/zorvane" --headless --room "$link" --input "$work/second.txt" --until "#$1" \
      2> "$work/second.err")
  wait "$first_pid"
  sleep 0.5  # the proxy's last counts
  cp "$work/counts.txt" "$2"
}

echo "== Bytes through the proxy during a match, at 70 copies a second =="
# The counts are running totals since the proxy started: a match's own are what it added, and
# the longer match's less the shorter's are 10000 copies of play, without the handshakes.
cp "$work/counts.txt" "$work/before.txt"
match 2000 "$work/short.txt"
match 12000 "$work/long.txt"
awk 'FILENAME == ARGV[1] { b[$1, 0] = $2; b[$1, 1] = $3 }
     FILENAME == ARGV[2] { s[$1, 0] = $2; s[$1, 1] = $3 }
     FILENAME == ARGV[3] { for (w = 0; w < 2; w++) per[$1, w] = (($(w + 2) - s[$1, w]) - (s[$1, w] - b[$1, w])) / 10000 / 2 }
     END {
       split("to,from", way, ",")
       for (w = 0; w < 2; w++)
         printf "%s the relay, each player a copy: %.1f bytes of WebSocket frames, %.1f of TLS (%.1f more); %.0f bytes/s over TLS\n",
                way[w + 1], per["plain", w], per["wire", w], per["wire", w] - per["plain", w], per["wire", w] * 70 }' \
    "$work/before.txt" "$work/short.txt" "$work/long.txt"
