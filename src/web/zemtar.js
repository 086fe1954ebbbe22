// The page: the player on its canvas, the controls around it, the address's parameters, quick
// saves kept in the browser, and the offline copy.
import { createKeyboard } from './keyboard.js';
import { createPlayer, fetch_bytes, PlayerError } from './player.js';
import { setup_comforts } from './comforts.js';
import { read_parameters } from './params.js';
import { delete_save, get_save, list_saves, put_save } from './saves.js';
import { apply_language, chosen_language, error_text, language, missing_texts, t, t_count } from './i18n.js';
import { kept as kept_source, last_name, source_name } from './sources.js';

const ROM_KEY = 'zemtar.rom';

const $ = (id) => document.getElementById(id);
const canvas = $('screen');

// ---- The address's parameters (params.js) ----
const params = read_parameters(location.search, location.hash);
const manual = Boolean(params.manual);
document.documentElement.classList.toggle('embed', Boolean(params.embed));
document.documentElement.classList.toggle('sandbox', Boolean(params.sandbox));

// ---- Errors: the desktop's box, on the page; one at a time, the next after OK ----
const messages = [];
function show_next() {
  if (!$('error').hidden || !messages.length) return;
  $('error-text').textContent = messages.shift();
  $('error').hidden = false;
  $('error-ok').focus();
}
function show_message(text) {
  messages.push(text);
  show_next();
}
// A failure the user should see, in the page's language; anything else is a fault of the page,
// for the console.
function report(e) {
  if (!(e instanceof PlayerError)) console.error(e);
  else if (e.code) show_message(error_text(e.message, e.code));
  else show_message(e.file ? `${t(e.text)}\n${e.file}` : t(e.text));
}
$('error-ok').addEventListener('click', () => {
  $('error').hidden = true;
  canvas.focus();
  show_next();
});

const player = await createPlayer(canvas, {
  clock: !manual,
  fit_view: true,
  aspect: params.aspect,
  zoom: params.zoom ? Number(params.zoom) : undefined,
});
if (params.aspect) $('aspect').value = params.aspect;
// The browser's language unless the user chose one here; the choice is kept only when made.
$('language').value = chosen_language();
apply_language(chosen_language());
$('language').addEventListener('change', () => {
  apply_language($('language').value, { remember: true });
  keyboard?.relabel();
});

// ---- The Menu button of a small screen: the controls over the page until one is used ----
function show_menu(on) {
  document.querySelector('header').classList.toggle('open', on);
  $('menu-button').setAttribute('aria-expanded', String(on));
  player.fit();
}
$('menu-button').addEventListener('click', () => show_menu($('menu-button').getAttribute('aria-expanded') !== 'true'));
canvas.addEventListener('focus', () => show_menu(false));
// A button used closes it too: some (Program, Paste text) take the focus elsewhere, and the
// controls would cover what they open.
$('controls').addEventListener('click', (e) => {
  if (e.target.closest('button') && $('menu-button').getAttribute('aria-expanded') === 'true') show_menu(false);
});
document.addEventListener('keydown', (e) => {
  if (e.key === 'Escape' && $('menu-button').getAttribute('aria-expanded') === 'true') {
    show_menu(false);
    $('menu-button').focus();
  }
});
$('aspect').addEventListener('change', () => {
  player.setAspect($('aspect').value === 'tv');
  canvas.focus();
});

// ---- Files ----
// The page's jobs run one after another; the tests wait for them through zemtar.settled().
let pending = Promise.resolve();
function queue(job) {
  pending = pending.then(job).catch(report);
  return pending;
}
function loaded() {
  canvas.focus();
  sync_pause();
  sync_recording();
  if (player.playing()) comforts.playing(player.program());
}
// A file that went away after it was chosen cannot be read.
async function read_file(file, name = file.name) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    throw new PlayerError('The file could not be read.', name);
  }
}
function load_file(file) {
  return queue(async () => {
    // A file too large is refused before it is read, as on the desktop; only a recording, told
    // by its first bytes, may be larger than an image.
    player.checkSize(file.size, file.name, await read_file(file.slice(0, 16), file.name));
    await player.load(await read_file(file), { name: file.name, now: true });
    loaded();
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
      await player.load(name, { now: true });
      loaded();
    });
  });
}

