// Long recordings of the smallest inputs, which take the longest to check for their size: the
// start state of a short recording, then frame ticks of 65535 key releases each (as many
// inputs as a tick may hold), then the end mark and the count. For the tests of opening one
// over many frames and for scripts/measure_opening.sh, which writes them up to 1 GB; with
// burst, the hostile kind: 5-byte draws all in one tick, which a reader must refuse.
// Usage: node tests/web/long_recording.mjs SHORT.lvr OUT.lvr MEGABYTES [damaged|burst]
import fs from 'node:fs';
import { pathToFileURL } from 'node:url';

const kInputsPerTick = 65535;

function varint(v, out) {
  for (; v >= 0x80; v = Math.floor(v / 128)) out.push((v % 128) | 0x80);
  out.push(v);
}

// The recording's head: everything before its first input.
function head_of(short) {
  const b = Buffer.from(short);
  let at = 12;
  at += 4 + b.readUInt32LE(at);
  at += 8 + b.readUInt32LE(at + 4);
  return b.subarray(0, at);
}

// Writes about `megabytes` MB to out; damaged: the count one off, found only at the very end.
export function write_long_recording(short, out, megabytes, { damaged = false, burst = false } = {}) {
  const tick = [];
  if (burst) {
    // Draws (kind 16), as many as make the size, with no tick between them.
    for (let i = 0; i <= kInputsPerTick; ++i) tick.push(16, 0, 0, 0, 0);
  } else {
    // A frame tick: kind 1, a frame later, a frame's T-states later, drawn.
    tick.push(1, 1);
    varint(56448, tick);
    tick.push(1, 0);
    // Key releases of the space bar (kind 4), nothing held: all the same five bytes.
    for (let i = 0; i < kInputsPerTick; ++i) tick.push(4, 0, 0, 0x20, 0);
  }
  const chunk = Buffer.from(tick);
  const ticks = Math.max(1, Math.round((megabytes * 2 ** 20) / chunk.length));
  const fd = fs.openSync(out, 'w');
  try {
    fs.writeSync(fd, head_of(short));
    for (let t = 0; t < ticks; ++t) fs.writeSync(fd, chunk);
    const end = [0];
    varint(ticks * (kInputsPerTick + 1) + (damaged ? 1 : 0), end);
    fs.writeSync(fd, Buffer.from(end));
  } finally {
    fs.closeSync(fd);
  }
  return out;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [short, out, megabytes, how] = process.argv.slice(2);
  write_long_recording(fs.readFileSync(short), out, Number(megabytes), { damaged: how === 'damaged', burst: how === 'burst' });
}
