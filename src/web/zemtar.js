// The page: the machine's module, its screen on a canvas, the keyboard by place, files.
import createZemtarCore from './zemtar-core.js';
import { apply_language, chosen_language, error_text, language, t } from './i18n.js';

const ROM_KEY = 'zemtar.rom';
const SIZE = 256;

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const context = canvas.getContext('2d', { alpha: false });
// ?manual stops the clock: the browser tests step frames themselves.
const manual = new URLSearchParams(location.search).has('manual');

const core = await createZemtarCore();
const heap = () => core.HEAPU8;

// ---- Bytes across the module's memory ----
function c_string(pointer) {
  const bytes = heap();
  let end = pointer;
  while (bytes[end] !== 0) ++end;
  return new TextDecoder().decode(bytes.subarray(pointer, end));
}
function with_bytes(bytes, body) {
  const pointer = core._malloc(Math.max(1, bytes.length));
  heap().set(bytes, pointer);
  try {
    return body(pointer);
  } finally {
    core._free(pointer);
  }
}
function with_name(name, body) {
  return with_bytes(new TextEncoder().encode(name + '\0'), body);
}
function output(size) {
  return heap().slice(core._zemtar_output(), core._zemtar_output() + size);
}

// ---- Errors: the desktop's box, on the page ----
function show_message(text) {
  $('error-text').textContent = text;
  $('error').hidden = false;
  $('error-ok').focus();
}
function show_error() {
  show_message(error_text(c_string(core._zemtar_error()), core._zemtar_error_code()));
}
$('error-ok').addEventListener('click', () => {
  $('error').hidden = true;
  canvas.focus();
});

// ---- The picture ----
let canvas_updates = 0;
function present() {
  if (!core._zemtar_take_changed()) return;
  const pixels = new Uint8ClampedArray(heap().buffer, core._zemtar_picture(), SIZE * SIZE * 4);
  context.putImageData(new ImageData(pixels, SIZE, SIZE), 0, 0);
  ++canvas_updates;
}

let frames_run = 0;
function after_frames(n) {
  frames_run += n;
  // The file given with the page loads once the firmware has started; the core says when.
  const started_load = core._zemtar_take_start_load();
  if (started_load === 2) show_error();
  else if (started_load === 1) canvas.focus();
  present();
  sync_typing();
}
// A file given with the page (its address, a player's script): kept by the core and loaded
// once the program in the ROM has finished starting, as the desktop's command line does.
function load_at_start(bytes, name) {
  with_bytes(bytes, (p) => with_name(name, (n) => core._zemtar_load_at_start(p, bytes.length, n)));
}
function run_frames(n) {
  if (n > 0) core._zemtar_run_frames(n);
  after_frames(n);
}

// Integer zoom that fits the window, in device pixels so that a high-density screen stays crisp;
// TV (4:3) scales the rows by it and the columns to 4:3.
// The room is the visual viewport at its scale: on a phone a canvas wider than the screen widens
// the layout viewport (innerWidth), which would keep the canvas that wide after a shrink.
function fit() {
  const tv = $('aspect').value === 'tv';
  const ratio = window.devicePixelRatio || 1;
  const stage = $('stage').getBoundingClientRect();
  const view = window.visualViewport;
  const screen_w = view ? view.width * view.scale : document.documentElement.clientWidth;
  const screen_h = view ? view.height * view.scale : window.innerHeight;
  const room_w = Math.max(SIZE, screen_w - 32) * ratio;
  const room_h = Math.max(SIZE, screen_h - stage.top - 48) * ratio;
  const width_per_zoom = tv ? (SIZE * 4) / 3 : SIZE;
  const zoom = Math.max(1, Math.floor(Math.min(room_h / SIZE, room_w / width_per_zoom)));
  canvas.style.height = `${(SIZE * zoom) / ratio}px`;
  canvas.style.width = `${Math.round(width_per_zoom * zoom) / ratio}px`;
}
window.addEventListener('resize', fit);
// An on-screen keyboard may shrink only the visual viewport.
window.visualViewport?.addEventListener('resize', fit);
// The browser's language unless the user chose one here; the choice is kept only when made.
$('language').value = chosen_language();
apply_language(chosen_language());
$('language').addEventListener('change', () => apply_language($('language').value, { remember: true }));

$('aspect').addEventListener('change', () => {
  fit();
  canvas.focus();
});

// ---- Keys, by physical key ----
// The table is the core's own, the one the desktop's key layer reads.
const key_rows = new Map();
for (let i = 0; i < core._zemtar_key_count(); ++i) key_rows.set(c_string(core._zemtar_key_code(i)), i);

