// The page in Debian's chromium, side by side with zemtar-headless: scripted sessions whose
// canvas must equal the headless screenshot exactly, the page's own controls, the clock, and
// the measures (transfer size, the core's speed against native, draws on a still screen).
// Run by scripts/test.sh; on its own: node tests/web/web_test.mjs (after scripts/build_web.sh
// and the release build). ZEMTAR_WEB_BENCH_TSTATES sets the benchmark's length (0: all of it).
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';
import { gif_test } from './gif_test.mjs';
import { player_tests, startup_measure } from './player_tests.mjs';
import { program_tests } from './program_tests.mjs';
import { host_session_test } from './host_session_rows.mjs';
import { comforts_test } from './comforts_tests.mjs';
import { fuzz_params } from './fuzz_params.mjs';
import { write_long_recording } from './long_recording.mjs';

const failures = [];
let passed = 0;
function check(ok, what) {
  if (ok) ++passed;
  else failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

const work = h.temp_dir();
const demo = h.demo;
const hello = path.join(h.site, 'hello.lvt');
// Files the sessions load that the build does not make.
const files = {
  snapshot: path.join(work, 'demo-moved.sav'),
  garbage: path.join(work, 'notes.lvt'),
  too_large: path.join(work, 'huge.lvt'),
  short_snapshot: path.join(work, 'short.sav'),
  recording: path.join(work, 'demo.lvr'),
  short_recording: path.join(work, 'cut.lvr'),
  huge_recording: path.join(work, 'huge.lvr'),
  long_recording: path.join(work, 'long.lvr'),
  damaged_long_recording: path.join(work, 'damaged.lvr'),
};
h.headless(['--frames', '60', '--load', demo, '--frames', '10', '--key-down', '39', '--frames', '20',
  '--key-up', '39', '--save-snapshot', files.snapshot]);
fs.writeFileSync(files.garbage, 'This is not a tape image at all.\n');
fs.writeFileSync(files.too_large, Buffer.concat([Buffer.from('LVOV/2.0/\xd0', 'latin1'), Buffer.alloc(95000)]));
fs.writeFileSync(files.short_snapshot, fs.readFileSync(files.snapshot).subarray(0, 40000));
// 180 frame ticks: the demo loaded at the 50th, the right arrow held from the 110th to the 150th.
const recording_frames = 180;
h.headless(['--record', files.recording, '--frames', '50', '--load', demo, '--frames', '60', '--key-down', '39',
  '--frames', '40', '--key-up', '39', '--frames', '30']);
// Larger than any image, so that the page reads it to find it cut short.
fs.writeFileSync(files.short_recording, fs.readFileSync(files.recording).subarray(0, 100000));
// 15 MB of the smallest inputs (within the page's 16 MB), opened over many frames; and the same with its count of inputs
// wrong, found only at its very end.
write_long_recording(fs.readFileSync(files.recording), files.long_recording, 15);
write_long_recording(fs.readFileSync(files.recording), files.damaged_long_recording, 15, { damaged: true });
// One byte over the page's 16 MB for a recording.
fs.writeFileSync(files.huge_recording, Buffer.concat([Buffer.from('ZEMTAR/REC'), Buffer.alloc((16 << 20) - 9)]));

const russian = { KeyH: 'р', KeyE: 'у', KeyL: 'д', KeyP: 'з' };
const press = (code, hold = 4) => [['down', code], ['frames', hold], ['up', code], ['frames', hold]];
const type_help = ['KeyH', 'KeyE', 'KeyL', 'KeyP', 'Enter'].flatMap((c) => press(c));
const type_help_russian = ['KeyH', 'KeyE', 'KeyL', 'KeyP', 'Enter'].flatMap((c) => [
  ['down_as', c, russian[c] ?? null], ['frames', 4], ['up_as', c, russian[c] ?? null], ['frames', 4],
]);

// Each session runs in a fresh page (?manual: no clock) and as one zemtar-headless command line.
// differs_from: a session whose picture this one must not equal (so that keys did something).
const sessions = [
  { name: 'firmware banner', steps: [['frames', 100]] },
  { name: 'HELP typed', steps: [['frames', 100], ...type_help, ['frames', 20]], differs_from: 'firmware banner' },
  {
    name: 'HELP typed on a Russian layout: the same keys by place',
    steps: [['frames', 100], ...type_help_russian, ['frames', 20]],
    same_as: 'HELP typed',
  },
  {
    name: 'keys without the canvas focused do not reach the machine',
    steps: [['frames', 100], ['blur'], ...type_help, ['frames', 20]],
    headless_steps: [['frames', 100], ['frames', 5 * 8], ['frames', 20]],
  },
  { name: 'demo tape, no keys', steps: [['frames', 50], ['open', demo], ['frames', 10 + 30 + 20 + 12 + 6 + 5]] },
  {
    name: 'demo tape through the file input, arrow keys',
    steps: [['frames', 50], ['open', demo], ['frames', 10], ...press('ArrowLeft', 15), ...press('ArrowUp', 10),
      ['down', 'ArrowRight'], ['down', 'ArrowDown'], ['frames', 12], ['up', 'ArrowRight'], ['up', 'ArrowDown'],
      ...press('Space', 3), ['frames', 5]],
    differs_from: 'demo tape, no keys',
  },
  { name: 'a snapshot dropped on the page', steps: [['frames', 30], ['drop', files.snapshot], ['frames', 10]] },
  {
    name: 'Demo and Hello buttons, Reset, Pause',
    steps: [['frames', 40], ['click', '#hello', hello], ['frames', 20], ['click', '#demo', demo], ['frames', 10],
      ['reset'], ['frames', 30], ['pause'], ['frames', 25], ['pause'], ['frames', 5]],
  },
  {
    // Back 1 s lands after the 150th frame, with the arrow still held: the page's picture and
    // the machine going on from there are zemtar-headless's after --rewind.
    name: 'demo tape, an arrow held, Back 1 s, and on',
    steps: [['frames', 50], ['open', demo], ['frames', 60], ['down', 'ArrowRight'], ['frames', 40],
      ['up', 'ArrowRight'], ['frames', 50], ['back', '#back-1', 50], ['frames', 20]],
  },
  {
    // The timeline taken, moved 75 frames back (inside a run of frames with a key held), let go.
    name: 'demo tape, the timeline moved back, and on',
    steps: [['frames', 50], ['open', demo], ['frames', 60], ['down', 'ArrowUp'], ['frames', 30],
      ['up', 'ArrowUp'], ['frames', 60], ['timeline', 75], ['frames', 20]],
  },
  {
    // Played through exactly as zemtar-headless --replay plays it, then 20 frames of its own.
    name: 'a recording made by zemtar-headless, played to its end and on',
    steps: [['frames', 20], ['open', files.recording], ['frames', recording_frames + 20]],
    headless_args: ['--replay', files.recording, '--frames', '20'],
  },
  {
    // The up arrow after 100 of its frames ends playback there; the machine goes on with it.
    name: 'a recording dropped, a key during playback ends it',
    steps: [['frames', 20], ['drop', files.recording], ['frames', 100], ...press('ArrowUp', 10), ['frames', 20]],
    headless_args: ['--frames', '50', '--load', demo, '--frames', '50', '--key-down', '38', '--frames', '10',
      '--key-up', '38', '--frames', '30'],
    differs_from: 'a recording made by zemtar-headless, played to its end and on',
  },
  ...[
    ['not an image', files.garbage],
    ['too large', files.too_large],
    ['an incomplete snapshot', files.short_snapshot],
    ['a recording cut short', files.short_recording],
  ].map(([what, file]) => ({
    name: `a bad file (${what}): the message shown, the machine unchanged`,
    steps: [['frames', 60], ['open', file], ['dismiss'], ...press('KeyH'), ['frames', 10]],
    error_file: file,
  })),
];

async function run_in_page(browser, origin, session) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const cdp = await page.createCDPSession();
  const vk = async (code) => page.evaluate((c) => window.zemtar.vk_for_code(c), code);
  const headless_args = [];
  let error_text = null;
  await page.focus('#screen');
  for (const [op, a, b] of session.steps) {
    switch (op) {
      case 'frames':
        await page.evaluate((n) => window.zemtar.run_frames(n), a);
        headless_args.push('--frames', String(a));
        break;
      case 'down':
      case 'up':
        if (op === 'down') await page.keyboard.down(a);
        else await page.keyboard.up(a);
        headless_args.push(op === 'down' ? '--key-down' : '--key-up', String(await vk(a)));
        break;
      case 'down_as':
      case 'up_as': {
        // The key at this place as another layout names it: code stays, key and text change.
        const key = b ?? a;
        const params = { type: op === 'down_as' ? 'keyDown' : 'keyUp', code: a, key };
        if (op === 'down_as' && b) params.text = b;
        if (a === 'Enter') Object.assign(params, { key: 'Enter', windowsVirtualKeyCode: 13 });
        await cdp.send('Input.dispatchKeyEvent', params);
        headless_args.push(op === 'down_as' ? '--key-down' : '--key-up', String(await vk(a)));
        break;
      }
      case 'open': {
        const input = await page.$('#open');
        await input.uploadFile(a);
        await page.evaluate(() => window.zemtar.settled());
        headless_args.push('--load', a);
        break;
      }
      case 'drop': {
        const bytes = fs.readFileSync(a).toString('base64');
        await page.evaluate(
          (data, name) => {
            const dt = new DataTransfer();
            dt.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
            document.getElementById('stage').dispatchEvent(
              new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
          },
          bytes,
          path.basename(a),
        );
        await page.evaluate(() => window.zemtar.settled());
        headless_args.push('--load', a);
        break;
      }
      case 'click':
        await page.click(a);
        await page.evaluate(() => window.zemtar.settled());
        headless_args.push('--load', b);
        break;
      case 'reset':
        await page.click('#reset');
        headless_args.push('--reset');
        break;
      case 'pause':
        await page.click('#pause');
        headless_args.push('--pause');
        break;
      case 'back':
        await page.click(a);
        headless_args.push('--rewind', String(b));
        break;
      case 'timeline':
        await page.evaluate((back) => {
          const t = document.getElementById('timeline');
          t.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
          t.value = String(Number(t.max) - back);
          t.dispatchEvent(new Event('input', { bubbles: true }));
          t.dispatchEvent(new Event('change', { bubbles: true }));
        }, a);
        headless_args.push('--rewind', String(a));
        break;
      case 'blur':
        await page.evaluate(() => document.activeElement.blur());
        break;
      case 'dismiss':
        error_text = await page.evaluate(() =>
          document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent);
        await page.click('#error-ok');
        break;
      default:
        throw new Error(`unknown step ${op}`);
    }
  }
  const rgba = await h.canvas_rgba(page);
  const title = await page.title();
  await page.close();
  return { rgba, headless_args, error_text, problems, title };
}

function headless_args_for(steps) {
  return steps.flatMap(([op, a]) => (op === 'frames' ? ['--frames', String(a)] : []));
}

async function sessions_test(browser, origin) {
  const pictures = new Map();
  for (const session of sessions) {
    const run = await run_in_page(browser, origin, session);
    const shot = path.join(work, `${pictures.size}.png`);
    const args = session.headless_args ??
      (session.headless_steps ? headless_args_for(session.headless_steps) : run.headless_args);
    const native = h.headless([...args, '--screenshot', shot]);
    const expected = h.png_rgba(shot).rgba;
    pictures.set(session.name, expected);
    const diff = h.first_difference(run.rgba, expected);
    check(diff === null, `${session.name}: canvas equals zemtar-headless${diff ? ` (${diff})` : ''}`);
    check(run.problems.length === 0, `${session.name}: no stray request, no console error ${run.problems.join('; ')}`);
    if (session.differs_from)
      check(h.first_difference(expected, pictures.get(session.differs_from)) !== null,
        `${session.name}: the picture differs from "${session.differs_from}"`);
    if (session.same_as)
      check(h.first_difference(run.rgba, pictures.get(session.same_as)) === null,
        `${session.name}: the picture equals "${session.same_as}"`);
    if (session.error_file) {
      // zemtar-headless says "Zemtar: MESSAGE: PATH."; the page shows the desktop's box text.
      const line = native.stderr.trim();
      const prefix = 'Zemtar: ';
      const suffix = `: ${session.error_file}.`;
      const message = line.startsWith(prefix) && line.endsWith(suffix) ? line.slice(prefix.length, -suffix.length) : null;
      const want = `${message}.\n${path.basename(session.error_file)}`;
      check(message !== null && run.error_text === want,
        `${session.name}: the page shows ${JSON.stringify(run.error_text)}, headless said ${JSON.stringify(line)}`);
    }
    const dropped = session.steps.find(([op]) => op === 'drop');
    if (dropped)
      check(run.title === path.basename(dropped[1]), `${session.name}: the title shows the dropped file (${run.title})`);
  }
}

// Record and Stop recording: the .lvr downloaded plays in zemtar-headless to the page's picture
// at the stop; a recording over the page's bound is refused before it is read.
async function recording_test(browser, origin) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const dir = path.join(work, 'recorded');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const buttons = () => page.evaluate(() => ['record', 'stop-recording'].map((id) => document.getElementById(id).disabled));
  const frames = (n) => page.evaluate((k) => window.zemtar.run_frames(k), n);
  await frames(30);
  const before = await buttons();
  await page.click('#record');
  const during = await buttons();
  await frames(20);
  await (await page.$('#open')).uploadFile(demo);
  await page.evaluate(() => window.zemtar.settled());
  await page.focus('#screen');
  await frames(40);
  await page.keyboard.down('ArrowLeft');
  await frames(25);
  await page.keyboard.up('ArrowLeft');
  await frames(15);
  await page.click('#stop-recording');
  const after = await buttons();
  const rgba = await h.canvas_rgba(page);
  check(JSON.stringify([before, during, after]) === JSON.stringify([[false, true], [true, false], [false, true]]),
    `Record and Stop recording take turns: ${JSON.stringify([before, during, after])}`);
  const file = path.join(dir, 'demo.lvr');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  const shot = path.join(work, 'recorded.png');
  const replay = fs.existsSync(file) ? h.headless(['--replay', file, '--screenshot', shot]) : null;
  const diff = replay && replay.status === 0 ? h.first_difference(rgba, h.png_rgba(shot).rgba) : 'no replay';
  check(diff === null, `recorded on the page: zemtar-headless --replay of demo.lvr ends on the page's picture${diff ? ` (${diff})` : ''}`);

  await (await page.$('#open')).uploadFile(files.huge_recording);
  await page.evaluate(() => window.zemtar.settled());
  const text = await page.evaluate(() =>
    document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent);
  check(text === 'File too large.\nhuge.lvr', `a recording over 16 MB: the page shows ${JSON.stringify(text)}`);
  check(problems.length === 0, `recording: no stray request, no console error ${problems.join('; ')}`);
  await page.close();
}