// Drops anywhere on the page; only the first file of a drop is loaded, and the title shows it.
// In a sandbox the page shows only what the link gave.
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  e.dataTransfer.dropEffect = params.sandbox ? 'none' : 'copy';
});
document.addEventListener('drop', (e) => {
  e.preventDefault();
  const file = e.dataTransfer.files[0];
  if (!file || params.sandbox) return;
  document.title = file.name;
  load_file(file);
});

// ---- The machine's controls ----
function sync_pause() {
  $('pause').setAttribute('aria-pressed', player.paused() ? 'true' : 'false');
}
$('reset').addEventListener('click', () => {
  try {
    player.reset();
    canvas.focus();
  } catch (e) {
    report(e);
  }
  sync_pause();
});
for (const id of ['back-1', 'back-5']) {
  $(id).addEventListener('click', () => {
    player.rewind(Number($(id).dataset.seconds));
    sync_pause();
    sync_typing();
    canvas.focus();
  });
}
// The timeline's slider: taking it holds the machine and spans the kept history; moving it shows
// the machine there; letting go runs on from there.
const timeline = $('timeline');
let timeline_first = 0;
function take_timeline() {
  const t = player.timeline();
  timeline_first = t.first;
  timeline.max = String(t.now - t.first);
  timeline.value = timeline.max;
  player.hold(true);
}
timeline.addEventListener('pointerdown', take_timeline);
timeline.addEventListener('focus', take_timeline);
timeline.addEventListener('input', () => {
  player.seek(timeline_first + Number(timeline.value));
  sync_pause();
  sync_typing();
});
for (const type of ['change', 'blur']) timeline.addEventListener(type, () => player.hold(false));
$('pause').addEventListener('click', () => {
  player.pause(!player.paused());
  sync_pause();
  canvas.focus();
});

// Record / Stop recording: the stop offers the .lvr, named after the last file loaded.
function sync_recording() {
  $('record').disabled = player.recording();
  $('stop-recording').disabled = !player.recording();
}
$('record').addEventListener('click', () => {
  player.record();
  sync_recording();
  comforts.sync_mark();
  canvas.focus();
});
$('stop-recording').addEventListener('click', () => {
  const bytes = player.stopRecording();
  sync_recording();
  if (bytes) {
    const name = `${player.program() ? program_name() : 'zemtar'}.lvr`;
    download(bytes, name, 'application/octet-stream');
    comforts.show_notice(`${t('Saved')} ${name}`);
  }
  comforts.sync_mark();
  canvas.focus();
});

