// Reads the PNG files the native programs write with --screen-out: 8-bit, non-interlaced,
// indexed (mode 13h, with its palette) or RGB (the text screen). Anything else is refused.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const indexed = 3, rgb = 2;

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes each row's filter in place; `bpp` bytes a pixel. Returns the rows without their
// filter bytes.
function unfilter(raw, width, height, bpp) {
  const stride = width * bpp;
  if (raw.length !== height * (stride + 1)) throw new Error(`image data of ${raw.length} bytes, not ${height * (stride + 1)}`);
  const out = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const at = y * stride;
    for (let i = 0; i < stride; ++i) {
      const left = i >= bpp ? out[at + i - bpp] : 0;
      const up = y > 0 ? out[at - stride + i] : 0;
      const upLeft = y > 0 && i >= bpp ? out[at - stride + i - bpp] : 0;
      let value;
      switch (filter) {
        case 0: value = row[i]; break;
        case 1: value = row[i] + left; break;
        case 2: value = row[i] + up; break;
        case 3: value = row[i] + ((left + up) >> 1); break;
        case 4: value = row[i] + paeth(left, up, upLeft); break;
        default: throw new Error(`row ${y} has filter ${filter}`);
      }
      out[at + i] = value & 0xff;
    }
  }
  return out;
}

// { width, height, rgba } with every alpha 255, as a canvas holds an opaque picture.
export function decodePng(bytes) {
  if (bytes.length < 8 || !signature.equals(bytes.subarray(0, 8))) throw new Error('not a PNG file');
  let header = null, palette = null;
  const data = [];
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    at += 12 + length;
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
  }
  if (!header) throw new Error('no IHDR chunk');
  const { width, height, depth, colour, interlace } = header;
  if (depth !== 8 || interlace !== 0 || (colour !== indexed && colour !== rgb)) {
    throw new Error(`unsupported PNG: depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  }
  if (colour === indexed && !palette) throw new Error('indexed PNG without a palette');
  const pixels = unfilter(inflateSync(Buffer.concat(data)), width, height, colour === indexed ? 1 : 3);
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    if (colour === indexed) {
      const entry = pixels[i] * 3;
      if (entry + 2 >= palette.length) throw new Error(`pixel ${i} uses colour ${pixels[i]}, beyond the palette`);
      rgba.set(palette.subarray(entry, entry + 3), i * 4);
    } else {
      rgba.set(pixels.subarray(i * 3, i * 3 + 3), i * 4);
    }
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, rgba };
}

export function readPng(file) {
  return decodePng(readFileSync(file));
}