// Save snapshot and Screenshot download the same bytes that zemtar-headless writes.
async function downloads_test(browser, origin) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const dir = path.join(work, 'downloads');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await h.load_demo_and_move(page);
  await page.click('#save');
  await page.click('#shot');
  const wait_for = async (name) => {
    for (let i = 0; i < 100 && !fs.existsSync(path.join(dir, name)); ++i) await new Promise((r) => setTimeout(r, 50));
    return fs.existsSync(path.join(dir, name)) ? fs.readFileSync(path.join(dir, name)) : Buffer.alloc(0);
  };
  const sav = await wait_for('zemtar.sav');
  const png = await wait_for('zemtar.png');
  const want_sav = path.join(work, 'want.sav');
  const want_png = path.join(work, 'want.png');
  h.headless(['--frames', '50', '--load', demo, '--key-down', '39', '--frames', '15', '--key-up', '39', '--frames', '5',
    '--save-snapshot', want_sav, '--screenshot', want_png]);
  check(sav.length === 82205 && sav.equals(fs.readFileSync(want_sav)),
    `Save snapshot downloads the ${sav.length}-byte snapshot zemtar-headless writes`);
  check(png.length > 0 && png.equals(fs.readFileSync(want_png)), 'Screenshot downloads the PNG zemtar-headless writes');
  check(problems.length === 0, `downloads: no stray request, no console error ${problems.join('; ')}`);
  await page.close();
}