// Capture GIF / Stop capture: every frame tick between, as the screen shows it, downloaded as
// NAME.gif.
function sync_capture() {
  $('capture-gif').disabled = player.capturing();
  $('stop-capture').disabled = !player.capturing();
}
$('capture-gif').addEventListener('click', () => {
  player.captureGif({ aspect: $('aspect').value === 'tv' ? 'tv' : 'square' }).catch(report);
  sync_capture();
  canvas.focus();
});
$('stop-capture').addEventListener('click', () => {
  const name = `${player.program() ? program_name() : 'zemtar'}.gif`;
  player.stopCapture().then((bytes) => {
    if (bytes) download(bytes, name, 'image/gif');
  }, report);
  sync_capture();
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
// The name the program's files take: the last file loaded without its extension.
function program_name() {
  const name = player.program();
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) || 'default';
}
$('save').addEventListener('click', () => {
  download(player.snapshot(), 'zemtar.sav', 'application/octet-stream');
  canvas.focus();
});
$('shot').addEventListener('click', () => {
  download(player.screenshot(), 'zemtar.png', 'image/png');
  canvas.focus();
});

// ---- Quick saves, kept in this browser per program ----
$('quick-save').addEventListener('click', () => {
  const program = program_name();
  const bytes = player.snapshot();
  queue(async () => {
    try {
      await put_save(program, bytes);
    } catch {
      throw new PlayerError('The quick save could not be kept in this browser.', `${program}.sav`);
    }
    canvas.focus();
  });
});
$('quick-load').addEventListener('click', () => {
  const program = program_name();
  queue(async () => {
    let kept;
    try {
      kept = await get_save(program);
    } catch {
      kept = undefined;
    }
    if (!kept) throw new PlayerError('No quick save for this program yet.', `${program}.sav`);
    await player.load(kept.bytes, { name: `${program}.sav`, now: true });
    loaded();
  });
});
async function show_saves() {
  const list = $('saves-list');
  list.replaceChildren();
  let saves = [];
  try {
    saves = await list_saves();
  } catch (e) {
    console.warn('The kept saves could not be read:', e);
  }
  $('saves-none').hidden = saves.length > 0;
  for (const save of saves.sort((a, b) => a.program.localeCompare(b.program))) {
    const row = $('save-row').content.firstElementChild.cloneNode(true);
    row.querySelector('.save-name').textContent = `${save.program}.sav`;
    row.querySelector('.save-date').textContent = new Date(save.saved).toLocaleString(language());
    row.querySelector('.save-download').textContent = t('Download');
    row.querySelector('.save-delete').textContent = t('Delete');
    row.querySelector('.save-download').addEventListener('click', () =>
      download(save.bytes, `${save.program}.sav`, 'application/octet-stream'));
    row.querySelector('.save-delete').addEventListener('click', () =>
      queue(async () => {
        await delete_save(save.program);
        await show_saves();
      }));
    list.append(row);
  }
}
$('saves').addEventListener('click', () => {
  $('saves-box').hidden = false;
  queue(show_saves).then(comforts.show_slots).then(() => $('saves-close').focus());
});
$('saves-close').addEventListener('click', () => {
  $('saves-box').hidden = true;
  canvas.focus();
});

// ---- Shortcuts, hold to rewind and to run fast, save slots, the marks over the picture ----
const comforts = setup_comforts({ player, $, canvas, queue, t, program_name, loaded });
if (params.viewonly) player.setViewOnly(true);

// ---- Typing text, speed ----
function sync_typing() {
  $('stop-typing').hidden = !player.typing();
}
player.onFrame(sync_typing);
// As the window says it: how many characters of the text no key types, once it is typed.
function tell_skipped(skipped) {
  if (skipped > 0) show_message(t_count('%n characters of the text have no key on this machine and were skipped.', skipped));
}
function type_text(text) {
  player.type(text, { now: true }).then(tell_skipped);
  sync_typing();
  canvas.focus();
}
canvas.addEventListener('zemtar-skipped', (e) => tell_skipped(e.detail));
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
  player.stopTyping();
  sync_typing();
  canvas.focus();
});
// The player types the clipboard's text on Ctrl+V; the button follows.
canvas.addEventListener('paste', sync_typing);
$('speed').addEventListener('change', () => {
  player.setSpeed($('speed').value);
  canvas.focus();
});
if (params.speed) {
  player.setSpeed(params.speed);
  $('speed').value = params.speed === 'max' ? '0' : params.speed;
}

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
  try {
    player.setRom(rom ? rom.bytes : null, rom ? rom.name : undefined);
  } catch (e) {
    report(e);
  }
  sync_pause();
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
    use_rom({ name: file.name, bytes: await read_file(file) });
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

// ---- The Program panel: its text shown at once, the rest (program.js) fetched at its first use ----
$('program-name').value = last_name();
$('program-text').value = kept_source(source_name($('program-name'))) ?? '';
let program = null;
function program_panel() {
  program ??= import('./program.js').then(
    (m) => m.setup_program({ player, $, loaded }),
    () => {
      program = null;
      throw new PlayerError('The Program panel could not be fetched.', 'program.js');
    },
  );
  return program;
}
// Shown before program.js is there, so that what is typed goes into the text.
$('program-button').addEventListener('click', () => {
  const on = $('program-box').hidden;
  $('program-box').hidden = !on;
  queue(async () => (await program_panel()).show(on));
});
$('program-run').addEventListener('click', () => queue(async () => (await program_panel()).run_button()));
$('program-link').addEventListener('click', () => queue(async () => (await program_panel()).link_button()));

