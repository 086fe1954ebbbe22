// The page's comforts, as the window has them: the shortcuts' actions, hold to rewind and to run
// fast (keys and two buttons that work while pressed, touch too), save slots with pictures kept
// in the browser, and the marks over the picture while a recording runs or plays.
import { PlayerError } from './player.js';
import { get_slot, list_slots, put_slot } from './saves.js';

export const SLOT_COUNT = 9;

// m:ss of frame ticks.
function clock(frames) {
  const seconds = Math.floor(frames / 50);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export function setup_comforts({ player, $, canvas, queue, t, program_name, loaded }) {
  // ---- Marks over the picture: drawn by the page, never into the machine's pixels ----
  const mark = $('mark');
  const notice = $('notice');
  let notice_timer = null;
  function place_marks() {
    const box = $('marks');
    box.style.left = `${canvas.offsetLeft}px`;
    box.style.top = `${canvas.offsetTop}px`;
    box.style.width = `${canvas.offsetWidth}px`;
    box.style.height = `${canvas.offsetHeight}px`;
  }
  let playing_name = '';
  function sync_mark() {
    let text = '';
    const opening = player.opening();
    if (opening) text = `${t('Opening')} ${opening.name} ${Math.floor(opening.progress * 100)} %`;
    else if (player.recording()) text = `\u25CF ${t('REC')}`;
    else if (player.playing()) {
      const p = player.playback();
      text = `${t('Playing')} ${playing_name} ${clock(p.position)} / ${clock(p.frames)}`;
    }
    if (mark.textContent !== text) mark.textContent = text;
    mark.hidden = !text;
    place_marks();
  }
  function show_notice(text) {
    notice.textContent = text;
    notice.hidden = false;
    place_marks();
    clearTimeout(notice_timer);
    notice_timer = setTimeout(() => {
      notice.hidden = true;
    }, 2000);
  }
  player.onFrame(sync_mark);
  player.onNotice((text) => {
    show_notice(t(text));
    sync_mark();
  });
  new ResizeObserver(place_marks).observe(canvas);

  // ---- Hold to rewind, hold to run fast: two buttons that act while pressed ----
  for (const [id, hold] of [['rewind-hold', player.holdRewind], ['fast-hold', player.holdFast]]) {
    const button = $(id);
    const set = (on) => {
      hold(on);
      button.setAttribute('aria-pressed', String(on));
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      button.setPointerCapture?.(e.pointerId);
      set(true);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, () => set(false));
    // A long press on a touch screen must not open the context menu.
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // ---- Save slots, kept in this browser per program ----
  function save_slot(slot) {
    const program = program_name();
    const bytes = player.saveSlot(program);
    return queue(async () => {
      try {
        await put_slot(program, slot, bytes);
      } catch {
        throw new PlayerError('The save slot could not be kept in this browser.', `${program} ${slot}`);
      }
      show_notice(`${t('Saved to slot')} ${slot}`);
    });
  }
  function load_slot(slot) {
    const program = program_name();
    return queue(async () => {
      let kept;
      try {
        kept = await get_slot(program, slot);
      } catch {
        kept = undefined;
      }
      const where = `${program} ${slot}`;
      if (!kept) throw new PlayerError('This save slot is empty.', where);
      const read = player.readSlot(kept.bytes, program);
      if (read.state === 'damaged') throw new PlayerError('The save slot is damaged, so it was not loaded.', where);
      if (read.state === 'other') throw new PlayerError('The save slot belongs to another program, so it was not loaded.', `${where} (${read.program})`);
      player.loadSlot(`${program}.sav`);
      loaded();
      show_notice(`${t('Loaded slot')} ${slot}`);
    });
  }
  // The slots of the program in the kept saves' box: each its picture and time, or what it is.
  const urls = [];
  async function show_slots() {
    const list = $('slots-list');
    for (const url of urls.splice(0)) URL.revokeObjectURL(url);
    list.replaceChildren();
    const program = program_name();
    let kept = [];
    try {
      kept = (await list_slots()).filter((s) => s.program === program);
    } catch (e) {
      console.warn('The save slots could not be read:', e);
    }
    for (let slot = 1; slot <= SLOT_COUNT; ++slot) {
      const row = $('slot-row').content.firstElementChild.cloneNode(true);
      row.dataset.slot = String(slot);
      const k = kept.find((s) => s.slot === slot);
      const read = k ? player.readSlot(k.bytes, program) : null;
      row.dataset.state = read ? read.state : 'empty';
      row.querySelector('.slot-number').textContent = String(slot);
      const info = row.querySelector('.slot-info');
      const picture = row.querySelector('.slot-picture');
      if (read && read.state === 'good') {
        const url = URL.createObjectURL(new Blob([k.bytes], { type: 'image/png' }));
        urls.push(url);
        picture.src = url;
        info.textContent = new Date(read.time).toLocaleString();
      } else {
        picture.remove();
        info.textContent = !read ? t('Empty') : read.state === 'damaged' ? t('Damaged') : `${t('From')} ${read.program}`;
      }
      const save = row.querySelector('.slot-save');
      const load = row.querySelector('.slot-load');
      save.textContent = t('Save');
      load.textContent = t('Load');
      load.disabled = !read || read.state !== 'good';
      save.addEventListener('click', () => save_slot(slot).then(() => queue(show_slots)));
      load.addEventListener('click', () => load_slot(slot));
      list.append(row);
    }
  }

  // ---- The shortcuts' actions ----
  const click = (id) => () => $(id).click();
  const actions = {
    pause: click('pause'),
    quick_save: click('quick-save'),
    quick_load: click('quick-load'),
    screenshot: click('shot'),
    reset: click('reset'),
    full_screen: () => {
      if (document.fullscreenElement) document.exitFullscreen?.();
      else $('stage').requestFullscreen?.().catch(() => {});
    },
  };
  player.onAction((name) => {
    const slot = /^(save|load)_slot_(\d)$/.exec(name);
    if (slot) (slot[1] === 'save' ? save_slot : load_slot)(Number(slot[2]));
    else actions[name]?.();
  });

  return {
    show_notice,
    sync_mark,
    show_slots,
    save_slot,
    load_slot,
    // A recording that starts to play, by the file's name.
    playing: (name) => {
      playing_name = name;
      sync_mark();
    },
  };
}