// What the page leaves to the browser, and what it keeps for the machine.
async function shortcuts_test(browser, origin) {
  const { page } = await h.open_page(browser, origin, `${origin}/?manual`);
  await page.evaluate(() => {
    window.__seen = [];
    window.addEventListener('keydown', (e) => window.__seen.push([e.code, e.ctrlKey, e.defaultPrevented]));
  });
  await page.focus('#screen');
  for (const k of ['Space', 'Tab', 'ArrowUp', 'Backspace', 'F5', 'F11', 'F12']) await page.keyboard.press(k);
  await page.keyboard.down('ControlLeft');
  for (const k of ['KeyW', 'KeyT', 'KeyL', 'KeyR']) await page.keyboard.press(k);
  await page.keyboard.up('ControlLeft');
  const seen = await page.evaluate(() => window.__seen);
  const prevented = (code, ctrl = false) => seen.find(([c, k]) => c === code && k === ctrl)?.[2];
  for (const k of ['Space', 'Tab', 'ArrowUp', 'Backspace', 'F5'])
    check(prevented(k) === true, `${k} on the canvas goes to the machine only`);
  for (const k of ['F11', 'F12']) check(prevented(k) === false, `${k} stays the browser's`);
  for (const k of ['KeyW', 'KeyT', 'KeyL', 'KeyR'])
    check(prevented(k, true) === false, `Ctrl+${k.slice(3)} stays the browser's`);

  // The zoom: the largest integer that fits, and TV (4:3) widening the same rows.
  const size = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.width, r.height];
  });
  for (const [w, hgt, ratio] of [[1024, 768, 1], [1600, 1200, 1], [500, 420, 1], [1024, 768, 1.5], [1280, 900, 1.25]]) {
    await page.setViewport({ width: w, height: hgt, deviceScaleFactor: ratio });
    await page.select('#aspect', 'square');
    const [sw, sh] = (await size()).map((x) => x * ratio);
    await page.select('#aspect', 'tv');
    const [tw, th] = (await size()).map((x) => x * ratio);
    // In device pixels: every machine pixel is zoom x zoom of them.
    const zoom = Math.round(sh / 256);
    // Layout rounds to 1/64 of a CSS pixel; the picture snaps to whole device pixels after it.
    const near = (x, y) => Math.abs(x - y) < 0.1;
    check(zoom >= 1 && near(sh, 256 * zoom) && near(sw, sh) && near(th, sh) && near(tw, Math.round((sh * 4) / 3)) &&
      sh <= hgt * ratio && tw <= w * ratio,
      `${w}x${hgt} window at ${ratio} device pixels a pixel: square ${sw}x${sh}, TV ${tw}x${th} device pixels`);
  }
  // A phone turned from a wide view to a narrow one: the canvas, wider than the new screen until
  // the fit, must not keep the widened layout's zoom and hang off the left edge.
  await page.select('#aspect', 'square');
  for (const [w, hgt] of [[1200, 1000], [360, 640], [1200, 1000], [400, 900]]) {
    await page.setViewport({ width: w, height: hgt, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
    // The resize events and the fit come before the next frames; a page still zoomed out to
    // show an overhanging canvas fails below.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.waitForFunction(() => window.visualViewport.scale === 1, { timeout: 2000 }).catch(() => {});
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.left, b.right];
    });
    check(r[0] >= 0 && r[1] <= w, `phone view ${w}x${hgt}: the canvas spans ${r[0]}..${r[1]}, on screen`);
  }
  await page.setViewport({ width: 1024, height: 768 });
  await page.close();
}

// The clock with a stand-in requestAnimationFrame: 50 ticks a second at any refresh rate,
// a few at most after a long gap, and no canvas update on a still screen.
async function clock_test(browser, origin) {
  for (const hz of [60, 120, 144]) {
    const page = await h.fake_clock_page(browser, `${origin}/`);
    const after_second = await page.evaluate((hz) => {
      window.__advance(1000 / hz, 1);  // the first callback only sets the clock
      const before = window.zemtar.frames_run();
      window.__advance(1000 / hz, hz);
      return window.zemtar.frames_run() - before;
    }, hz);
    check(after_second >= 49 && after_second <= 50, `${hz} Hz display: ${after_second} frame ticks in a second`);
    const after_gap = await page.evaluate(() => {
      const before = window.zemtar.frames_run();
      window.__advance(5000, 1);  // the tab was hidden for five seconds
      return window.zemtar.frames_run() - before;
    });
    check(after_gap <= 4, `${hz} Hz display: ${after_gap} frames caught up after a 5 s gap`);
    if (hz === 60) {
      // The demo waits for a key: nothing on its screen changes.
      await page.click('#demo');
      await page.evaluate(() => window.zemtar.settled());
      const updates = await page.evaluate(() => {
        window.__advance(1000 / 60, 30);
        const before = window.zemtar.canvas_updates();
        window.__advance(1000 / 60, 300);
        return window.zemtar.canvas_updates() - before;
      });
      check(updates === 0, `still screen: ${updates} canvas updates in 5 s of ticks`);
    }
    await page.close();
  }
}

