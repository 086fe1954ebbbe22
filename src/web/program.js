// The Program panel: a source for the machine's assembler, kept in this browser by name as it is
// typed; Run assembles it, loads the tape it makes and runs it; the errors under the text lead to
// their lines. Fetched, with the assembler (its own module), when the panel is first shown or a
// link opens a source. Links open a source: ?source=URL (fetched as a tape is) and #asm=… (the
// source in the address itself, deflate-raw and base64url).
import { fetch_bytes, PlayerError } from './player.js';
import { t } from './i18n.js';
import { keep, kept, kept_names, remember_name, source_name } from './sources.js';

export const LINK_NAME = 'link.a80';
// A source is text: far less than this; a link or a file that unpacks to more is no source.
const MAX_SOURCE = 1 << 20;

function to_base64url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// What #asm= holds for a source.
export async function encode_source(text) {
  const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return to_base64url(new Uint8Array(await new Response(stream).arrayBuffer()));
}

// Bytes as UTF-8 text, at most MAX_SOURCE of them.
function source_text(bytes, what) {
  if (bytes.length > MAX_SOURCE) throw new PlayerError('This is no program source.', what);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new PlayerError('This is no program source.', what);
  }
}

// The source in a #asm= value; read no further than MAX_SOURCE, so that a small address cannot
// unpack to a huge text.
export async function decode_source(code) {
  const what = 'asm=';
  let packed;
  try {
    const b64 = code.replace(/-/g, '+').replace(/_/g, '/');
    packed = Uint8Array.from(atob(b64 + '='.repeat((4 - (b64.length % 4)) % 4)), (c) => c.charCodeAt(0));
  } catch {
    throw new PlayerError('The program in the address could not be read.', what);
  }
  const chunks = [];
  let size = 0;
  try {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_SOURCE) {
        reader.cancel();
        throw new PlayerError('This is no program source.', what);
      }
      chunks.push(value);
    }
  } catch (e) {
    if (e instanceof PlayerError) throw e;
    throw new PlayerError('The program in the address could not be read.', what);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.length;
  }
  return source_text(bytes, what);
}

// A name for a source a link brings: its own, unless this browser keeps another text under it
// (the user's work on it), then NAME-2, NAME-3, ...
function link_name(name, text) {
  const dot = name.lastIndexOf('.');
  const [base, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let n = 1; n < 1000; ++n) {
    const candidate = n === 1 ? name : `${base}-${n}${ext}`;
    const there = kept(candidate);
    if (there === null || there === text) return candidate;
  }
  return `${base}-${Date.now()}${ext}`;
}

// $: the page's getElementById; loaded(): what the page does after any load.
export function setup_program({ player, $, loaded }) {
  const box = $('program-box');
  const area = $('program-text');
  const lines = $('program-lines');
  const name_field = $('program-name');
  const status = $('program-status');
  const errors = $('program-errors');

  function show(on) {
    // The assembler is fetched while the text is written, so that Run need not wait for it; a
    // failed fetch is told at Run.
    if (on) import('./assembler.js').then((m) => m.load_assembler()).catch(() => {});
    box.hidden = !on;
    $('program-button').setAttribute('aria-pressed', String(on));
    player.fit();
  }
  function say(text) {
    status.textContent = text;
  }
  let numbered = 0;
  function number_lines() {
    const count = area.value.split('\n').length;
    if (numbered !== count) lines.textContent = Array.from({ length: count }, (_, i) => i + 1).join('\n');
    numbered = count;
    lines.scrollTop = area.scrollTop;
  }
  function set_text(text) {
    area.value = text;
    errors.replaceChildren();
    say('');
    number_lines();
  }
  function list_names() {
    $('program-kept').replaceChildren(...kept_names().map((n) => Object.assign(document.createElement('option'), { value: n })));
  }
  const name = () => source_name(name_field);
  // Kept as it is typed, and before every assembly: a failed one loses nothing.
  function keep_text() {
    if (keep(name(), area.value)) return true;
    say(t('The program could not be kept in this browser.'));
    return false;
  }
  function use_name(n, text = null) {
    name_field.value = n;
    remember_name(n);
    const there = kept(n);
    if (text !== null) {
      set_text(text);
      keep_text();
    } else if (there !== null) set_text(there);
    else keep_text();
    list_names();
  }

  function go_to(line, column = 1) {
    const all = area.value.split('\n');
    let at = 0;
    for (let i = 0; i < line - 1 && i < all.length; ++i) at += all[i].length + 1;
    const length = all[line - 1]?.length ?? 0;
    area.focus();
    area.setSelectionRange(at + Math.min(column - 1, length), at + length);
    const height = parseFloat(getComputedStyle(area).lineHeight) || 16;
    area.scrollTop = Math.max(0, (line - 1) * height - area.clientHeight / 3);
    number_lines();
  }
  function show_errors(list) {
    errors.replaceChildren(
      ...list.map((e) => {
        const row = document.createElement('span');
        row.className = 'program-error';
        row.textContent = `${e.message}\n`;
        if (e.file === name() && e.line > 0) {
          row.tabIndex = 0;
          row.setAttribute('role', 'link');
          row.dataset.line = String(e.line);
          row.addEventListener('click', () => go_to(e.line, e.column));
          row.addEventListener('keydown', (k) => {
            if (k.key === 'Enter') go_to(e.line, e.column);
          });
        }
        return row;
      }),
    );
  }

  // Assembles the text and loads its tape: at once (Run), or once the program in the ROM has
  // started (a link). Resolves to whether it assembled.
  async function run({ now = true } = {}) {
    keep_text();
    const n = name();
    const result = await player.assemble(area.value, n);
    show_errors(result.errors);
    if (!result.tape) {
      say(t('Errors: {n}; nothing was loaded.').replace('{n}', String(result.errors.length)));
      return false;
    }
    say(t('Assembled; running.'));
    await player.load(result.tape, { name: n, now });
    return true;
  }

  // A source from a link: shown under a name of its own, kept, and run once the firmware has
  // started.
  async function open_link(text, n) {
    use_name(link_name(n, text), text);
    show(true);
    return run({ now: false });
  }

  area.addEventListener('input', () => {
    keep_text();
    number_lines();
  });
  area.addEventListener('scroll', () => {
    lines.scrollTop = area.scrollTop;
  });
  area.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      $('program-run').click();
    }
  });
  name_field.addEventListener('change', () => use_name(name()));

  // The page showed the name last used and its text (sources.js); what was typed while this
  // module came is kept now.
  if (area.value !== (kept(name()) ?? '')) keep_text();
  number_lines();
  list_names();

  return {
    show,
    run,
    // Run and Link, whose buttons the page holds until this module is there.
    run_button: async () => {
      if (await run()) loaded();
    },
    link_button: async () => {
      const address = new URL(location.href);
      address.search = '';
      address.hash = `asm=${await encode_source(area.value)}`;
      const field = $('program-address');
      field.value = address.href;
      field.hidden = false;
      field.focus();
      field.select();
    },
    open_link,
    // ?source=URL: fetched as a tape is, named by its file.
    open_source: async (url) => {
      const file = await fetch_bytes(url, 'source');
      return open_link(source_text(file.bytes, file.name), file.name);
    },
    open_asm: async (code) => open_link(await decode_source(code), LINK_NAME),
    text: () => area.value,
    name,
  };
}
