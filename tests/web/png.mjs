// Frames read back from the page (RGBA, bottom row first) as PNG files to look at.
import fs from "node:fs";
import zlib from "node:zlib";

const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// Writes `rgba` (width x height, bottom row first, as GL reads it) to `file`
// as an RGB PNG, top row first; through a temporary name, renamed when whole.
export function writePng(file, rgba, width, height) {
  const rows = Buffer.alloc(height * (1 + 3 * width));
  for (let y = 0; y < height; y++) {
    const from = (height - 1 - y) * width * 4;
    const to = y * (1 + 3 * width);
    rows[to] = 0;  // no filter
    for (let x = 0; x < width; x++) {
      rows[to + 1 + 3 * x] = rgba[from + 4 * x];
      rows[to + 2 + 3 * x] = rgba[from + 4 * x + 1];
      rows[to + 3 + 3 * x] = rgba[from + 4 * x + 2];
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const png = Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(rows)),
                             chunk("IEND", Buffer.alloc(0))]);
  const partial = `${file}.partial`;
  fs.writeFileSync(partial, png);
  fs.renameSync(partial, file);
}
