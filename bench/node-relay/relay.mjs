// The relay a web developer writes first, for the benchmark to hold zorvane-relay against: the
// same protocol (/relay?new, /relay?room=NAME, "room NAME", "paired 1" and "paired 2", binary
// messages passed as they are, the close codes of a room that ends), on the `ws` package, with
// none of zorvane-relay's bounds but the message size.
//
//   node bench/node-relay/relay.mjs [--port PORT]     prints "listening on PORT"
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { WebSocketServer } from 'ws';

const alphabet = 'abcdefghijkmnpqrstuvwxyz23456789';
const argPort = process.argv.indexOf('--port');
const port = argPort > 0 ? Number(process.argv[argPort + 1]) : 0;

const rooms = new Map(); // name -> { first, second }

function name() {
  const bytes = randomBytes(12);
  let out = '';
  for (const b of bytes) out += alphabet[b & 31];
  return out;
}

function end(room, code, reason) {
  for (const ws of [room.first, room.second]) if (ws && ws.readyState === ws.OPEN) ws.close(code, reason);
}

const server = createServer((req, res) => {
  res.writeHead(404);
  res.end('no such path\n');
});
const wss = new WebSocketServer({ server, path: '/relay', maxPayload: 65536 + 1024, perMessageDeflate: false });

wss.on('connection', (ws, req) => {
  const query = new URL(req.url, 'http://relay').searchParams;
  let room;
  if (query.has('new')) {
    const n = name();
    room = { name: n, first: ws, second: null };
    rooms.set(n, room);
    ws.send(`room ${n}`);
  } else if (query.has('room')) {
    room = rooms.get(query.get('room'));
    if (!room) return ws.close(4001, 'no such room (it may have closed)');
    if (room.second) return ws.close(4002, 'the room is full');
    room.second = ws;
    room.first.send('paired 1');
    ws.send('paired 2');
  } else {
    return ws.close(4008, 'protocol error');
  }
  ws.on('message', (data, isBinary) => {
    const other = room.first === ws ? room.second : room.first;
    if (!isBinary || !other) {
      rooms.delete(room.name);
      return end(room, 4008, 'protocol error');
    }
    other.send(data, { binary: true });
  });
  ws.on('close', () => {
    if (rooms.get(room.name) !== room) return;
    rooms.delete(room.name);
    end(room, 4005, 'the other player left');
  });
  ws.on('error', () => ws.terminate());
});

server.listen(port, '127.0.0.1', () => console.log(`listening on ${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