// Speed: frames a second of 60 Hz animation frames runs at each speed of the page's menu.
async function speed_test(browser, origin) {
  const page = await h.fake_clock_page(browser, `${origin}/`);
  for (const [speed, low, high] of [['50', 24, 25], ['200', 98, 100], ['400', 196, 200], ['0', 401, Infinity], ['100', 49, 50]]) {
    await page.select('#speed', speed);
    const frames = await page.evaluate(() => {
      window.__advance(1000 / 60, 1);
      const before = window.zemtar.frames_run();
      window.__advance(1000 / 60, 60);
      return window.zemtar.frames_run() - before;
    });
    check(frames >= low && frames <= high, `speed ${speed === '0' ? 'Unlimited' : speed + '%'}: ${frames} frames in a second`);
  }
  await page.close();
}

// Paste text: typed on the machine's keys, the picture as zemtar-headless --type draws it; Ctrl+V
// on the screen types the clipboard; Stop typing shows only while typing.
async function paste_test(browser, origin) {
  const text = 'HELP\n';
  for (const how of ['dialog', 'clipboard']) {
    const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
    await page.evaluate(() => window.zemtar.run_frames(100));
    const stop_hidden = () => page.$eval('#stop-typing', (e) => e.hidden);
    if (how === 'dialog') {
      await page.click('#paste');
      await page.type('#paste-text', 'HELP');
      await page.keyboard.press('Enter');
      await page.click('#paste-type');
    } else {
      await page.evaluate((t) => {
        const dt = new DataTransfer();
        dt.setData('text/plain', t);
        document.getElementById('screen').dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
      }, text);
    }
    check(await page.evaluate(() => window.zemtar.typing()) && !(await stop_hidden()),
      `paste (${how}): typing, with Stop typing shown`);
    const typed = await page.evaluate(() => {
      let n = 0;
      while (window.zemtar.typing() && n < 5000) {
        window.zemtar.run_frames(1);
        ++n;
      }
      window.zemtar.run_frames(20);
      return n;
    });
    check(await stop_hidden(), `paste (${how}): Stop typing hidden once typed`);
    const shot = path.join(work, `paste-${how}.png`);
    // The typist's last frame ends the text before it runs: headless runs it with the 20 after.
    h.headless(['--frames', '100', '--type', text, '--frames', '21', '--screenshot', shot]);
    const diff = h.first_difference(await h.canvas_rgba(page), h.png_rgba(shot).rgba);
    check(diff === null, `paste (${how}): ${typed} frames of typing, canvas equals zemtar-headless --type${diff ? ` (${diff})` : ''}`);
    check(problems.length === 0, `paste (${how}): no console error ${problems.join('; ')}`);
    await page.close();
  }
}

// The on-screen keyboard and the key map: a press holds a place while held, a right-click holds
// Shift for the next key, the map full puts Minus where the firmware types '-', a bad map is the
// desktop's message; and keys typed on the screen keyboard reach the firmware's line as typed.
async function keyboard_test(browser, origin) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  await page.evaluate(() => window.zemtar.run_frames(100));
  const held = (p) => page.evaluate((q) => window.zemtar.player.placeHeld(q), p);
  check(await page.$eval('#keyboard-box', (e) => e.hidden), 'keyboard: hidden on a mouse screen until asked');
  await page.click('#keyboard-button');
  check(!(await page.$eval('#keyboard-box', (e) => e.hidden)), 'keyboard: the button shows it');
  const key = (p) => `#keyboard-box .zk-key[data-place="${p}"]`;
  const label = await page.$eval(key(6 * 8 + 4), (e) => [e.textContent, e.getAttribute('aria-label')].join('|'));
  check(label === 'A|A', `keyboard: A is labelled with its legend, and named so ("${label}")`);
  const centre = async (p) => {
    await page.$eval(key(p), (e) => e.scrollIntoView({ block: 'center' }));
    const b = await (await page.$(key(p))).boundingBox();
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  // A (main 6 4) pressed and let go; the second matrix's F3 place too.
  for (const p of [6 * 8 + 4, 64 + 11]) {
    const [x, y] = await centre(p);
    await page.mouse.move(x, y);
    await page.mouse.down();
    const down = await held(p);
    await page.mouse.up();
    check(down && !(await held(p)), `keyboard: place ${p} held while pressed, let go after`);
  }
  // Right-click Shift, click L: both held during the click, both let go after it.
  const [sx, sy] = await centre(7 * 8);
  await page.mouse.click(sx, sy, { button: 'right' });
  const shift_latched = await held(7 * 8);
  const [lx, ly] = await centre(2 * 8 + 2);
  await page.mouse.move(lx, ly);
  await page.mouse.down();
  const both = (await held(7 * 8)) && (await held(2 * 8 + 2));
  await page.mouse.up();
  check(shift_latched && both && !(await held(7 * 8)) && !(await held(2 * 8 + 2)),
    'keyboard: a right-clicked Shift holds for the next key and goes with it');

  // The map full: Minus presses main 0 3; the machine's table again: the every-other-key place.
  await page.select('#keymap', 'full');
  await page.waitForFunction(() => document.querySelector('#keyboard-box .zk-key[data-place="3"]').title.endsWith(': -'));
  await page.focus('#screen');
  await page.keyboard.down('Minus');
  const on_full = await held(3);
  await page.keyboard.up('Minus');
  // The clock stands in this page: a few frames, so that the program sees each change.
  await page.evaluate(() => window.zemtar.run_frames(3));
  await page.select('#keymap', 'machine');
  await page.focus('#screen');
  await page.keyboard.down('Minus');
  const on_table = (await held(7 * 8 + 2)) && !(await held(3));
  await page.keyboard.up('Minus');
  check(on_full && on_table, 'keyboard: the map full puts Minus on main 0 3, the machine table on main 7 2');

  // A bad map file: the message names its line and file, and the map in use stays.
  const bad = path.join(work, 'bad.keymap');
  fs.writeFileSync(bad, 'KeyA = main 6 4\nKeyB = main 9 9\n');
  await (await page.$('#keymap-file')).uploadFile(bad);
  await page.waitForFunction(() => !document.getElementById('error').hidden);
  const message = await page.$eval('#error-text', (e) => e.textContent);
  check(message === 'Bad key map line 2.\nbad.keymap', `keyboard: a bad map says "${message}"`);
  await page.click('#error-ok');

  check(problems.length === 0, `keyboard: no console error ${problems.join('; ')}`);
  await page.close();

  // A phone: the keyboard is there at once.
  const phone = await h.open_page(browser, origin, `${origin}/?manual`, { touch: true });
  check(!(await phone.page.$eval('#keyboard-box', (e) => e.hidden)), 'keyboard: shown at once on a touch screen');
  await phone.page.close();
}

