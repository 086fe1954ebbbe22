// The machine's assembler for the page: its own module (zemtar-asm.js and .wasm), fetched at the
// first use, so that a page that never assembles does not download it.
import { PlayerError } from './player.js';

let module = null;

// The module, fetched and started once; a fetch that failed is tried again at the next use.
export function load_assembler() {
  module ??= import('./zemtar-asm.js')
    .then((m) => m.default())
    .catch(() => {
      module = null;
      throw new PlayerError('The Program panel could not be fetched.', 'zemtar-asm.wasm');
    });
  return module;
}

// The tape a source makes (load it as any tape), or every error with its line and column.
export async function assemble(text, name = 'program.a80') {
  const asm = await load_assembler();
  const encoder = new TextEncoder();
  const c_string = (pointer) => {
    const end = asm.HEAPU8.indexOf(0, pointer);
    return new TextDecoder().decode(asm.HEAPU8.subarray(pointer, end));
  };
  const strings = [text, name].map((s) => {
    const bytes = encoder.encode(`${s}\0`);
    const pointer = asm._malloc(bytes.length);
    asm.HEAPU8.set(bytes, pointer);
    return pointer;
  });
  let size;
  try {
    size = asm._zemtar_assemble(...strings);
  } finally {
    for (const pointer of strings) asm._free(pointer);
  }
  if (size >= 0) return { tape: asm.HEAPU8.slice(asm._zemtar_asm_output(), asm._zemtar_asm_output() + size), errors: [] };
  const errors = c_string(asm._zemtar_asm_errors()).split('\n').filter(Boolean).map((message) => {
    const m = /^(.*):(\d+):(\d+): error: (.*)$/.exec(message);
    return m ? { message, file: m[1], line: Number(m[2]), column: Number(m[3]), text: m[4] } : { message, file: '', line: 0, column: 0, text: message };
  });
  return { tape: null, errors };
}
