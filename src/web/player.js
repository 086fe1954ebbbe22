// The player: one machine (its own instance of the core's module) on one canvas, with the keys
// by place, the clock and loads. The page is built on it; other pages embed it with
//   import { createPlayer } from './player.js';
//   const player = await createPlayer(element, { tape: 'game.lvt', autotype: 'RUN\n' });
import createZemtarCore from './zemtar-core.js';

const SIZE = 256;
const SPEEDS = { 50: 50, 100: 100, 200: 200, 400: 400, max: 0, 0: 0 };

// Only http(s) addresses, the page's own or another that allows it; relative ones against the
// page. Anything else (javascript:, data:, blob:, file:) is no address here.
export function safe_url(text, base = location.href) {
  let url;
  try {
    url = new URL(String(text), base);
  } catch {
    return null;
  }
  return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
}

// The file's name in an address: its last part, unescaped.
export function url_file_name(url) {
  const last = url.pathname.split('/').pop() || url.hostname;
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

// A failure the desktop would show in its message box: the message, then the file's name on a
// line of its own. text and file apart, and code, the core's error code (0 for the player's own
// messages), let a page say it in its language.
export class PlayerError extends Error {
  constructor(text, file = '', code = 0) {
    super(file ? `${text}\n${file}` : text);
    this.text = text;
    this.file = file;
    this.code = code;
  }
}

// What a fetch failure says, by what was asked for.
const FETCH_FAILED = {
  tape: 'The tape could not be fetched.',
  snapshot: 'The snapshot could not be fetched.',
  rom: 'The ROM image could not be fetched.',
  'key map': 'The key map could not be fetched.',
  source: 'The program could not be fetched.',
};

export async function fetch_bytes(text, what = 'tape') {
  const url = safe_url(text);
  if (!url) throw new PlayerError(FETCH_FAILED[what], String(text));
  let response = null;
  try {
    response = await fetch(url, { credentials: 'same-origin' });
  } catch {
    response = null;
  }
  if (!response || !response.ok) throw new PlayerError(FETCH_FAILED[what], String(text));
  return { bytes: new Uint8Array(await response.arrayBuffer()), name: url_file_name(url) };
}

export async function createPlayer(element, options = {}) {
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
  const with_name = (name, body) => with_bytes(new TextEncoder().encode(name + '\0'), body);
  const output = (size) => heap().slice(core._zemtar_output(), core._zemtar_output() + size);
  // Whether a file of this size may be read; head, its first bytes, tells a recording (which may
  // be larger than an image).
  const check_size = (size, name, head = new Uint8Array(0)) => {
    const h = head.subarray(0, 16);
    if (with_bytes(h, (p) => with_name(name, (n) => core._zemtar_check_size(size, n, p, h.length)))) throw core_error();
  };
  const core_error = () => {
    const [text, ...file] = c_string(core._zemtar_error()).split('\n');
    return new PlayerError(text, file.join('\n'), core._zemtar_error_code());
  };

  // ---- The canvas: the one given, or one made inside the element ----
  let canvas = element;
  let made = null;
  if (!(element instanceof HTMLCanvasElement)) {
    made = document.createElement('div');
    made.style.cssText =
      'width:100%;height:100%;display:flex;align-items:center;justify-content:center;overflow:hidden';
    canvas = document.createElement('canvas');
    canvas.style.imageRendering = 'pixelated';
    canvas.setAttribute('aria-label', "The machine's screen: click it to type");
    made.append(canvas);
    element.append(made);
  }
  canvas.width = SIZE;
  canvas.height = SIZE;
  canvas.tabIndex = 0;
  const context = canvas.getContext('2d', { alpha: false });
  const listeners = [];
  const listen = (target, type, fn) => {
    target.addEventListener(type, fn);
    listeners.push(() => target.removeEventListener(type, fn));
  };

  // ---- The picture ----
  let canvas_updates = 0;
  function present() {
    if (!core._zemtar_take_changed()) return;
    // The picture first: drawing it may grow the module's memory, which replaces its buffer.
    const picture = core._zemtar_picture();
    const pixels = new Uint8ClampedArray(heap().buffer, picture, SIZE * SIZE * 4);
    context.putImageData(new ImageData(pixels, SIZE, SIZE), 0, 0);
    ++canvas_updates;
  }

  // Integer zoom that fits the canvas's box, in device pixels so that a high-density screen stays
  // crisp; TV (4:3) scales the rows by it and the columns to 4:3. A fixed zoom is in CSS pixels.
  let tv = options.aspect === 'tv';
  let fixed_zoom = Number.isInteger(options.zoom) && options.zoom > 0 ? options.zoom : null;
  function fit() {
    const width_per_zoom = tv ? (SIZE * 4) / 3 : SIZE;
    if (fixed_zoom) {
      canvas.style.height = `${SIZE * fixed_zoom}px`;
      canvas.style.width = `${Math.round(width_per_zoom * fixed_zoom)}px`;
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.parentElement;
    let room_w = box.clientWidth;
    // Less what else the box holds below the screen (the page's hint).
    const below = options.below && options.below.offsetHeight ? options.below : null;
    let room_h = box.clientHeight - (below ? below.offsetHeight + parseFloat(getComputedStyle(below).marginTop) : 0);
    // The page that is the player's window fits the visual viewport at its scale too: an
    // on-screen keyboard may shrink only that.
    const view = options.fit_view ? window.visualViewport : null;
    if (view) {
      room_w = Math.min(room_w, view.width * view.scale);
      room_h = Math.min(room_h, view.height * view.scale - box.getBoundingClientRect().top);
    }
    room_w *= ratio;
    room_h *= ratio;
    const zoom = Math.max(1, Math.floor(Math.min(room_h / SIZE, room_w / width_per_zoom)));
    canvas.style.height = `${(SIZE * zoom) / ratio}px`;
    canvas.style.width = `${Math.round(width_per_zoom * zoom) / ratio}px`;
  }
  // Every resize and rotation, of the window or of the box alone.
  const observer = new ResizeObserver(() => fit());
  observer.observe(canvas.parentElement);
  listen(window, 'resize', fit);
  if (options.fit_view && window.visualViewport) listen(window.visualViewport, 'resize', fit);

  // ---- Keys, by physical key; the table is the core's own, the one the desktop reads ----
  const key_rows = new Map();
  for (let i = 0; i < core._zemtar_key_count(); ++i) key_rows.set(c_string(core._zemtar_key_code(i)), i);
  // With Ctrl, Alt or Meta held the browser keeps its shortcuts; F11 and F12 stay the browser's
  // too. The machine still sees every key.
  const leaves_default = (e) => e.ctrlKey || e.altKey || e.metaKey || e.code === 'F11' || e.code === 'F12';
  // The shortcuts are the core's table, as in the window: a key one takes never reaches the
  // machine. The keys taken, by code, with the action each started.
  const taken = new Map();
  const action_names = [];
  for (let i = 0; ; ++i) {
    const name = c_string(core._zemtar_action_name(i));
    if (!name) break;
    action_names.push(name);
  }
  const modifiers = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
  const action_callbacks = new Set();
  function act(name, down) {
    if (name === 'rewind') hold_rewind(down);
    else if (name === 'fast') hold_fast(down);
    else if (down) for (const cb of action_callbacks) cb(name);
  }
  function on_key(event, down) {
    const row = key_rows.get(event.code);
    if (row === undefined) return;
    if (down && !taken.has(event.code)) {
      const action = core._zemtar_shortcut(row, modifiers(event));
      if (action >= 0) taken.set(event.code, action_names[action] ?? '');
    }
    if (taken.has(event.code)) {
      event.preventDefault();
      const name = taken.get(event.code);
      if (!down) taken.delete(event.code);
      if (!event.repeat && name) act(name, down);
      return;
    }
    if (!leaves_default(event)) event.preventDefault();
    // A key hands a playback over where it stands (a view-only one ignores it).
    const was_playing = core._zemtar_playing() !== 0;
    // The keypad follows Num Lock: a character typed means the digit (or dot) key.
    const vk = core._zemtar_key_vk(row, event.key.length === 1 ? 1 : 0);
    if (down) core._zemtar_key_down_row(row, vk, row + 1);
    else core._zemtar_key_up_row(vk, row + 1);
    if (was_playing && !core._zemtar_playing()) {
      was_playing_ = false;
      notify('You took over');
    }
  }
  listen(canvas, 'keydown', (e) => on_key(e, true));
  listen(canvas, 'keyup', (e) => on_key(e, false));
  // The key-ups of keys still held will go elsewhere; a hold ends with them.
  function let_go() {
    core._zemtar_release_all_keys();
    for (const name of taken.values()) if (name === 'rewind' || name === 'fast') act(name, false);
    taken.clear();
  }
  listen(canvas, 'blur', let_go);
  listen(document, 'visibilitychange', () => {
    if (document.hidden) let_go();
  });
  listen(canvas, 'mousedown', () => canvas.focus());
  // Ctrl+V on the screen types the clipboard's text.
  listen(canvas, 'paste', (e) => {
    e.preventDefault();
    // Characters left out are the page's to tell: an event on the canvas once it is typed.
    type(e.clipboardData.getData('text/plain'), { now: true }).then((skipped) => {
      if (skipped) canvas.dispatchEvent(new CustomEvent('zemtar-skipped', { detail: skipped }));
    });
  });

  // ---- Capture GIF: the core's frames, written by gif.js (fetched at the first capture;
  // until it is there the frames wait in the core) ----
  let gif = null;  // { writer, ready }
  let stopping = null;
  const take_gif_frames = () => gif && gif.writer && gif.writer.take();
  // Every frame tick from now; scale 1 to 4, aspect 'tv' for the 4:3 columns. Resolves once the
  // encoder is there.
  function capture_gif({ scale = 1, aspect = 'square' } = {}) {
    if (gif) return gif.ready;
    // A stop still writing its frames keeps the core's until it has them.
    if (stopping) return stopping.then(() => capture_gif({ scale, aspect }));
    if (!Number.isInteger(scale) || core._zemtar_gif_start(scale, aspect === 'tv' ? 1 : 0))
      throw new PlayerError('There is no such scale.', String(scale));
    const g = { writer: null };
    g.ready = import('./gif.js').then((m) => {
      g.writer = m.gif_writer(core);
      g.writer.take();
    });
    gif = g;
    return g.ready;
  }
  // Resolves to the GIF's bytes (null when nothing was being captured).
  function stop_capture() {
    if (!gif) return Promise.resolve(null);
    const g = gif;
    gif = null;
    core._zemtar_gif_stop();
    const done = g.ready.then(() => g.writer.finish());
    stopping = done.finally(() => {
      stopping = null;
    });
    return done;
  }

  // ---- Frames ----
  // The file given at start, kept by the core until the program in the ROM has started.
  let start_load = null;  // { name, resolve, reject }
  let program = '';  // the last file loaded, for quick saves
  let loaded_at = null;  // the frame the last load came in at
  let frames_run = 0;
  const frame_callbacks = new Set();
  // Messages over the picture ('Playback ended', 'You took over'), for the page to show.
  const notice_callbacks = new Set();
  const notify = (text) => {
    for (const cb of notice_callbacks) cb(text);
  };
  let was_playing_ = false;
  function after_frames(n) {
    frames_run += n;
    if (was_playing_ && !core._zemtar_playing()) {
      was_playing_ = false;
      notify('Playback ended');
    }
    was_playing_ = core._zemtar_playing() !== 0;
    const opened = opening ? core._zemtar_take_open() : 0;
    if (opened) {
      const { name, resolve, reject } = opening;
      opening = null;
      if (opened === 1) {
        loaded_at = core._zemtar_frames();
        resolve(name);
      } else reject(core_error());
    }
    const outcome = start_load ? core._zemtar_take_start_load() : 0;
    if (outcome) {
      const { name, resolve, reject } = start_load;
      start_load = null;
      if (outcome === 1) {
        program = name;
        loaded_at = core._zemtar_frames();
        resolve(name);
      } else reject(core_error());
    }
    present();
    typing_over();
    take_gif_frames();
    if (n > 0) for (const cb of frame_callbacks) cb({ frames: n, total: frames_run });
  }
  // Exactly n frames; one by one while a file waits to load, so that it loads at the first
  // frame it may, as on the clock, and while a recording opens, a slice of it each.
  function run_frames(n) {
    // While the rewind is held a frame of the clock goes a frame back instead.
    if (rewinding) {
      core._zemtar_rewind(n);
      present();
      return;
    }
    for (let left = n; left > 0; ) {
      const step = start_load || opening ? 1 : left;
      core._zemtar_run_frames(step);
      after_frames(step);
      left -= step;
    }
    if (n <= 0) after_frames(0);
  }

  // The clock: requestAnimationFrame at whatever rate the display runs; the core's pacer turns
  // the time since the last one into frames at the chosen speed.
  const manual = options.clock === false;
  let last = null;
  let refresh = 1000 / 60;
  let animation = null;
  let held = false;
  let paused_at_hold = false;
  // Hold to rewind, hold to run fast: what the keys and the page's buttons do while pressed.
  let rewinding = false;
  let owed = 0;
  let speed_now = 100;
  let fast_before = null;
  const fast_speed = SPEEDS[String(options.fast_speed ?? 'max')] ?? 0;
  function hold_rewind(on) {
    rewinding = Boolean(on);
    owed = 0;
  }
  function hold_fast(on) {
    if (on && fast_before === null) {
      fast_before = speed_now;
      core._zemtar_set_speed(fast_speed);
    } else if (!on && fast_before !== null) {
      core._zemtar_set_speed(fast_before);
      fast_before = null;
    }
  }
  function frame(now) {
    if (held) {
      // The timeline holds the machine: no time is owed for the while.
      last = null;
    } else if (rewinding) {
      // Back through the history at about real time: a frame for every 20 ms gone by.
      if (last !== null) owed += now - last;
      const frames = Math.floor(owed / 20);
      owed -= frames * 20;
      if (frames > 0) {
        core._zemtar_rewind(frames);
        present();
      }
    } else if (last !== null) {
      // A display refresh, as well as the clock can tell; a long gap is no refresh.
      if (now - last < 100) refresh = 0.9 * refresh + 0.1 * (now - last);
      after_frames(core._zemtar_advance(now - last, refresh));
    }
    last = now;
    animation = requestAnimationFrame(frame);
  }

  // ---- Loads ----
  function load_now(bytes, name) {
    // What the user loads stays: the core drops a file given at start and not loaded yet.
    if (start_load) {
      start_load.resolve(null);
      start_load = null;
    }
    // And a long recording still opening (its load resolves to null).
    if (opening) {
      opening.resolve(null);
      opening = null;
    }
    if (with_bytes(bytes, (p) => with_name(name, (n) => core._zemtar_load(p, bytes.length, n)))) throw core_error();
    program = name;
    loaded_at = core._zemtar_frames();
    was_playing_ = core._zemtar_playing() !== 0;
    present();
    if (!core._zemtar_opening()) return Promise.resolve(name);
    return new Promise((resolve, reject) => {
      opening = { name, resolve, reject };
    });
  }
  // A long recording the core reads and checks in the frames to come, the machine running
  // meanwhile: its load resolves once it plays.
  let opening = null;  // { name, resolve, reject }
  function program_loaded_slot() {
    loaded_at = core._zemtar_frames();
    present();
  }
  function load_at_start(bytes, name) {
    return new Promise((resolve, reject) => {
      with_bytes(bytes, (p) => with_name(name, (n) => core._zemtar_load_at_start(p, bytes.length, n)));
      start_load = { name, resolve, reject };
    });
  }
  // Loads run one after another, in the order asked.
  let pending = Promise.resolve();
  function queue(job) {
    const result = pending.then(job);
    pending = result.catch(() => {});
    return result;
  }
  // A tape, a snapshot or a recording (which then plays, as the desktop plays it, until a key is
  // pressed): an address (fetched), or bytes with a name (or { name, what, now }).
  // It loads at the first frame in which the program waits for keys (the core's load at start),
  // after the loads asked before it; with now, at once whatever waits (a file the user chose, as
  // on the desktop).
  // Resolves to the file's name, or null when a file the user chose came first.
  function load(source, how = {}) {
    const { name = 'zemtar.lvt', what = 'tape', now = false } = typeof how === 'string' ? { name: how } : how;
    const get = async () => {
      if (typeof source === 'string' || source instanceof URL) return fetch_bytes(source, what);
      return { bytes: source instanceof Uint8Array ? source : new Uint8Array(source), name };
    };
    if (now) return get().then((file) => load_now(file.bytes, file.name));
    return queue(async () => {
      const file = await get();
      check_size(file.bytes.length, file.name, file.bytes);
      return load_at_start(file.bytes, file.name);
    });
  }

  // ---- Typing, speed, pause, reset ----
  // Text typed on the machine's keys by the core's typist (whose first key waits for the program
  // to wait for keys), after the loads and the texts asked before it; with now, at once, in
  // place of what is being typed (as Paste text does).
  // Resolves once the text is typed (or stopped, or replaced), to the number of characters no
  // key produces (left out).
  let typed = null;  // { resolve, skipped }: the text the typist has now
  function typing_over() {
    if (typed && !core._zemtar_typing()) {
      const { resolve, skipped } = typed;
      typed = null;
      resolve(skipped);
    }
  }
  function type(text, { now = false } = {}) {
    const start = () =>
      new Promise((resolve) => {
        // A text it replaces is over too.
        if (typed) typed.resolve(typed.skipped);
        typed = { resolve, skipped: with_name(String(text), (t) => core._zemtar_type(t)) };
        typing_over();
      });
    if (now) return start();
    return queue(start);
  }
  function set_speed(percent) {
    const value = SPEEDS[String(percent)];
    if (value === undefined || core._zemtar_set_speed(value)) throw new PlayerError('There is no such speed.', String(percent));
    speed_now = value;
    // A speed chosen while the fast key is held is the one it comes back to.
    if (fast_before !== null) {
      fast_before = value;
      core._zemtar_set_speed(fast_speed);
    }
  }
  function reset() {
    if (core._zemtar_reset()) throw core_error();
    present();
  }
  // Back so many seconds of machine time (the last 60 s are kept); the seconds it went back.
  function rewind(seconds) {
    const frames = core._zemtar_rewind(Math.round(seconds * 50));
    present();
    return frames / 50;
  }
  // The timeline: the kept history in frame ticks; while held, the clock runs nothing and a seek
  // shows the machine where it was; let go, it runs on from there.
  function timeline() {
    return { first: core._zemtar_history_first(), now: core._zemtar_frames() };
  }
  function seek(frame) {
    core._zemtar_seek(frame);
    present();
  }
  function pause(on = true) {
    if (Boolean(core._zemtar_paused()) !== Boolean(on)) core._zemtar_toggle_pause();
  }
  // The user's own ROM image (bytes and a name), or null for the built-in firmware; a reset
  // reads it.
  function set_rom(bytes, name = 'bios.dat') {
    const failed = bytes
      ? with_bytes(bytes, (p) => with_name(name, (n) => core._zemtar_set_rom(p, bytes.length, n)))
      : core._zemtar_set_rom(0, 0, 0);
    present();
    if (failed) throw core_error();
  }

  // The machine's assembler, as the desktop's: a promise of the tape a source makes (load it as
  // any tape), or of every error with its line and column. Nothing on the machine changes; the
  // assembler is fetched at the first use (assembler.js).
  const assemble = async (text, name) => (await import('./assembler.js')).assemble(String(text), name);

  let destroyed = false;
  const player = {
    canvas,
    load,
    assemble,
    type,
    reset,
    rewind,
    timeline,
    seek,
    // A machine paused when the timeline was taken stays paused when it is let go.
    hold: (on) => {
      if (on && !held) paused_at_hold = core._zemtar_paused() !== 0;
      else if (!on && held && paused_at_hold) pause(true);
      held = Boolean(on);
    },
    pause,
    paused: () => core._zemtar_paused() !== 0,
    setSpeed: set_speed,
    snapshot: () => output(core._zemtar_snapshot()),
    // Record keeps every input from now on; stopRecording ends it and returns the .lvr file's
    // bytes (null when nothing was being recorded).
    record: () => core._zemtar_start_recording(),
    stopRecording: () => (core._zemtar_recording() ? output(core._zemtar_finish_recording()) : null),
    recording: () => core._zemtar_recording() !== 0,
    playing: () => core._zemtar_playing() !== 0,
    // A long recording being opened: its name, and how far (0 to 1); null when none is.
    opening() {
      const at = core._zemtar_opening();
      return at && opening ? { name: opening.name, progress: (at - 1) / 1000 } : null;
    },
    screenshot: () => output(core._zemtar_screenshot()),
    // Capture GIF keeps every frame tick's picture from now on ({ scale: 1..4, aspect: 'tv' });
    // stopCapture ends it and resolves to the animated GIF's bytes (null when none was running).
    captureGif: capture_gif,
    stopCapture: stop_capture,
    capturing: () => gif !== null,
    onFrame(cb) {
      frame_callbacks.add(cb);
      return () => frame_callbacks.delete(cb);
    },
    // Shortcuts the player does not carry out itself (all but rewind and fast), by name:
    // 'pause', 'quick_save', 'load_slot_3', 'screenshot', ...
    onAction(cb) {
      action_callbacks.add(cb);
      return () => action_callbacks.delete(cb);
    },
    onNotice(cb) {
      notice_callbacks.add(cb);
      return () => notice_callbacks.delete(cb);
    },
    holdRewind: hold_rewind,
    holdFast: hold_fast,
    rewinding: () => rewinding,
    speed: () => core._zemtar_speed(),
    // A playback that ignores the keys until it ends.
    setViewOnly: (on) => core._zemtar_set_view_only(on ? 1 : 0),
    viewOnly: () => core._zemtar_view_only() !== 0,
    // Where a playback stands, in frame ticks.
    playback: () => ({ position: core._zemtar_playback_position(), frames: core._zemtar_playback_frames() }),
    // Save slots: the file of the machine as it stands (a PNG of its screen, the snapshot
    // inside); one read ({ state: 'good' | 'damaged' | 'other', program, time }), then loaded.
    saveSlot: (program) => with_name(program, (p) => output(core._zemtar_save_slot(p, Date.now()))),
    readSlot(bytes, program) {
      const state = with_bytes(bytes, (b) => with_name(program, (p) => core._zemtar_read_slot(b, bytes.length, p)));
      return {
        state: ['good', 'damaged', 'other'][state],
        program: state === 1 ? '' : c_string(core._zemtar_slot_program()),
        time: core._zemtar_slot_time(),
      };
    },
    loadSlot(name) {
      if (with_name(name, (n) => core._zemtar_load_slot(n))) throw core_error();
      program_loaded_slot();
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      if (animation !== null) cancelAnimationFrame(animation);
      observer.disconnect();
      for (const off of listeners) off();
      frame_callbacks.clear();
      if (made) made.remove();
    },
    // What the page needs beyond the script API.
    setRom: set_rom,
    setAspect(to_tv) {
      tv = Boolean(to_tv);
      fit();
    },
    setZoom(zoom) {
      fixed_zoom = zoom || null;
      fit();
    },
    fit,
    typing: () => core._zemtar_typing() !== 0,
    stopTyping: () => {
      core._zemtar_stop_typing();
      typing_over();
    },
    checkSize: check_size,
    program: () => program,
    loadedAt: () => loaded_at,
    settled: () => pending,
    run_frames,
    frames_run: () => frames_run,
    canvas_updates: () => canvas_updates,
    vk_for_code: (code, typing = true) =>
      key_rows.has(code) ? core._zemtar_key_vk(key_rows.get(code), typing ? 1 : 0) : null,
    key_down: (vk, source) => core._zemtar_key_down(vk, source),
    // Key maps (docs/key-maps.md): the text of one, '' for the machine's table. A bad line
    // throws, naming name, and the map in use stays.
    setKeyMap(text, name = 'key map') {
      if (with_name(String(text), (t) => with_name(name, (n) => core._zemtar_set_key_map(t, n)))) throw core_error();
    },
    // The on-screen keys: places 0..79 (main c*8+r, second 64+c*4+r), each under a source.
    pressPlace: (place, source) => core._zemtar_press_place(place, source),
    releaseSource: (source) => core._zemtar_release_source(source),
    placeHeld: (place) => core._zemtar_place_held(place) !== 0,
    placeLegend: (place) => c_string(core._zemtar_place_legend(place)),
    // The machine's keyboard as it is laid out: rows of { block (0 main, 1 cursor), places },
    // and each place's width in half-keys.
    keyboardRows: () =>
      Array.from({ length: core._zemtar_keyboard_row_count() }, (_, r) => ({
        block: core._zemtar_keyboard_row_block(r),
        places: Array.from({ length: core._zemtar_keyboard_row_length(r) }, (_, i) => core._zemtar_keyboard_row_place(r, i)),
      })),
    keyWidth: (place) => core._zemtar_key_width(place),
    placeKeys: (place) => c_string(core._zemtar_place_keys(place)),
    key_up: (vk, source) => core._zemtar_key_up(vk, source),
  };

  // ---- Start: the machine, then what the options give, in order ----
  // A player that cannot start leaves nothing behind on the page.
  try {
    if (core._zemtar_start()) throw core_error();
    fit();
    if (options.speed !== undefined) set_speed(options.speed);
  } catch (e) {
    player.destroy();
    throw e;
  }
  present();
  if (!manual) animation = requestAnimationFrame(frame);
  const starting = [];
  if (options.rom)
    starting.push(queue(async () => {
      const rom = await fetch_bytes(options.rom, 'rom');
      set_rom(rom.bytes, rom.name);
    }));
  if (options.snapshot) starting.push(load(options.snapshot, { what: 'snapshot' }));
  if (options.tape) starting.push(load(options.tape));
  if (options.autotype) starting.push(type(options.autotype));
  // What the options asked for, done (the autotype typed) or failed: the first failure, or null.
  player.started = Promise.allSettled(starting).then((all) => all.find((r) => r.status === 'rejected')?.reason ?? null);
  return player;
}
