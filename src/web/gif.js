// Capture GIF for the player: the core's frames (the desktop's, each the whole picture) written
// by gifenc. Fetched with gifenc at the first capture, so that a page that never captures does
// not download either.
import { GIFEncoder } from './gifenc.js';

export function gif_writer(core) {
  const encoder = GIFEncoder();
  let frames = 0;
  // Every finished frame the core holds.
  function take() {
    while (core._zemtar_gif_take()) {
      const heap = core.HEAPU8;
      const width = core._zemtar_gif_width();
      const height = core._zemtar_gif_height();
      const at = core._zemtar_gif_frame_indices();
      const n = core._zemtar_gif_frame_color_count();
      const colors = new Uint32Array(heap.buffer, core._zemtar_gif_frame_colors(), n);
      const palette = Array.from(colors, (c) => [c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff]);
      // The first frame's table is the file's; a later one is written only when it has its own.
      encoder.writeFrame(heap.slice(at, at + width * height), width, height, {
        palette: frames === 0 || core._zemtar_gif_frame_local() ? palette : null,
        delay: core._zemtar_gif_frame_delay() * 10,
        repeat: 0,
        colorDepth: Math.max(2, Math.log2(n)),
      });
      ++frames;
    }
  }
  return {
    take,
    // The rest of the frames (the capture stopped), then the file's bytes.
    finish() {
      take();
      encoder.finish();
      return encoder.bytes();
    },
  };
}