// Paused, the page stays paused over Back 1 s and over the timeline let go.
async function pause_test(browser, origin) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  await page.evaluate(() => window.zemtar.run_frames(150));
  await page.click('#pause');
  await page.click('#back-1');
  const after_back = await page.evaluate(() => [window.zemtar.paused(), document.getElementById('pause').getAttribute('aria-pressed')]);
  const before = await page.evaluate(() => window.zemtar.snapshot_bytes().join());
  await page.evaluate(() => window.zemtar.run_frames(10));
  const still = (await page.evaluate(() => window.zemtar.snapshot_bytes().join())) === before;
  check(after_back[0] === true && after_back[1] === 'true' && still, `pause: Back 1 s keeps the machine paused (${after_back})`);
  await page.focus('#timeline');
  await page.evaluate(() => {
    const t = document.getElementById('timeline');
    t.value = String(Number(t.max) - 20);
    t.dispatchEvent(new Event('input'));
    t.dispatchEvent(new Event('change'));
  });
  check(await page.evaluate(() => window.zemtar.paused()), 'pause: the timeline let go keeps the machine paused');
  check(problems.length === 0, `pause: no console error ${problems.join('; ')}`);
  await page.close();
}

// Every key within a finger's reach: at each size the keys of HELP and Enter are on the screen,
// uncovered, and tapped with touch events they type the help listing that zemtar-headless shows
// for the same keys.
async function reach_test(browser, origin) {
  const keys = [['H', 72], ['E', 69], ['L', 76], ['P', 80], ['Enter', 13]];
  const shot = path.join(work, 'reach-help.png');
  h.headless(['--frames', '100', ...keys.flatMap(([, vk]) => ['--key-down', String(vk), '--frames', '4',
    '--key-up', String(vk), '--frames', '4']), '--frames', '20', '--screenshot', shot]);
  const listing = h.png_rgba(shot).rgba;
  for (const [w, hgt, mobile] of [[390, 844, true], [844, 390, true], [768, 1024, true], [1200, 900, false]]) {
    const what = `reach ${w}x${hgt}`;
    const viewport = { width: w, height: hgt, hasTouch: true, isMobile: mobile };
    const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`, { viewport });
    await page.evaluate(() => window.zemtar.run_frames(100));
    // Where a finger lands on an element: its centre, if that point shows it, inside the view.
    const target = (selector) => page.evaluate((sel) => {
      const e = document.querySelector(sel);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      const inside = r.width > 0 && x >= 0 && y >= 0 && x <= innerWidth && y <= innerHeight;
      const hit = inside && document.elementFromPoint(x, y);
      return hit && e.contains(hit) ? { x, y, width: r.width, height: r.height } : null;
    }, selector);
    const tap = async (selector) => {
      const at = await target(selector);
      if (at) await page.touchscreen.tap(at.x, at.y);
      return at;
    };
    if (await page.$eval('#keyboard-box', (e) => e.hidden)) {
      if (!(await target('#keyboard-button'))) await tap('#menu-button');
      await tap('#keyboard-button');
    }
    const missed = [];
    let smallest = Infinity;
    for (const [name] of keys) {
      const at = await target(`#keyboard-box .zk-key[aria-label="${name}"]`);
      if (!at) {
        missed.push(name);
        continue;
      }
      smallest = Math.min(smallest, at.width, at.height);
      // A finger rests on the key for a few frames.
      const touch = await page.touchscreen.touchStart(at.x, at.y);
      await page.evaluate(() => window.zemtar.run_frames(4));
      await touch.end();
      await page.evaluate(() => window.zemtar.run_frames(4));
    }
    await page.evaluate(() => window.zemtar.run_frames(20));
    const scrolled = await page.evaluate(() => scrollY !== 0 || scrollX !== 0);
    check(missed.length === 0 && !scrolled, `${what}: every key of HELP and Enter on the screen${missed.length ? `, not ${missed}` : ''}`);
    // 24 CSS pixels: the least target size that the accessibility guidelines allow.
    check(smallest >= 24, `${what}: the smallest of those keys is ${Math.round(smallest)} px across`);
    const diff = h.first_difference(await h.canvas_rgba(page), listing);
    check(diff === null, `${what}: HELP and Enter tapped show the help listing${diff ? ` (${diff})` : ''}`);
    check(problems.length === 0, `${what}: no console error ${problems.join('; ')}`);
    await page.close();
  }
}

// A file given with the page loads once the firmware has started: the firmware's start sets the
// words that say where a tape without addresses goes, so the monitor reports the load and the
// bytes lie at 8000h. A file the user opens before that stays.
async function load_at_start_test(browser, origin) {
  const tape = Array.from(fs.readFileSync(hello));
  const body = tape.slice(16, tape.length - 1);
  const ram_8000 = (snap) => snap.slice(0x11 + 0x8000, 0x11 + 0x8000 + body.length);
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  await page.evaluate((t) => window.zemtar.load_at_start(t, 'hello.lvt'), tape);
  await page.evaluate(() => window.zemtar.run_frames(2));
  const early = ram_8000(await page.evaluate(() => window.zemtar.snapshot_bytes()));
  check(early.some((b, i) => b !== body[i]), 'load at start: not loaded while the firmware starts');
  // A frame at a time, as the page's clock runs them.
  await page.evaluate(() => {
    for (let i = 0; i < 60; ++i) window.zemtar.run_frames(1);
  });
  const late = ram_8000(await page.evaluate(() => window.zemtar.snapshot_bytes()));
  check(late.every((b, i) => b === body[i]), 'load at start: the bytes at 8000h once it has started');
  const shot = path.join(work, 'load-at-start.png');
  h.headless(['--frames', '12', '--load', hello, '--frames', '20', '--screenshot', shot]);
  // Text row 3, "Loaded ... bytes at 8000-...": 8 rows of 256 RGBA pixels.
  const row = (rgba) => Array.from(rgba.slice(3 * 8 * 256 * 4, 4 * 8 * 256 * 4));
  const same = JSON.stringify(row(await h.canvas_rgba(page))) === JSON.stringify(row(h.png_rgba(shot).rgba));
  check(same, 'load at start: the monitor reports the load as zemtar-headless shows it');
  check(problems.length === 0, `load at start: no console error ${problems.join('; ')}`);
  await page.close();

  const second = await h.open_page(browser, origin, `${origin}/?manual`);
  await second.page.evaluate((t) => window.zemtar.load_at_start(t, 'hello.lvt'), tape);
  await second.page.click('#demo');
  await second.page.evaluate(() => window.zemtar.settled());
  await second.page.evaluate(() => window.zemtar.run_frames(60));
  const kept = ram_8000(await second.page.evaluate(() => window.zemtar.snapshot_bytes()));
  check(kept.some((b, i) => b !== body[i]), 'load at start: a file the user opens first stays');
  await second.page.close();

  // A recording given with the page (as tape= gives it) plays once the firmware has started,
  // through to the picture zemtar-headless --replay ends on.
  const third = await h.open_page(browser, origin, `${origin}/?manual`);
  await third.page.evaluate((t) => window.zemtar.load_at_start(t, 'demo.lvr'), Array.from(fs.readFileSync(files.recording)));
  const ticks = await third.page.evaluate(() => {
    let before = 0;
    let during = 0;
    for (; !window.zemtar.playing() && before < 100; ++before) window.zemtar.run_frames(1);
    for (; window.zemtar.playing() && during < 1000; ++during) window.zemtar.run_frames(1);
    return [before, during];
  });
  const replayed = path.join(work, 'load-at-start-replay.png');
  h.headless(['--replay', files.recording, '--screenshot', replayed]);
  const diff = h.first_difference(await h.canvas_rgba(third.page), h.png_rgba(replayed).rgba);
  check(ticks[0] < 100 && ticks[1] >= recording_frames - 1 && diff === null,
    `load at start: a recording plays (after ${ticks[0]} frames, for ${ticks[1]}) to zemtar-headless --replay's picture${diff ? ` (${diff})` : ''}`);
  check(third.problems.length === 0, `load at start, a recording: no console error ${third.problems.join('; ')}`);
  await third.page.close();
}