// ---- Start: the kept ROM image, then what the address asks for, in order ----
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
// A link that gives a ROM image, or a sandbox, runs without the kept one.
const kept = params.sandbox || params.rom ? null : kept_rom();
if (kept) {
  $('keep-rom').checked = true;
  use_rom(kept);
}
for (const problem of params.problems) report(problem);
// One after another, each once the program has started; a failure shows its message and the
// next goes on. Not on the page's queue: in the tests it waits for frames they have yet to run.
async function follow_link() {
  const steps = [];
  if (params.rom) steps.push(async () => use_rom(await fetch_bytes(params.rom, 'rom')));
  if (params.snapshot) steps.push(() => player.load(params.snapshot, { what: 'snapshot' }));
  if (params.tape) steps.push(() => player.load(params.tape));
  if (params.source) steps.push(async () => (await program_panel()).open_source(params.source));
  if (params.asm) steps.push(async () => (await program_panel()).open_asm(params.asm));
  if (params.autotype) steps.push(() => player.type(params.autotype));
  for (const step of steps) {
    try {
      await step();
      loaded();
    } catch (e) {
      report(e);
    }
  }
}
follow_link();
canvas.focus();

// The offline copy, for a page opened from a server (the tests' stepped clock goes without). A
// new build's worker waits while this page runs, so that it is never served another build's
// files: the page says that one is there, and takes it at the next start (or at Reload).
if ('serviceWorker' in navigator && !manual && location.protocol !== 'file:') {
  const workers = navigator.serviceWorker;
  let taking_over = false;
  workers.addEventListener('controllerchange', () => {
    if (taking_over) location.reload();
  });
  const take_over = (worker) => {
    taking_over = true;
    worker.postMessage('take-over');
  };
  const offer = (worker) => {
    $('update').hidden = false;
    $('update-reload').onclick = () => take_over(worker);
  };
  workers.register('sw.js').then((registration) => {
    if (registration.waiting && workers.controller) take_over(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => {
        if (worker.state === 'installed' && workers.controller) offer(worker);
      });
    });
  }).catch((e) => console.warn('No offline copy:', e));
}

// ---- Keys: the key map and the on-screen keyboard (shown at once on a touch screen) ----
let keyboard = null;
function show_keyboard(on) {
  if (on && !keyboard) keyboard = createKeyboard($('keyboard-box'), player, { text: t });
  $('keyboard-box').hidden = !on;
  $('keyboard-button').setAttribute('aria-pressed', String(on));
  player.fit();
}
$('keyboard-button').addEventListener('click', () => show_keyboard($('keyboard-box').hidden));
if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) show_keyboard(true);
// The key map is for this visit: the page keeps nothing of it.
function use_key_map(text, name) {
  player.setKeyMap(text, name);
  keyboard?.relabel();
}
$('keymap').addEventListener('change', async () => {
  try {
    if ($('keymap').value === 'full') {
      const map = await fetch_bytes('full.keymap', 'key map');
      use_key_map(new TextDecoder().decode(map.bytes), 'full.keymap');
    } else use_key_map('', '');
  } catch (e) {
    report(e);
  }
  canvas.focus();
});
$('keymap-file').addEventListener('change', async () => {
  const file = $('keymap-file').files[0];
  $('keymap-file').value = '';
  if (!file) return;
  try {
    use_key_map(await file.text(), file.name);
  } catch (e) {
    report(e);
  }
  canvas.focus();
});

// For the tests, and for anyone curious in the console.
window.zemtar = {
  manual,
  player,
  run_frames: (n) => {
    player.run_frames(n);
    sync_typing();
  },
  settled: () => pending,
  canvas_updates: () => player.canvas_updates(),
  frames_run: () => player.frames_run(),
  vk_for_code: (code, typing = true) => player.vk_for_code(code, typing),
  snapshot_bytes: () => Array.from(player.snapshot()),
  playing: () => player.playing(),
  view_only: () => player.viewOnly(),
  mark: () => ($('mark').hidden ? '' : $('mark').textContent),
  notice: () => ($('notice').hidden ? '' : $('notice').textContent),
  speed: () => player.speed(),
  rewinding: () => player.rewinding(),
  recording: () => player.recording(),
  screenshot_bytes: () => Array.from(player.screenshot()),
  paused: () => player.paused(),
  typing: () => player.typing(),
  language,
  loaded_at: () => player.loadedAt(),
  load_at_start: (bytes, name) => {
    player.load(Uint8Array.from(bytes), { name }).then(loaded, report);
  },
  missing_texts: (others = []) => missing_texts(document.body, others),
  keyboard: () => keyboard,
  // The Program panel's text and name, whether program.js is there yet or not.
  program: { text: () => $('program-text').value, name: () => source_name($('program-name')) },
};
document.documentElement.dataset.ready = 'true';
