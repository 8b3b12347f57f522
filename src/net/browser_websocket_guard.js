// What the module's WebSocket to a relay lets in, looked at in JavaScript before any of it is
// copied into the module's memory: a message larger than any a relay sends (a hostile relay's, or
// one of anybody on the path of an http:// link) ends the connection instead of the module. The
// close's reason is measured whole, a NUL in it too, and the relay, whose pings a page cannot see,
// is asked over HTTP whether it is there while the module waits for its word.
mergeInto(LibraryManager.library, {
  zrv_relay_guard__deps: ['$WS'],
  zrv_relay_guard: function (socketId, mostMessage) {
    var socket = WS.sockets[socketId];
    if (!socket) return;
    socket.zrvRefused = 0;
    socket.zrvReasonBytes = 0;
    socket.zrvAnswers = 0;
    // The module's handler, which copies every message into its memory, is called only through
    // this one, which the browser calls instead.
    var inner = null;
    Object.defineProperty(socket, 'onmessage', {
      configurable: true,
      get: function () { return inner; },
      set: function (handler) { inner = handler; },
    });
    socket.addEventListener('message', function (e) {
      if (socket.zrvRefused) return;
      var size = typeof e.data === 'string'
        ? (e.data.length > mostMessage ? e.data.length : lengthBytesUTF8(e.data))
        : e.data.byteLength;
      if (size > mostMessage) {
        socket.zrvRefused = Math.min(size, 0x7fffffff);
        socket.close();
        return;
      }
      if (inner) inner(e);
    });
    // Before the module's own close handler, which is set after this.
    socket.addEventListener('close', function (e) {
      socket.zrvReasonBytes = lengthBytesUTF8(e.reason || '');
    });
  },
  // The size of the message that ended the connection, 0 while none did.
  zrv_relay_refused__deps: ['$WS'],
  zrv_relay_refused: function (socketId) {
    var socket = WS.sockets[socketId];
    return socket ? socket.zrvRefused : 0;
  },
  // The bytes of the last close's reason as UTF-8, NULs and all.
  zrv_relay_reason_bytes__deps: ['$WS'],
  zrv_relay_reason_bytes: function (socketId) {
    var socket = WS.sockets[socketId];
    return socket ? socket.zrvReasonBytes : 0;
  },
  // One request at a time to the relay's own address; any answer at all says it is there.
  zrv_relay_probe__deps: ['$WS'],
  zrv_relay_probe: function (socketId, url, timeoutMs) {
    var socket = WS.sockets[socketId];
    if (!socket || socket.zrvProbing) return;
    socket.zrvProbing = true;
    var stop = new AbortController();
    var timer = setTimeout(function () { stop.abort(); }, timeoutMs);
    fetch(UTF8ToString(url), { method: 'HEAD', mode: 'no-cors', cache: 'no-store', signal: stop.signal })
      .then(function () { ++socket.zrvAnswers; }, function () {})
      .then(function () { clearTimeout(timer); socket.zrvProbing = false; });
  },
  // How many of the requests were answered.
  zrv_relay_answers__deps: ['$WS'],
  zrv_relay_answers: function (socketId) {
    var socket = WS.sockets[socketId];
    return socket ? socket.zrvAnswers : 0;
  },
});