// The page in the browser's language, a choice in its menu kept across a reload only once made,
// and the core's errors in the page's language.
async function language_test(browser, origin) {
  // The messages the page's scripts show: t('...'), PlayerError('...') and the fetch failures.
  const messages = new Set();
  for (const f of fs.readdirSync(h.site).filter((n) => n.endsWith('.js') && !/^zemtar-(core|asm)\.js$/.test(n))) {
    const source = fs.readFileSync(path.join(h.site, f), 'utf8');
    for (const m of source.matchAll(/\b(?:t|PlayerError)\(\s*'((?:[^'\\]|\\.)+)'/g)) messages.add(m[1].replace(/\\'/g, "'"));
    for (const m of source.matchAll(/^\s+\w+: '(The [^']+ could not be fetched\.)',$/gm)) messages.add(m[1]);
  }
  const texts = async (page) =>
    page.evaluate(() => ['reset', 'paste', 'hint'].map((id) => document.getElementById(id).textContent.trim()));
  const rows = [
    { languages: ['ru-RU', 'ru', 'en'], want: 'ru', reset: 'Сбросить процессор', error: 'Это не образ кассеты и не снимок состояния.' },
    { languages: ['uk'], want: 'uk', reset: 'Скинути процесор', error: 'Це не образ касети й не знімок стану.' },
    { languages: ['de-DE', 'uk-UA'], want: 'uk', reset: 'Скинути процесор', error: 'Це не образ касети й не знімок стану.' },
    { languages: ['de-DE', 'fr'], want: 'en', reset: 'Reset CPU', error: 'Not a tape image or snapshot.' },
  ];
  for (const row of rows) {
    const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`, { languages: row.languages });
    const what = `language (${row.languages.join(',')})`;
    check(await page.evaluate(() => window.zemtar.language()) === row.want && (await texts(page))[0] === row.reset,
      `${what}: the page in ${row.want}`);
    const input = await page.$('#open');
    await input.uploadFile(files.garbage);
    await page.evaluate(() => window.zemtar.settled());
    const shown = await page.$eval('#error-text', (e) => e.textContent);
    check(shown === `${row.error}\nnotes.lvt`, `${what}: the error box reads ${JSON.stringify(shown)}`);
    check(await page.evaluate(() => localStorage.length) === 0, `${what}: nothing kept without a choice`);
    const missing = await page.evaluate((m) => window.zemtar.missing_texts(m), [...messages]);
    check(missing.length === 0, `${what}: every text of the page translated ${JSON.stringify(missing)}`);
    check(problems.length === 0, `${what}: no console error ${problems.join('; ')}`);
    await page.close();
  }
  // The texts the page shares with the window come from the window's translations alone.
  const i18n = await import(path.join(h.site, 'i18n.js'));
  const shadowed = i18n.shadowed_texts();
  check(shadowed.length === 0, `language: no text of the page's own tables is also the window's ${JSON.stringify(shadowed)}`);
  // A choice: at once, and after a reload; "Browser" forgets it.
  const { page } = await h.open_page(browser, origin, `${origin}/?manual`, { languages: ['ru'] });
  await page.select('#language', 'en');
  check((await texts(page))[0] === 'Reset CPU' && (await page.evaluate(() => document.documentElement.lang)) === 'en',
    'language: English chosen, the texts at once');
  await page.select('#language', 'uk');
  check((await texts(page))[0] === 'Скинути процесор', 'language: Ukrainian chosen after English');
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  check((await texts(page))[0] === 'Скинути процесор' && (await page.$eval('#language', (e) => e.value)) === 'uk',
    'language: the choice kept across a reload');
  await page.select('#language', '');
  check((await texts(page))[0] === 'Сбросить процессор' && (await page.evaluate(() => localStorage.getItem('zemtar-language'))) === null,
    'language: Browser again forgets the choice');
  await page.close();
}

// A user's own ROM image: used at once, kept across a reload only when the box is ticked, and
// a bad one reported like the desktop does.
async function rom_test(browser, origin) {
  const own = path.join(work, 'own.dat');
  const bytes = fs.readFileSync(h.web_rom);
  const at = bytes.indexOf('Zemtar monitor');
  bytes.write('Zemtar MYTEST ', at, 'latin1');
  fs.writeFileSync(own, bytes);
  const short_rom = path.join(work, 'short.dat');
  fs.writeFileSync(short_rom, bytes.subarray(0, 9000));
  const picture = (args) => {
    const shot = path.join(work, 'rom.png');
    const r = h.headless([...args, '--frames', '100', '--screenshot', shot]);
    return { rgba: h.png_rgba(shot).rgba, stderr: r.stderr.trim() };
  };
  const builtin = picture([]).rgba;
  const own_picture = picture(['--rom', own]).rgba;
  const short = picture(['--rom', short_rom]);
  check(h.first_difference(builtin, own_picture) !== null, 'own ROM: its banner differs from the built-in one');

  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const frames_then_canvas = async () => {
    await page.evaluate(() => window.zemtar.run_frames(100));
    return h.canvas_rgba(page);
  };
  const reload = async () => {
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  };
  const choose = async (file) => {
    await (await page.$('#rom')).uploadFile(file);
    await page.evaluate(() => window.zemtar.settled());
  };
  await choose(own);
  check(h.first_difference(await frames_then_canvas(), own_picture) === null, 'own ROM: chosen, the machine starts on it');
  await reload();
  check(h.first_difference(await frames_then_canvas(), builtin) === null, 'own ROM, box not ticked: a reload is back on the built-in firmware');
  await page.click('#keep-rom');
  await choose(own);
  await reload();
  check(h.first_difference(await frames_then_canvas(), own_picture) === null, 'own ROM, box ticked: kept across a reload');
  await page.click('#builtin');
  check(h.first_difference(await frames_then_canvas(), builtin) === null, 'Built-in firmware: back on the free firmware');
  await reload();
  check(h.first_difference(await frames_then_canvas(), builtin) === null, 'Built-in firmware: the kept image is forgotten');

  await choose(short_rom);
  const text = await page.evaluate(() => document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent);
  const suffix = `: ${short_rom}.`;
  const message = short.stderr.startsWith('Zemtar: ') && short.stderr.endsWith(suffix)
    ? short.stderr.slice(8, -suffix.length) : null;
  check(message !== null && text === `${message}.\nshort.dat`, `a short ROM image: the page shows ${JSON.stringify(text)}, headless said ${JSON.stringify(short.stderr)}`);
  await page.click('#error-ok');
  check(h.first_difference(await frames_then_canvas(), short.rgba) === null, 'a short ROM image: the machine runs as zemtar-headless does');

  // A kept image that cannot be decoded: the page starts on the built-in firmware, says so
  // once and forgets it.
  const shown = () => page.evaluate(() => document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent);
  const kept_now = () => page.evaluate(() => [localStorage.getItem('zemtar.rom'), document.getElementById('keep-rom').checked]);
  for (const stored of ['{"name":"own.dat","data":"@@ not base64 @@"}', '{"name":', '{"name":"own.dat","data":7}']) {
    await page.evaluate((s) => localStorage.setItem('zemtar.rom', s), stored);
    await reload();
    const said = await shown();
    check(said === 'The ROM image kept in this browser could not be read, so it is forgotten.', `kept ROM ${stored}: the page says ${JSON.stringify(said)}`);
    check(JSON.stringify(await kept_now()) === '[null,false]', `kept ROM ${stored}: forgotten, the box unticked`);
    await page.click('#error-ok');
    check(h.first_difference(await frames_then_canvas(), builtin) === null, `kept ROM ${stored}: the built-in firmware runs`);
    await reload();
    check((await shown()) === null, `kept ROM ${stored}: said once`);
  }
  // Keep it, where the storage has no room: said on the page, the box unticked.
  await choose(own);
  await page.evaluate(() => {
    Storage.prototype.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  await page.click('#keep-rom');
  const full = await shown();
  check(full === 'The ROM image is too large to keep in this browser.', `keep a ROM too large to store: the page says ${JSON.stringify(full)}`);
  check(JSON.stringify(await kept_now()) === '[null,false]', 'keep a ROM too large to store: the box unticked, nothing kept');
  await page.click('#error-ok');

  check(problems.length === 0, `ROM images: no stray request, no console error ${problems.join('; ')}`);
  await page.evaluate(() => localStorage.clear());
  await page.close();
}

// The benchmark's module (the core with the 8080EXM harness) in a page of its own. run(program,
// max) runs a program (base64) there for at most max T-states (0: to its end) and gives its
// T-states, the seconds of the call and what it printed.
async function exm_page(browser, origin) {
  const { page } = await h.open_page(browser, origin, `${origin}/bench/`, { wait_ready: false });
  await page.evaluate(async () => {
    const { default: create } = await import('/bench/zemtar-exm.js');
    const m = await create();
    window.__run_exm = (data, max) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const p = m._malloc(bytes.length);
      m.HEAPU8.set(bytes, p);
      const start = performance.now();
      const tstates = m._zemtar_exm(p, bytes.length, Number(max));
      const seconds = (performance.now() - start) / 1000;
      m._free(p);
      const q = m._zemtar_exm_output();
      const output = String.fromCharCode(...m.HEAPU8.subarray(q, q + m._zemtar_exm_output_size()));
      return { tstates, seconds, rate: tstates / seconds, output };
    };
  });
  const run = (program, max) => page.evaluate((data, x) => window.__run_exm(data, x), program, max);
  return { page, run };
}

// The processor tests for CP/M, run by the core in the browser through the benchmark's module,
// print what the expected files say (the program's output, without the totals line).
async function exerciser_test(browser, origin) {
  const dir = path.join(root_shared(), 'cpu_tests');
  if (!fs.existsSync(dir)) {
    console.log(`skip the processor tests in the browser: ${dir} is missing (shared test data)`);
    return;
  }
  const { page, run } = await exm_page(browser, origin);
  for (const name of ['TST8080', '8080PRE', 'CPUTEST']) {
    const program = fs.readFileSync(path.join(dir, `${name}.COM`)).toString('base64');
    const expected_file = fs.readFileSync(path.join(dir, 'expected', `${name}.txt`), 'latin1');
    const expected = expected_file.slice(0, expected_file.lastIndexOf('\n*** totals:'));
    const printed = (await run(program, 4e9)).output;
    check(printed === expected, `${name} in the browser prints the expected output` +
      (printed === expected ? '' : `; it printed ${JSON.stringify(printed.slice(0, 300))}`));
  }
  await page.close();
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// What the page fetches at start (start_fetches_test holds it to that), and the demo tapes its
// first click fetches: the transfer the page's size check counts.
const START_FILES = ['index.html', 'zemtar.js', 'i18n.js', 'texts.js', 'player.js', 'keyboard.js', 'saves.js', 'comforts.js',
  'sources.js', 'params.js', 'style.css', 'manifest.webmanifest', 'icon.svg', 'sw.js', 'zemtar-core.js', 'zemtar-core.wasm', 'demo.lvt', 'hello.lvt'];
// Fetched at their first use only: the Program panel and its assembler when the panel is first
// shown (or a link opens a source), Capture GIF's writer at the first capture.
const ASSEMBLER_FILES = ['program.js', 'assembler.js', 'zemtar-asm.js', 'zemtar-asm.wasm'];
const GIF_FILES = ['gif.js', 'gifenc.js'];

// The page fetches nothing at start beyond START_FILES, on a desktop and on a phone (whose
// on-screen keyboard shows at once); the assembler comes when the Program panel is first shown,
// and assembles there.
async function start_fetches_test(browser) {
  const server = await h.serve();
  for (const touch of [false, true]) {
    const what = touch ? 'a phone' : 'a desktop';
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/`, { wait_ready: false, touch });
    // Every request seen, none answered by the offline copy that the first load installs.
    await page.setBypassServiceWorker(true);
    const fetched = new Set();
    page.on('request', (r) => {
      const u = new URL(r.url());
      if (u.origin === server.origin) fetched.add(u.pathname === '/' ? 'index.html' : u.pathname.slice(1));
    });
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 20000 });
    await page.waitForFunction(() => window.zemtar.frames_run() >= 100, { timeout: 20000 });
    await page.evaluate(() => window.zemtar.settled());
    const at_start = [...fetched].sort();
    const beyond = at_start.filter((f) => !START_FILES.includes(f));
    check(beyond.length === 0 && at_start.includes('zemtar-core.wasm') && at_start.includes('sources.js'),
      `${what}: at start the page fetches only files its transfer counts (${at_start.join(' ')})`);
    const shown_keyboard = await page.evaluate(() => window.zemtar.keyboard() !== null);
    check(shown_keyboard === touch, `${what}: the on-screen keyboard ${touch ? 'shows' : 'waits'} at start`);

    const status = await h.run_program(page, '        ORG 9000h\nloop:   JMP loop\n        END loop\n');
    const missing = ASSEMBLER_FILES.filter((f) => !fetched.has(f));
    check(missing.length === 0 && status === 'Assembled; running.' && (await page.evaluate(() => window.zemtar.loaded_at())) !== null,
      `${what}: the Program panel fetches itself and the assembler at its first use, and Run assembles and loads (${JSON.stringify(status)}${missing.length ? `; not fetched: ${missing}` : ''})`);
    check(!GIF_FILES.some((f) => fetched.has(f)), `${what}: Capture GIF's writer is not fetched before a capture`);
    check(problems.length === 0, `${what}: the start and the first Run, no console error ${problems.join('; ')}`);
    await page.close();
  }
  await server.close();
}

