#!/usr/bin/env python3
"""The attacks on a relay that README.md's "When things go wrong" lists, each on the loopback
interface for a bounded time, with an honest pair from another network asking for a room every
second throughout:

  idle       512 TCP connections from 127.0.1.1 that say nothing, each reopened when dropped
  slowread   200 pairs made and joined from 127.0.1.1; the joiner never reads and sends a pong a
             second, while the maker sends as fast as it can
  rooms      125 addresses of one /24 (127.0.1.1 to .125), 8 rooms each, each remade once closed
  nofiles    the relay under `ulimit -n 64`, 200 connections that say nothing, each from a /24 of
             its own (past every per-address bound), each reopened when dropped

For each: how long the honest pairs took to get their room (and whether they played), the
relay's peak resident memory, the longest an attacking connection lived, and what /metrics
counted. The relay runs with its defaults (--site absent, 127.0.0.1, a port of the system's);
the attack runs in a process of its own, so that its work does not slow the honest pair's.

  scripts/relay-attack.py --relay build/ci/run/zorvane-relay [--seconds 20] [--only NAME]

Its status is 0 when every honest pair got its room within 1 s and played.
"""
import argparse
import asyncio
import base64
import multiprocessing
import os
import re
import resource
import statistics
import struct
import subprocess
import sys
import time

HONEST = ["127.0.2.9", "127.0.2.10"]


