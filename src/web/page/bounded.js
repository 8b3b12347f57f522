// A stream read whole, but never past a bound: outside input (a fetched script, a dropped file,
// a link's replay as it inflates) is refused once it grows past what it may hold, before the
// rest of it is ever read.
export async function readBounded(stream, most, tooLarge) {
  const reader = stream.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > most) {
      reader.cancel().catch(() => {});
      throw tooLarge();
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}
