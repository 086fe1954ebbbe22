// The page's comforts, on the stepped clock: shortcut keys that never reach the machine, hold
// to rewind and to run fast (keys and buttons), save slots with pictures, the marks over the
// picture while a recording runs or plays, and the view-only playback of ?viewonly.
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

// The PNG inside a slot file, its own chunk taken out: the picture as a screenshot writes it.
function slot_picture(bytes) {
  const b = Buffer.from(bytes);
  for (let at = 8; at + 12 <= b.length; ) {
    const length = b.readUInt32BE(at);
    if (b.toString('latin1', at + 4, at + 8) === 'zmSv') return Buffer.concat([b.subarray(0, at), b.subarray(at + 12 + length)]);
    at += length + 12;
  }
  return null;
}

export async function comforts_test(browser, server, check, work, files) {
  const origin = server.origin;
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const z = (fn, ...args) => page.evaluate(fn, ...args);
  const frames = (n) => z((k) => window.zemtar.run_frames(k), n);
  const snapshot = () => z(() => window.zemtar.snapshot_bytes().join(','));
  const settled = () => z(() => window.zemtar.settled());
  await frames(100);
  await page.focus('#screen');

  // ---- Shortcut keys: a default key acts and never reaches the machine; others do ----
  {
    const rows = [
      // code, modifiers held first, what reaches the machine
      ['Pause', [], false],
      ['Pause', [], false],
      ['MetaLeft', [], false],
      ['KeyQ', ['MetaLeft'], true],
      ['KeyA', [], true],
    ];
    for (const [code, mods, reaches] of rows) {
      const before = await snapshot();
      const paused = await z(() => window.zemtar.paused());
      for (const m of mods) await page.keyboard.down(m);
      await page.keyboard.down(code);
      const during = await snapshot();
      await page.keyboard.up(code);
      for (const m of mods.reverse()) await page.keyboard.up(m);
      await frames(4);
      const now_paused = await z(() => window.zemtar.paused());
      // A key that reaches the machine runs a frame's budget at once.
      check((during !== before) === reaches && (code === 'Pause' ? now_paused !== paused : now_paused === paused),
        `shortcut row ${[...mods, code].join('+')}: ${reaches ? 'reaches the machine' : 'the page takes it'}`);
    }
  }

  // ---- Hold to rewind ends where zemtar-headless's seek back to the same frame ends ----
  {
    await z(() => window.zemtar.player.reset());
    const fresh = await h.open_page(browser, origin, `${origin}/?manual`);
    await fresh.page.evaluate(() => window.zemtar.run_frames(150));
    await fresh.page.focus('#screen');
    await fresh.page.keyboard.down('ScrollLock');
    const rewinding = await fresh.page.evaluate(() => window.zemtar.rewinding());
    await fresh.page.evaluate(() => window.zemtar.run_frames(30));
    await fresh.page.keyboard.up('ScrollLock');
    const got = Buffer.from(await fresh.page.evaluate(() => window.zemtar.snapshot_bytes()));
    const want = path.join(work, 'rewound.sav');
    h.headless(['--frames', '150', '--rewind', '30', '--save-snapshot', want]);
    check(rewinding && got.equals(fs.readFileSync(want)),
      'hold Scroll Lock 30 frames after 150: the snapshot zemtar-headless --rewind 30 writes');
    // The button, by pointer, does the same while pressed.
    await fresh.page.evaluate(() => window.zemtar.run_frames(30));
    const button = await fresh.page.$('#rewind-hold');
    const box = await button.boundingBox();
    await fresh.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await fresh.page.mouse.down();
    const held = await fresh.page.evaluate(() => window.zemtar.rewinding());
    await fresh.page.evaluate(() => window.zemtar.run_frames(30));
    await fresh.page.mouse.up();
    const again = Buffer.from(await fresh.page.evaluate(() => window.zemtar.snapshot_bytes()));
    const let_go = !(await fresh.page.evaluate(() => window.zemtar.rewinding()));
    check(held && let_go && again.equals(got), 'Hold to rewind, pressed by pointer for 30 frames, goes back as far');
    await fresh.page.close();

    // A finger on a phone: held while it stays on the button, let go when it lifts.
    const phone = await h.open_page(browser, origin, `${origin}/?manual`, { touch: true });
    await phone.page.evaluate(() => window.zemtar.run_frames(150));
    // A phone's controls are behind the Menu button: a finger opens it first.
    if (!(await phone.page.$eval('#rewind-hold', (e) => e.offsetParent !== null))) await phone.page.tap('#menu-button');
    const b = await (await phone.page.$('#rewind-hold')).boundingBox();
    const finger = await phone.page.touchscreen.touchStart(b.x + b.width / 2, b.y + b.height / 2);
    const touched = await phone.page.evaluate(() => window.zemtar.rewinding());
    await phone.page.evaluate(() => window.zemtar.run_frames(30));
    await finger.end();
    const lifted = !(await phone.page.evaluate(() => window.zemtar.rewinding()));
    const by_finger = Buffer.from(await phone.page.evaluate(() => window.zemtar.snapshot_bytes()));
    check(touched && lifted && by_finger.equals(got), 'Hold to rewind held by a finger for 30 frames: where the key ends');
    await phone.page.close();
  }

  // ---- Hold to run fast, then back to the speed before ----
  {
    await page.select('#speed', '200');
    await page.focus('#screen');
    await page.keyboard.down('ContextMenu');
    const fast = await z(() => window.zemtar.speed());
    await page.keyboard.up('ContextMenu');
    const after = await z(() => window.zemtar.speed());
    const button = await page.$('#fast-hold');
    const box = await button.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    const by_button = await z(() => window.zemtar.speed());
    await page.mouse.up();
    const released = await z(() => window.zemtar.speed());
    check(fast === 0 && after === 200 && by_button === 0 && released === 200,
      `hold to run fast: Unlimited while held (key ${fast}, button ${by_button}), 200 % after (${after}, ${released})`);
    await page.select('#speed', '100');
  }

  // ---- Save slots: saved and loaded back byte-equal, the picture a screenshot's ----
  {
    await page.focus('#screen');
    const chord = async (code, shift) => {
      await page.keyboard.down('MetaLeft');
      if (shift) await page.keyboard.down('ShiftLeft');
      await page.keyboard.press(code);
      if (shift) await page.keyboard.up('ShiftLeft');
      await page.keyboard.up('MetaLeft');
      await settled();
    };
    await frames(20);
    const saved = await snapshot();
    const shot = Buffer.from(await z(() => window.zemtar.screenshot_bytes()));
    await chord('Digit3', true);
    const kept = await z(async () => {
      const { get_slot } = await import('./saves.js');
      const k = await get_slot('default', 3);
      return k ? Array.from(k.bytes) : null;
    });
    check(kept && slot_picture(kept)?.equals(shot), 'Super+Shift+3 keeps slot 3, its picture the screenshot of that moment');
    await frames(40);
    const moved = await snapshot();
    await chord('Digit3', false);
    check(moved !== saved && (await snapshot()) === saved, 'Super+3 loads slot 3 back: the snapshot byte for byte');
    await page.click('#saves');
    await settled();
    await z(() => new Promise((r) => setTimeout(r, 100)));
    const row = await z(() => {
      const r = document.querySelector('#slots-list li[data-slot="3"]');
      return r ? [r.dataset.state, Boolean(r.querySelector('img')?.naturalWidth)] : null;
    });
    check(JSON.stringify(row) === '["good",true]', `the kept saves show slot 3 with its picture: ${JSON.stringify(row)}`);
    await page.click('#saves-close');

    // A damaged slot, and another program's: refused with a word, the machine untouched.
    for (const [what, change] of [['damaged slot', 'flip'], ['slot of another program', 'other']]) {
      await z(async (how) => {
        const { get_slot, put_slot } = await import('./saves.js');
        const k = await get_slot('default', 3);
        const bytes = new Uint8Array(k.bytes);
        if (how === 'flip') bytes[bytes.length - 100] ^= 1;
        // Kept under this program's name, saved as another's.
        await put_slot('default', 3, how === 'other' ? window.zemtar.player.saveSlot('other') : bytes);
      }, change);
      await page.focus('#screen');
      await frames(5);
      const before = await snapshot();
      await chord('Digit3', false);
      const box = await z(() => (document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent));
      check(box !== null && /not loaded/.test(box) && (await snapshot()) === before,
        `a ${what} is refused with a message (${JSON.stringify(box)}), the machine as it was`);
      await page.click('#error-ok');
    }
  }

  // ---- The marks: recording, saved, playing, ended, taken over; none in the canvas ----
  {
    const dir = path.join(work, 'comforts-recorded');
    fs.mkdirSync(dir, { recursive: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await z(() => window.zemtar.player.pause(true));
    const still = await h.canvas_rgba(page);
    await page.click('#record');
    const rec = await z(() => window.zemtar.mark());
    const with_mark = await h.canvas_rgba(page);
    await z(() => window.zemtar.player.pause(false));
    await frames(60);
    await page.click('#stop-recording');
    const saved = await z(() => window.zemtar.notice());
    check(/REC$/.test(rec) && with_mark.equals(still), `recording: the mark "${rec}" over the picture, not in the canvas`);
    check(saved === 'Saved zemtar.lvr', `Stop recording says "${saved}"`);
    const file = path.join(dir, 'zemtar.lvr');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    await (await page.$('#open')).uploadFile(file);
    await settled();
    await frames(25);
    const playing = await z(() => window.zemtar.mark());
    check(playing === 'Playing zemtar.lvr 0:00 / 0:01', `playback: the mark "${playing}"`);
    while (await z(() => window.zemtar.playing())) await frames(1);
    const ended = await z(() => window.zemtar.notice());
    check(ended === 'Playback ended' && (await z(() => window.zemtar.mark())) === '', `the end of playback says "${ended}"`);
    await (await page.$('#open')).uploadFile(file);
    await settled();
    await frames(5);
    await page.keyboard.press('KeyB');
    const took = await z(() => window.zemtar.notice());
    check(took === 'You took over' && !(await z(() => window.zemtar.playing())), `a key during playback says "${took}"`);
  }
  check(problems.length === 0, `comforts: no stray request, no console error ${problems.join('; ')}`);
  await page.close();

  // ---- A long recording opens over the frames after its choice, the machine running and the
  // mark saying how far, on the stepped clock and on the real one; then it plays, or, damaged
  // at its end, is refused with a message once that is found ----
  for (const manual of [true, false]) {
    const clock = manual ? 'the stepped clock' : 'the real clock';
    const o = await h.open_page(browser, origin, `${origin}/${manual ? '?manual' : ''}`);
    const oz = (fn, ...args) => o.page.evaluate(fn, ...args);
    if (manual) await oz(() => window.zemtar.run_frames(100));
    else await o.page.waitForFunction(() => window.zemtar.frames_run() > 100, { timeout: 20000 });
    for (const [file, good] of [[files.long_recording, true], [files.damaged_long_recording, false]]) {
      const name = path.basename(file);
      await (await o.page.$('#open')).uploadFile(file);
      const marks = [];
      let first = null, last = null, state = null;
      for (let i = 0; i < 4000; ++i) {
        state = await oz(() => ({
          mark: window.zemtar.mark(),
          frames: window.zemtar.frames_run(),
          playing: window.zemtar.playing(),
          error: document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent,
        }));
        if (state.mark.startsWith('Opening')) {
          marks.push(state.mark);
          first ??= state.frames;
          last = state.frames;
        } else if (marks.length && (good ? state.playing : state.error !== null)) break;
        if (manual) await oz(() => window.zemtar.run_frames(1));
        else await new Promise((r) => setTimeout(r, 5));
      }
      const percents = marks.map((m) => Number(/^Opening (\S+) (\d+) %$/.exec(m)?.[2] ?? NaN));
      check(marks.length > 0 && marks.every((m) => m.startsWith(`Opening ${name} `)) &&
        percents.every((v, i) => v >= (percents[i - 1] ?? 0) && v <= 100),
        `${clock}: while ${name} opens the mark says how far (${marks.length} marks, ${marks[0]} … ${marks.at(-1)})`);
      check(last > first, `${clock}: the machine runs while ${name} opens (frames ${first} to ${last})`);
      if (good) {
        await oz(() => window.zemtar.settled());
        check(state.playing && state.error === null && (await oz(() => window.zemtar.mark())).startsWith(`Playing ${name} `),
          `${clock}: once open, ${name} plays and the mark says so`);
      } else {
        check(state.error !== null && state.error.includes('damaged') && state.error.includes(name),
          `${clock}: ${name} is refused once its fault is found: ${JSON.stringify(state.error)}`);
        await o.page.click('#error-ok');
      }
    }
    check(o.problems.length === 0, `${clock}, long recordings: no stray request, no console error ${o.problems.join('; ')}`);
    await o.page.close();
  }

  // ---- ?viewonly: the keys change nothing; the end is zemtar-headless --replay's ----
  {
    server.replaced['/files/demo.lvr'] = fs.readFileSync(files.recording);
    const v = await h.open_page(browser, origin, `${origin}/?manual&viewonly&tape=files/demo.lvr`);
    let n = 0;
    while (!(await v.page.evaluate(() => window.zemtar.playing())) && n < 2000) {
      await v.page.evaluate(() => window.zemtar.run_frames(1));
      ++n;
    }
    const view_only = await v.page.evaluate(() => window.zemtar.view_only());
    await v.page.focus('#screen');
    for (let i = 0; await v.page.evaluate(() => window.zemtar.playing()); ++i) {
      if (i === 10) await v.page.keyboard.down('ArrowLeft');
      if (i === 40) await v.page.keyboard.up('ArrowLeft');
      await v.page.evaluate(() => window.zemtar.run_frames(1));
    }
    const got = Buffer.from(await v.page.evaluate(() => window.zemtar.snapshot_bytes()));
    const want = path.join(work, 'replayed.sav');
    h.headless(['--replay', files.recording, '--save-snapshot', want]);
    check(view_only && got.equals(fs.readFileSync(want)),
      '?viewonly: a key held during playback changes nothing; it ends on the snapshot of zemtar-headless --replay');
    await v.page.close();
  }
}