def frame(opcode, payload=b""):
    """A masked frame, as a client sends."""
    n = len(payload)
    if n < 126:
        head = bytes([0x80 | opcode, 0x80 | n])
    elif n < 65536:
        head = bytes([0x80 | opcode, 0x80 | 126]) + struct.pack(">H", n)
    else:
        head = bytes([0x80 | opcode, 0x80 | 127]) + struct.pack(">Q", n)
    key = os.urandom(4)
    k = int.from_bytes((key * (n // 4 + 1))[:n], "big")
    return head + key + (int.from_bytes(payload, "big") ^ k).to_bytes(n, "big") if n else head + key


class Ws:
    """A minimal WebSocket client: enough to make, join and play a room."""

    def __init__(self, reader, writer):
        self.reader, self.writer = reader, writer

    @classmethod
    async def open(cls, port, target, source, timeout=5):
        reader, writer = await asyncio.wait_for(
            asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0)), timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        writer.write((f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                      f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout)
        if b" 101 " not in head.split(b"\r\n")[0]:
            writer.close()
            raise ConnectionError(head.split(b"\r\n")[0].decode())
        return cls(reader, writer)

    async def read(self, timeout=5):
        """(opcode, payload); a close frame gives (8, its code)."""
        while True:
            a, b = await asyncio.wait_for(self.reader.readexactly(2), timeout)
            n = b & 0x7F
            if n == 126:
                n = struct.unpack(">H", await self.reader.readexactly(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", await self.reader.readexactly(8))[0]
            payload = await asyncio.wait_for(self.reader.readexactly(n), timeout)
            op = a & 0x0F
            if op == 9:
                self.writer.write(frame(10, payload))
                continue
            if op == 8:
                return 8, struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else 1005
            return op, payload

    def send(self, payload, opcode=2):
        self.writer.write(frame(opcode, payload))

    def close(self):
        self.writer.close()


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def tcp_memory_kib():
    """The kernel's TCP buffers, the whole machine's (the attack's and the relay's both ends)."""
    with open("/proc/net/sockstat") as f:
        for line in f:
            if line.startswith("TCP:"):
                words = line.split()
                return int(words[words.index("mem") + 1]) * os.sysconf("SC_PAGE_SIZE") // 1024
    return 0


class Relay:
    def __init__(self, program, wrapper=()):
        self.p = subprocess.Popen(list(wrapper) + [program, "--site", "/nonexistent/zorvane-site", "--bind",
                                                   "127.0.0.1", "--port", "0", "--metrics", "0"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(re.search(r":(\d+)/$", self.p.stdout.readline().strip()).group(1))
        self.metrics = int(re.search(r":(\d+)/metrics$", self.p.stdout.readline().strip()).group(1))

    async def scrape(self):
        reader, writer = await asyncio.open_connection("127.0.0.1", self.metrics)
        writer.write(b"GET /metrics HTTP/1.0\r\n\r\n")
        text = (await asyncio.wait_for(reader.read(), 5)).decode()
        writer.close()
        out = {}
        for line in text.split("\r\n\r\n", 1)[-1].splitlines():
            if line and not line.startswith("#"):
                name, value = line.rsplit(" ", 1)
                out[name] = float(value)
        return out

    def cpu_seconds(self):
        ticks = open(f"/proc/{self.p.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(ticks[11]) + int(ticks[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.p.terminate()
        self.p.wait(10)


class Lives:
    """How long the attack's connections lived, from their connect to the relay's close."""

    def __init__(self):
        self.longest, self.count, self.open = 0.0, 0, {}

    def begin(self, key):
        self.open[key] = time.monotonic()

    def end(self, key):
        start = self.open.pop(key, None)
        if start is not None:
            self.longest = max(self.longest, time.monotonic() - start)
            self.count += 1

    def forget(self, key):
        self.open.pop(key, None)

    def still_open(self):
        now = time.monotonic()
        return max((now - t for t in self.open.values()), default=0.0)


async def honest(port, until, results):
    i = 0
    while time.monotonic() < until:
        started = time.monotonic()
        source = HONEST[i % 2]
        i += 1
        try:
            first = await Ws.open(port, "/relay?new", source)
            op, data = await first.read()
            took = time.monotonic() - started
            if op != 1 or not data.startswith(b"room "):
                results.append((None, f"refused {data}"))
            else:
                second = await Ws.open(port, "/relay?room=" + data[5:].decode(), source)
                await first.read()
                await second.read()
                first.send(b"round")
                op, got = await second.read()
                results.append((took, "played" if got == b"round" else "no round"))
                second.close()
            first.close()
        except Exception as e:  # noqa: BLE001 - every failure is a figure here
            results.append((None, type(e).__name__ + " " + str(e)))
        await asyncio.sleep(max(0.0, 1.0 - (time.monotonic() - started)))


async def attack_idle(port, until, lives, count=512, spread=False):
    async def one(k):
        # Spread: each from a /24 of its own, past every per-address bound, to run the relay out
        # of descriptors.
        source = f"127.1.{k % 250}.{k // 250 + 1}" if spread else "127.0.1.1"
        while time.monotonic() < until:
            try:
                reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
            except OSError:
                await asyncio.sleep(0.02)
                continue
            lives.begin(k)
            try:
                await asyncio.wait_for(reader.read(1), max(0.01, until - time.monotonic()))
                lives.end(k)
            except (asyncio.TimeoutError, OSError):
                lives.end(k) if time.monotonic() < until else None
            writer.close()
    await asyncio.gather(*(one(k) for k in range(count)))


async def attack_slowread(port, until, lives, count=200):
    block = os.urandom(60000)

    async def one(k):
        while time.monotonic() < until:
            try:
                maker = await Ws.open(port, "/relay?new", "127.0.1.1")
                op, data = await maker.read()
                if op != 1:
                    maker.close()
                    await asyncio.sleep(0.2)
                    continue
                joiner = await Ws.open(port, "/relay?room=" + data[5:].decode(), "127.0.1.1")
                await maker.read()
            except Exception:  # noqa: BLE001
                await asyncio.sleep(0.2)
                continue
            lives.begin(k)

            async def flood():
                try:
                    while time.monotonic() < until:
                        maker.send(block)
                        await asyncio.wait_for(maker.writer.drain(), 2)
                except Exception:  # noqa: BLE001
                    pass

            flooding = asyncio.ensure_future(flood())
            # The joiner reads nothing; a pong a second keeps Beast's idle timer content.
            try:
                while time.monotonic() < until:
                    joiner.send(b"", 10)
                    await asyncio.wait_for(joiner.writer.drain(), 1)
                    await asyncio.sleep(1)
                lives.forget(k)
            except Exception:  # noqa: BLE001
                lives.end(k)
            flooding.cancel()
            maker.close()
            joiner.close()
    await asyncio.gather(*(one(k) for k in range(count)))


async def attack_rooms(port, until, lives, addresses=125, per=8):
    async def one(k):
        source = f"127.0.1.{k // per + 1}"
        while time.monotonic() < until:
            try:
                ws = await Ws.open(port, "/relay?new", source)
                op, data = await ws.read()
                if op != 1:
                    ws.close()
                    await asyncio.sleep(0.5)
                    continue
                lives.begin(k)
                await ws.read(max(0.01, until - time.monotonic()))
                lives.end(k)
                ws.close()
            except asyncio.TimeoutError:
                lives.forget(k)
            except Exception:  # noqa: BLE001
                await asyncio.sleep(0.2)
    await asyncio.gather(*(one(k) for k in range(addresses * per)))


async def attack_nofiles(port, until, lives):
    await attack_idle(port, until, lives, 200, spread=True)


ATTACKS = {"idle": attack_idle, "slowread": attack_slowread, "rooms": attack_rooms, "nofiles": attack_nofiles}


def attack_process(name, port, until, pipe):
    lives = Lives()
    asyncio.run(ATTACKS[name](port, until, lives))
    pipe.send((lives.count, lives.longest, lives.still_open()))


async def run(name, program, seconds):
    wrapper = ("/bin/sh", "-c", 'ulimit -n 64 && exec "$0" "$@"') if name == "nofiles" else ()
    relay = Relay(program, wrapper)
    until = time.monotonic() + seconds
    ours, theirs = multiprocessing.Pipe()
    attacker = multiprocessing.Process(target=attack_process, args=(name, relay.port, until, theirs))
    attacker.start()
    peak = [0]
    tcp_base = tcp_memory_kib()
    tcp_peak = [tcp_base]

    async def sample():
        while time.monotonic() < until:
            peak[0] = max(peak[0], status_kib(relay.p.pid, "VmRSS"))
            tcp_peak[0] = max(tcp_peak[0], tcp_memory_kib())
            await asyncio.sleep(0.1)

    started = time.monotonic()
    results = []
    await asyncio.sleep(min(2.0, seconds / 4))  # the attack in place before the first honest pair
    await asyncio.gather(honest(relay.port, until, results), sample())
    metrics = await relay.scrape()
    count, longest, still_open = ours.recv() if ours.poll(120) else (0, 0.0, 0.0)
    attacker.join(10)
    cpu = relay.cpu_seconds()
    peak_kib = max(peak[0], status_kib(relay.p.pid, "VmHWM"))
    relay.stop()

    took = [t for t, _ in results if t is not None]
    played = sum(1 for _, what in results if what == "played")
    failures = sorted({what for _, what in results if what != "played"})
    print(f"{name}: {seconds:.0f} s of attack")
    if took:
        print(f"  honest pairs: {played} of {len(results)} played; room in median {statistics.median(took)*1000:.1f} ms,"
              f" at most {max(took)*1000:.1f} ms")
    else:
        print(f"  honest pairs: none of {len(results)} got a room")
    if failures:
        print("  honest failures: " + "; ".join(failures[:5]))
    print(f"  relay: peak resident {peak_kib/1024:.1f} MB, processor {cpu:.1f} s in {time.monotonic() - started:.1f} s;"
          f" the kernel's TCP memory at most {(tcp_peak[0] - tcp_base)/1024:.0f} MB above its {tcp_base/1024:.0f} MB before")
    print(f"  attack: {count} connections closed by the relay, the longest lived {longest:.1f} s;"
          f" the longest still open at the end {still_open:.1f} s")
    shown = {k: v for k, v in metrics.items()
             if v and ("refused" in k or "closes" in k or "rooms{" in k or "connections{" in k)}
    print("  metrics: " + ", ".join(f"{k.replace('zorvane_relay_', '')} {v:.0f}" for k, v in sorted(shown.items())))
    sys.stdout.flush()
    return bool(took) and played == len(results) and max(took) < 1.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--relay", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--only", choices=sorted(ATTACKS))
    o = parser.parse_args()
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    ok = True
    for name in ATTACKS:
        if o.only and o.only != name:
            continue
        ok = asyncio.run(run(name, o.relay, o.seconds)) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
