// The on-screen keyboard: the machine's 80 key places as buttons in the rows of the machine's
// keyboard (the core's layout: JCUKEN letters, the cursor block beside them), labelled with
// what the Zemtar firmware types there. Touch or click presses a place while held; a long press or a
// right-click holds it until the next key (Shift, chords). It only types: the key map is the
// page's menu's. Held keys light up as the machine sees them.
// Self-contained: createKeyboard(element, player, { text }) where text translates the names.
const SOURCE_BASE = 0x20000;
const LATCH_MS = 500;

// The firmware's legends that are symbols, by what the key is called.
const NAMED = {
  11: 'Enter',
  19: 'Backspace',
  56: 'Shift',
  24: 'Space',
  72: 'Home',
  76: 'Right',
  77: 'Up',
  78: 'Left',
  79: 'Down',
};
// Host keys by a short name (the browser's code names are no legends).
const SHORT = {
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'",
  Backquote: '`', Backslash: '\\', Comma: ',', Period: '.', Slash: '/', Backspace: 'Bksp',
  ShiftLeft: 'Shift', ShiftRight: 'Shift', ControlLeft: 'Ctrl', ControlRight: 'Ctrl',
  Escape: 'Esc', ArrowUp: '↑', ArrowDown: '↓', ArrowLeft: '←', ArrowRight: '→', NumpadEnter: 'Enter',
  Space: 'Space',
};
const short_name = (code) =>
  SHORT[code] ?? code.replace(/^(Key|Digit)(?=.)/, '').replace(/^Numpad/, 'Num ').replace(/Add$/, '+')
    .replace(/Subtract$/, '-').replace(/Multiply$/, '*').replace(/Divide$/, '/').replace(/Decimal$/, '.');

export function createKeyboard(element, player, { text = (s) => s } = {}) {
  const root = document.createElement('div');
  root.className = 'zemtar-keyboard';
  root.setAttribute('role', 'group');
  // Its names come from relabel in the page's language; the page's translator leaves it alone.
  root.setAttribute('translate', 'no');
  const blocks = [document.createElement('div'), document.createElement('div')];
  blocks[0].className = 'zk-main';
  blocks[1].className = 'zk-second';
  root.append(...blocks);
  element.append(root);

  // In the machine's rows, as the core lays them out.
  const keys = [];
  const row_of_block = [0, 0];
  for (const row of player.keyboardRows()) {
    const block = blocks[row.block];
    const r = row_of_block[row.block]++;
    {
      let column = 1, narrow_column = 1;
      row.places.forEach((p, i) => {
        const key = document.createElement('button');
        key.type = 'button';
        key.className = 'zk-key';
        key.dataset.place = String(p);
        key.innerHTML = '<span class="zk-legend"></span><span class="zk-host"></span>';
        if (block === blocks[0]) {
          // Narrow, every key but Space is as wide as a letter (see style.css).
          const span = player.keyWidth(p), narrow = p === 24 ? 4 : 2;
          key.style.gridRow = String(r + 1);
          key.style.setProperty('--c', `${column} / span ${span}`);
          key.style.setProperty('--nc', `${narrow_column} / span ${narrow}`);
          column += span;
          narrow_column += narrow;
        } else {
          // Four by four, or two rows of eight when the keyboard is narrow (see style.css).
          key.style.setProperty('--r', String(r + 1));
          key.style.setProperty('--c', String(i + 1));
          key.style.setProperty('--nr', String((r >> 1) + 1));
          key.style.setProperty('--nc', String((r & 1) * 4 + i + 1));
        }
        block.append(key);
        keys[p] = key;
      });
    }
  }

  const source = (p) => SOURCE_BASE + p;
  const latched = new Set();
  let pressed = null;
  const release_latched = () => {
    for (const p of latched) player.releaseSource(source(p));
    latched.clear();
  };
  const latch = (p) => {
    if (latched.has(p)) {
      latched.delete(p);
      player.releaseSource(source(p));
    } else {
      latched.add(p);
      player.pressPlace(p, source(p));
    }
  };
  let hold_timer = 0;
  const down = (e) => {
    const key = e.target.closest('.zk-key');
    if (!key || e.button > 0) return;
    // The picture keeps the focus: the host keys go on reaching the machine.
    e.preventDefault();
    const p = Number(key.dataset.place);
    key.setPointerCapture?.(e.pointerId);
    pressed = p;
    player.pressPlace(p, source(p));
    // A long press latches instead (a touch screen has no right button).
    clearTimeout(hold_timer);
    hold_timer = setTimeout(() => {
      if (pressed !== p) return;
      pressed = null;
      latched.add(p);
    }, LATCH_MS);
  };
  const up = () => {
    clearTimeout(hold_timer);
    if (pressed === null) return;
    const p = pressed;
    pressed = null;
    if (!latched.has(p)) player.releaseSource(source(p));
    release_latched();
  };
  root.addEventListener('pointerdown', down);
  root.addEventListener('pointerup', up);
  root.addEventListener('pointercancel', up);
  root.addEventListener('contextmenu', (e) => {
    const key = e.target.closest('.zk-key');
    e.preventDefault();
    if (key) latch(Number(key.dataset.place));
  });

  // What a place is called: its name for a key that types no character, else its legend.
  const name_of = (p, legend) => {
    if (NAMED[p]) return text(NAMED[p]);
    if (!legend) return text('Key without a legend');
    if (/^8[0-9A-F]h$/.test(legend)) return text('Key code %1').replace('%1', legend);
    return legend;
  };
  const relabel = () => {
    root.setAttribute('aria-label', text("The machine's keyboard"));
    for (const [p, key] of keys.entries()) {
      if (!key) continue;
      const legend = player.placeLegend(p);
      const hosts = [...new Set(player.placeKeys(p).split(' ').filter(Boolean).map(short_name))];
      const name = name_of(p, legend);
      // Space and the like show their name; the host keys only where they differ from it.
      const shown = p === 24 ? name : legend;
      key.firstChild.textContent = shown;
      const own = hosts.length === 1 && shown.split(' ')[0].toUpperCase() === hosts[0].toUpperCase();
      key.lastChild.textContent = own ? '' : hosts.join(' ');
      key.setAttribute('aria-label', name);
      key.title = hosts.length ? `${name}: ${hosts.join(', ')}` : name;
    }
  };
  let frame = 0;
  const light = () => {
    for (const [p, key] of keys.entries()) {
      if (!key) continue;
      const on = player.placeHeld(p);
      if (key.classList.contains('zk-held') !== on) key.classList.toggle('zk-held', on);
      key.classList.toggle('zk-latched', latched.has(p));
    }
    frame = requestAnimationFrame(light);
  };
  relabel();
  frame = requestAnimationFrame(light);

  return {
    element: root,
    relabel,
    // The key of a place, for a page's own styling (and tests).
    key: (p) => keys[p],
    latched: (p) => latched.has(p),
    destroy() {
      cancelAnimationFrame(frame);
      release_latched();
      root.remove();
    },
  };
}