// The address reader, fuzzed for a few seconds: no fault on any address (fuzz_params.mjs).
async function params_fuzz_test() {
  const r = await fuzz_params({ runs: 200000 });
  check(r.failures.length === 0, `the address reader, fuzzed with ${r.runs} addresses (seed ${r.seed}): no fault${r.failures.length ? `; ${r.failures.join('; ')}` : ''}`);
}

// Measures, printed and not asserted (except the size, which is no timing).
async function measures(browser, origin) {
  let total = 0;
  const parts = START_FILES.map((n) => {
    const size = h.gzip_size(path.join(h.site, n));
    total += size;
    return `${n} ${size}`;
  });
  console.log(`measure: transfer (gzip -9): ${parts.join(', ')}; total ${total} bytes`);
  check(total < 150 * 1024, `the page, its module and the firmware transfer in ${(total / 1024).toFixed(1)} KB compressed (under 150 KB)`);
  // Fetched at their first use only.
  for (const [what, list] of [["the Program panel's assembler, fetched at the panel's first use", ASSEMBLER_FILES],
    ["Capture GIF's writer, fetched at the first capture", GIF_FILES]]) {
    const sizes = list.map((n) => h.gzip_size(path.join(h.site, n)));
    console.log(`measure: ${what}: ${list.map((n, i) => `${n} ${sizes[i]}`).join(', ')}; total ${sizes.reduce((a, b) => a + b)} bytes (gzip -9)`);
  }
  await startup_measure(browser, origin);

  // Wall-clock mode: the real requestAnimationFrame for two seconds on a still screen.
  {
    const { page } = await h.open_page(browser, origin, `${origin}/`);
    await page.click('#demo');
    await page.evaluate(() => window.zemtar.settled());
    await new Promise((r) => setTimeout(r, 500));
    const before = await page.evaluate(() => [window.zemtar.frames_run(), window.zemtar.canvas_updates()]);
    await new Promise((r) => setTimeout(r, 2000));
    const after = await page.evaluate(() => [window.zemtar.frames_run(), window.zemtar.canvas_updates()]);
    console.log(`measure: real clock, still demo screen, 2 s: ${after[0] - before[0]} frame ticks, ${after[1] - before[1]} canvas updates`);
    await page.close();
  }

  const program_path = path.join(root_shared(), 'cpu_tests/8080EXM.COM');
  if (!fs.existsSync(program_path)) {
    console.log(`measure: 8080EXM skipped: ${program_path} is missing (shared test data)`);
    return;
  }
  const native = path.join(h.release_bin, 'zemtar_exm');
  if (!fs.existsSync(native)) {
    console.log(`measure: 8080EXM skipped: no ${native} (the release build with its benchmarks)`);
    return;
  }
  const tstates = process.env.ZEMTAR_WEB_BENCH_TSTATES ?? '2000000000';
  const program = fs.readFileSync(program_path).toString('base64');
  const { page, run } = await exm_page(browser, origin);
  const run_web = (max) => run(program, max);
  // A short run first, so that the browser has compiled the module's code fully.
  await run_web('200000000');
  const ratios = [];
  for (let round = 0; round < 5; ++round) {
    const n = JSON.parse(h.run_native([native, program_path, tstates]));
    const w = await run_web(tstates);
    ratios.push(w.rate / n.rate);
    console.log(`measure: 8080EXM round ${round + 1}: native ${(n.rate / 1e6).toFixed(0)} MT/s (${n.seconds.toFixed(2)} s), ` +
      `browser ${(w.rate / 1e6).toFixed(0)} MT/s (${w.seconds.toFixed(2)} s), ratio ${(w.rate / n.rate).toFixed(3)}`);
  }
  console.log(`measure: 8080EXM (${tstates === '0' ? 'whole program' : `${tstates} T-states`}), browser/native: ` +
    `min ${Math.min(...ratios).toFixed(3)}, median ${median(ratios).toFixed(3)} (goal: at least 0.5)`);
  await page.close();
}

