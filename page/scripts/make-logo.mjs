// Draws the Tavlo wordmark (420x104 RGBA PNG) from a few strokes, so the image is
// reproducible without an image library: `npm run logo`.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const WIDTH = 420;
const HEIGHT = 104;
const INK = [21, 27, 30];
const ACCENT = [14, 107, 92];
const STROKE = 6.5;

// Shapes in pixel coordinates: segments, arcs (rings) and filled rounded squares.
const seg = (x1, y1, x2, y2, colour = INK) => ({ kind: 'seg', x1, y1, x2, y2, colour });
const ring = (cx, cy, r, colour = INK) => ({ kind: 'ring', cx, cy, r, colour });
const block = (x, y, size, radius, colour) => ({ kind: 'block', x, y, size, radius, colour });

const baseline = 80;
const xHeight = 42;
const mid = baseline - xHeight / 2;
const shapes = [
  // the mark: a rounded square with a rising bar chart cut into it
  block(8, 14, 76, 18, ACCENT),
  // wordmark "tavlo"
  seg(120, 22, 120, baseline - 8), seg(106, baseline - xHeight, 136, baseline - xHeight),
  seg(120, baseline - 8, 128, baseline), seg(128, baseline, 138, baseline),
  ring(170, mid, xHeight / 2), seg(191, baseline - xHeight, 191, baseline),
  seg(208, baseline - xHeight, 228, baseline), seg(228, baseline, 248, baseline - xHeight),
  seg(266, 18, 266, baseline),
  ring(306, mid, xHeight / 2),
];
// x and top of the bars rising to y 74. They are cut out of the square (transparent), not painted white:
// the dark theme draws the wordmark as a flat light silhouette, and only cut-outs survive that.
const bars = [[24, 56], [41, 44], [58, 32]];

function distanceToSegment(px, py, s) {
  const dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const t = Math.max(0, Math.min(1, ((px - s.x1) * dx + (py - s.y1) * dy) / (dx * dx + dy * dy || 1)));
  return Math.hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

function insideBlock(px, py, b) {
  const cx = Math.max(b.x + b.radius, Math.min(px, b.x + b.size - b.radius));
  const cy = Math.max(b.y + b.radius, Math.min(py, b.y + b.size - b.radius));
  return Math.hypot(px - cx, py - cy) <= b.radius;
}

function sample(px, py) {
  for (const [x, top] of bars) {
    if (px >= x && px <= x + 10 && py >= top && py <= 74) return null;
  }
  for (const s of shapes) {
    let hit = false;
    if (s.kind === 'seg') hit = distanceToSegment(px, py, s) <= STROKE / 2;
    else if (s.kind === 'ring') hit = Math.abs(Math.hypot(px - s.cx, py - s.cy) - s.r) <= STROKE / 2;
    else hit = insideBlock(px, py, s);
    if (hit) return [...s.colour, 255];
  }
  return null;
}

// 4x4 supersampling for smooth edges; colours are averaged over covered samples only.
const raw = Buffer.alloc((WIDTH * 4 + 1) * HEIGHT);
for (let y = 0; y < HEIGHT; y++) {
  raw[y * (WIDTH * 4 + 1)] = 0;
  for (let x = 0; x < WIDTH; x++) {
    let r = 0, g = 0, b = 0, covered = 0;
    for (let sy = 0; sy < 4; sy++) for (let sx = 0; sx < 4; sx++) {
      const c = sample(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      if (c) { r += c[0]; g += c[1]; b += c[2]; covered++; }
    }
    const o = y * (WIDTH * 4 + 1) + 1 + x * 4;
    if (covered) { raw[o] = r / covered; raw[o + 1] = g / covered; raw[o + 2] = b / covered; }
    raw[o + 3] = Math.round((covered / 16) * 255);
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (buf) => {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
const header = Buffer.alloc(13);
header.writeUInt32BE(WIDTH, 0);
header.writeUInt32BE(HEIGHT, 4);
header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', header),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
const target = new URL('../src/assets/tavlo-logo.png', import.meta.url);
writeFileSync(target, png);
console.log(`wrote ${target.pathname} (${png.length} bytes)`);
