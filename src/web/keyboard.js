// The on-screen keyboard: the machine's 80 key places as buttons, labelled with what the Zemtar
// firmware types there and the host keys that reach them. Touch or click presses a place while
// held; a long press or a right-click holds it until the next key (Shift, chords). Held keys
// light up as the machine sees them. Self-contained: createKeyboard(element, player).
const SOURCE_BASE = 0x20000;
const LATCH_MS = 500;

const place_name = (p) => (p < 64 ? `main ${p >> 3} ${p & 7}` : `second ${(p - 64) >> 2} ${(p - 64) & 3}`);

export function createKeyboard(element, player) {
  const root = document.createElement('div');
  root.className = 'zemtar-keyboard';
  const matrices = [document.createElement('div'), document.createElement('div')];
  matrices[0].className = 'zk-main';
  matrices[1].className = 'zk-second';
  root.append(...matrices);
  element.append(root);

  const keys = [];
  const latched = new Set();
  let pressed = null;
  for (let p = 0; p < 80; ++p) {
    const key = document.createElement('button');
    key.type = 'button';
    key.className = 'zk-key';
    key.dataset.place = String(p);
    // Columns across, rows down, as the matrices are wired.
    const col = p < 64 ? p >> 3 : (p - 64) >> 2, row = p < 64 ? p & 7 : (p - 64) & 3;
    key.style.gridColumn = String(col + 1);
    key.style.gridRow = String(row + 1);
    key.innerHTML = '<span class="zk-legend"></span><span class="zk-host"></span>';
    key.title = place_name(p);
    matrices[p < 64 ? 0 : 1].append(key);
    keys.push(key);
  }

  const source = (p) => SOURCE_BASE + p;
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

  const relabel = () => {
    for (let p = 0; p < 80; ++p) {
      keys[p].firstChild.textContent = player.placeLegend(p);
      keys[p].lastChild.textContent = player.placeKeys(p).replace(/\b(Key|Digit)(?=\w)/g, '');
    }
  };
  let frame = 0;
  const light = () => {
    for (let p = 0; p < 80; ++p) {
      const on = player.placeHeld(p);
      if (keys[p].classList.contains('zk-held') !== on) keys[p].classList.toggle('zk-held', on);
      keys[p].classList.toggle('zk-latched', latched.has(p));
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