function root_shared() {
  return process.env.ZEMTAR_SHARED_DIR ?? path.join(path.resolve(h.root), '../shared');
}

const server = await h.serve();
const { browser, close } = await h.launch();
// ZEMTAR_WEB_ONLY=measures runs the measures alone, =player the player's tests alone, =host the
// host session's rows alone, =comforts the comforts' alone, =program the Program panel's alone,
// =keys the keyboard's;
// ZEMTAR_WEB_MEASURE=0 leaves the measures out.
const only = process.env.ZEMTAR_WEB_ONLY;
try {
  if (only === 'player') await player_tests(browser, server, check, work, files);
  else if (only === 'host') await host_session_test(browser, server.origin, work, check);
  else if (only === 'comforts') await comforts_test(browser, server, check, work, files);
  else if (only === 'program') {
    await start_fetches_test(browser);
    await program_tests(browser, server, check, work);
  } else if (only === 'keys') {
    await keyboard_test(browser, server.origin);
    await reach_test(browser, server.origin);
  }
  else if (only !== 'measures') {
    await params_fuzz_test();
    await sessions_test(browser, server.origin);
    await downloads_test(browser, server.origin);
    await recording_test(browser, server.origin);
    await gif_test(browser, server.origin, check, work);
    await shortcuts_test(browser, server.origin);
    await clock_test(browser, server.origin);
    await speed_test(browser, server.origin);
    await paste_test(browser, server.origin);
    await keyboard_test(browser, server.origin);
    await reach_test(browser, server.origin);
    await pause_test(browser, server.origin);
    await start_fetches_test(browser);
    await load_at_start_test(browser, server.origin);
    await host_session_test(browser, server.origin, work, check);
    await comforts_test(browser, server, check, work, files);
    await language_test(browser, server.origin);
    await rom_test(browser, server.origin);
    await exerciser_test(browser, server.origin);
    await player_tests(browser, server, check, work, files);
    await program_tests(browser, server, check, work);
  }
  if (process.env.ZEMTAR_WEB_MEASURE !== '0') await measures(browser, server.origin);
} finally {
  await close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`web tests: ${passed} passed, ${failures.length} failed`);
for (const f of failures) console.log(`  failed: ${f}`);
process.exit(failures.length ? 1 : 0);