function virtual_key(row, event) {
  // The keypad follows Num Lock: a character typed means the digit (or dot) key.
  return core._zemtar_key_vk(row, event.key.length === 1 ? 1 : 0);
}
// With Ctrl, Alt or Meta held the browser keeps its shortcuts (Ctrl+W, Ctrl+T, Ctrl+L, Alt+Left,
// Alt+F4...); F11 (full screen) and F12 (developer tools) stay the browser's too. The machine
// still sees every key.
function leaves_default(event) {
  return event.ctrlKey || event.altKey || event.metaKey || event.code === 'F11' || event.code === 'F12';
}
function on_key(event, down) {
  const row = key_rows.get(event.code);
  if (row === undefined) return;  // a key the table does not know stays the browser's
  if (!leaves_default(event)) event.preventDefault();
  const vk = virtual_key(row, event);
  if (down) core._zemtar_key_down(vk, row + 1);
  else core._zemtar_key_up(vk, row + 1);
}
canvas.addEventListener('keydown', (e) => on_key(e, true));
canvas.addEventListener('keyup', (e) => on_key(e, false));
// The key-ups of keys still held will go elsewhere.
canvas.addEventListener('blur', () => core._zemtar_release_all_keys());
document.addEventListener('visibilitychange', () => {
  if (document.hidden) core._zemtar_release_all_keys();
});
canvas.addEventListener('mousedown', () => canvas.focus());

// ---- Files ----
// Loads run one after another; the tests wait for them through zemtar.settled().
let pending = Promise.resolve();
function queue(job) {
  // Anything thrown here is a fault of the page: the console says so.
  pending = pending.then(job).catch((e) => console.error(e));
  return pending;
}

function load_bytes(bytes, name) {
  if (with_bytes(bytes, (p) => with_name(name, (n) => core._zemtar_load(p, bytes.length, n)))) show_error();
  else canvas.focus();
  present();
}
// A file that went away after it was chosen cannot be read.
async function read_file(file) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    show_message(`${t('The file could not be read.')}\n${file.name}`);
    return null;
  }
}
function load_file(file) {
  return queue(async () => {
    // A file too large is refused before it is read, as on the desktop.
    if (with_name(file.name, (n) => core._zemtar_check_size(file.size, n))) {
      show_error();
      return;
    }
    const bytes = await read_file(file);
    if (bytes) load_bytes(bytes, file.name);
  });
}

$('open').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) load_file(file);
});
for (const id of ['demo', 'hello']) {
  $(id).addEventListener('click', (e) => {
    const name = e.currentTarget.dataset.tape;
    queue(async () => {
      let response = null;
      try {
        response = await fetch(name);
      } catch {
        response = null;
      }
      if (!response || !response.ok) {
        show_message(`${t('The tape could not be fetched.')}\n${name}`);
        return;
      }
      load_bytes(new Uint8Array(await response.arrayBuffer()), name);
    });
  });
}

// Drops anywhere on the page; only the first file of a drop is loaded, and the title shows it.
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  e.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', (e) => {
  e.preventDefault();
  const file = e.dataTransfer.files[0];
  if (!file) return;
  document.title = file.name;
  load_file(file);
});

// ---- The machine's controls ----
function sync_pause() {
  $('pause').setAttribute('aria-pressed', core._zemtar_paused() ? 'true' : 'false');
}
$('reset').addEventListener('click', () => {
  if (core._zemtar_reset()) show_error();
  else canvas.focus();
  sync_pause();
});
$('pause').addEventListener('click', () => {
  core._zemtar_toggle_pause();
  sync_pause();
  canvas.focus();
});

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
const snapshot_bytes = () => output(core._zemtar_snapshot());
const screenshot_bytes = () => output(core._zemtar_screenshot());
$('save').addEventListener('click', () => {
  download(snapshot_bytes(), 'zemtar.sav', 'application/octet-stream');
  canvas.focus();
});
$('shot').addEventListener('click', () => {
  download(screenshot_bytes(), 'zemtar.png', 'image/png');
  canvas.focus();
});

// ---- Typing text, speed ----
function sync_typing() {
  $('stop-typing').hidden = !core._zemtar_typing();
}
function type_text(text) {
  with_name(text, (t) => core._zemtar_type(t));
  sync_typing();
  canvas.focus();
}
$('paste').addEventListener('click', () => {
  $('paste-box').hidden = false;
  $('paste-text').focus();
});
$('paste-type').addEventListener('click', () => {
  $('paste-box').hidden = true;
  type_text($('paste-text').value);
});
$('paste-cancel').addEventListener('click', () => {
  $('paste-box').hidden = true;
  canvas.focus();
});
$('stop-typing').addEventListener('click', () => {
  core._zemtar_stop_typing();
  sync_typing();
  canvas.focus();
});
// Ctrl+V on the screen types the clipboard's text, as Edit › Paste text does on the desktop.
canvas.addEventListener('paste', (e) => {
  e.preventDefault();
  type_text(e.clipboardData.getData('text/plain'));
});
$('speed').addEventListener('change', () => {
  core._zemtar_set_speed(Number($('speed').value));
  canvas.focus();
});

// ---- The ROM image: the built-in firmware, or the user's own, kept only when asked ----
function to_base64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
function from_base64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}
let user_rom = null;  // { name, bytes }
function use_rom(rom) {
  user_rom = rom;
  $('rom-name').textContent = rom ? rom.name : '';
  const failed = rom
    ? with_bytes(rom.bytes, (p) => with_name(rom.name, (n) => core._zemtar_set_rom(p, rom.bytes.length, n)))
    : core._zemtar_set_rom(0, 0, 0);
  if (failed) show_error();
  sync_pause();
  present();
  return !failed;
}
function store_rom() {
  try {
    if ($('keep-rom').checked && user_rom)
      localStorage.setItem(ROM_KEY, JSON.stringify({ name: user_rom.name, data: to_base64(user_rom.bytes) }));
    else localStorage.removeItem(ROM_KEY);
  } catch (e) {
    // Not kept, and the box says so; an image kept before is not left behind in its place.
    $('keep-rom').checked = false;
    try {
      localStorage.removeItem(ROM_KEY);
    } catch {
      // nothing kept
    }
    show_message(
      t(e && e.name === 'QuotaExceededError' ? 'The ROM image is too large to keep in this browser.' : 'Cannot keep the ROM image.'),
    );
  }
}
$('rom').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (!file) return;
  queue(async () => {
    const bytes = await read_file(file);
    if (!bytes) return;
    use_rom({ name: file.name, bytes });
    store_rom();
    canvas.focus();
  });
});
$('builtin').addEventListener('click', () => {
  use_rom(null);
  store_rom();
  canvas.focus();
});
$('keep-rom').addEventListener('change', store_rom);

// ---- Start ----
if (core._zemtar_start()) show_error();
// A kept image that cannot be decoded is said once and forgotten; the built-in firmware runs.
function kept_rom() {
  let stored = null;
  try {
    stored = localStorage.getItem(ROM_KEY);
  } catch {
    return null;
  }
  if (stored === null) return null;
  try {
    const kept = JSON.parse(stored);
    if (kept && typeof kept.name === 'string' && typeof kept.data === 'string')
      return { name: kept.name, bytes: from_base64(kept.data) };
  } catch {
    // told below
  }
  try {
    localStorage.removeItem(ROM_KEY);
  } catch {
    // nothing kept to forget
  }
  show_message(t('The ROM image kept in this browser could not be read, so it is forgotten.'));
  return null;
}
const kept = kept_rom();
if (kept) {
  $('keep-rom').checked = true;
  use_rom(kept);
}
fit();
canvas.focus();

// The clock: requestAnimationFrame at whatever rate the display runs; the core's pacer turns
// the time since the last one into frames at the chosen speed. The canvas is renewed only when
// a draw changed the picture.
let last = null;
let refresh = 1000 / 60;
function frame(now) {
  if (last !== null) {
    // A display refresh, as well as the clock can tell; a long gap is no refresh.
    if (now - last < 100) refresh = 0.9 * refresh + 0.1 * (now - last);
    after_frames(core._zemtar_advance(now - last, refresh));
  }
  last = now;
  requestAnimationFrame(frame);
}
if (!manual) requestAnimationFrame(frame);

// For the tests, and for anyone curious in the console.
window.zemtar = {
  manual,
  run_frames,
  settled: () => pending,
  canvas_updates: () => canvas_updates,
  frames_run: () => frames_run,
  vk_for_code: (code, typing = true) =>
    key_rows.has(code) ? core._zemtar_key_vk(key_rows.get(code), typing ? 1 : 0) : null,
  snapshot_bytes: () => Array.from(snapshot_bytes()),
  screenshot_bytes: () => Array.from(screenshot_bytes()),
  paused: () => core._zemtar_paused() !== 0,
  typing: () => core._zemtar_typing() !== 0,
  load_at_start: (bytes, name) => load_at_start(Uint8Array.from(bytes), name),
  language,
};
document.documentElement.dataset.ready = 'true';
