// The page as a player: the address's parameters, the script API from an embedding page, quick
// saves kept across a reload, the offline copy, phone-sized views. Run from web_test.mjs.
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const ready = (page) => page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 20000 });
const error_text = (page) =>
  page.evaluate(() => (document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent));
// A file that cannot be had, asked for on purpose, is no fault.
const real_problems = (problems) =>
  problems.filter((p) => !p.includes('status of 404') && !p.includes('Failed to load resource') && !p.startsWith('request'));

// Steps frames one call at a time (the jobs that follow a load run between calls) until the
// link's load is in, then until the typist is done, then `after` more. Returns the frame of the
// load.
async function run_link(page, after) {
  for (let i = 0; i < 600 && (await page.evaluate(() => window.zemtar.loaded_at())) === null; ++i)
    await page.evaluate(() => window.zemtar.run_frames(1));
  const loaded_at = await page.evaluate(() => window.zemtar.loaded_at());
  for (let i = 0; i < 3000 && (await page.evaluate(() => window.zemtar.typing())); ++i)
    await page.evaluate(() => window.zemtar.run_frames(1));
  await page.evaluate((n) => window.zemtar.run_frames(n), after);
  return loaded_at;
}

function headless_picture(work, args) {
  const shot = path.join(work, 'link.png');
  const r = h.headless([...args, '--screenshot', shot]);
  return { rgba: h.png_rgba(shot).rgba, stderr: r.stderr.trim() };
}

// A tape or a snapshot by link, typed text after it: the canvas equals zemtar-headless given the
// same file at the same frame and the same text.
async function link_test(browser, server, check, work, files) {
  server.replaced['/files/demo-moved.sav'] = fs.readFileSync(files.snapshot);
  const hello = path.join(h.site, 'hello.lvt');
  const cases = [
    { name: 'tape by link, autotype', query: '?manual&tape=hello.lvt&autotype=HELP%0A', file: hello, text: 'HELP\n' },
    { name: 'the same in the # part, the address absolute', query: `?manual#tape=${server.origin}/hello.lvt&autotype=HELP%0A`, file: hello, text: 'HELP\n' },
    { name: 'snapshot by link', query: '?manual&snapshot=files/demo-moved.sav', file: files.snapshot },
  ];
  // Another host: one that allows the page by CORS, one that does not.
  const allowing = await h.serve({ headers: { 'access-control-allow-origin': '*' } });
  const other = await h.serve();
  cases.push({ name: 'a tape from another host that allows it', query: `?manual&tape=${allowing.origin}/hello.lvt`, file: hello });
  for (const c of cases) {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/${c.query}`, { also: [allowing.origin] });
    const loaded_at = await run_link(page, 20);
    // zemtar-headless --type runs the frames of typing but the last, which the page runs too.
    const args = ['--frames', String(loaded_at), '--load', c.file];
    if (c.text) args.push('--type', c.text, '--frames', '21');
    else args.push('--frames', '20');
    const want = headless_picture(work, args).rgba;
    const diff = h.first_difference(await h.canvas_rgba(page), want);
    check(loaded_at > 0 && diff === null,
      `${c.name}: loaded at frame ${loaded_at}, once the firmware waits for keys; canvas equals zemtar-headless${diff ? ` (${diff})` : ''}`);
    check(problems.length === 0 && (await error_text(page)) === null, `${c.name}: no message, no stray request ${problems.join('; ')}`);
    await page.close();
  }
  {
    const url = `${other.origin}/hello.lvt`;
    const { page } = await h.open_page(browser, server.origin, `${server.origin}/?manual&tape=${url}`, { also: [other.origin] });
    let shown = null;
    for (let i = 0; i < 100 && shown === null; ++i) {
      await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.zemtar.run_frames(5)), 10)));
      shown = await error_text(page);
    }
    check(shown === `The tape could not be fetched.\n${url}` && (await page.evaluate(() => window.zemtar.loaded_at())) === null,
      `a tape from another host that does not allow it: ${JSON.stringify(shown)}`);
    await page.close();
  }
  await allowing.close();
  await other.close();
}

// Bad parameters and files that cannot be had: the desktop's message with the file's name, and
// nothing run or fetched that the link asked for beyond the page's own host.
async function bad_link_test(browser, server, check, work, files) {
  server.replaced['/files/notes.lvt'] = fs.readFileSync(files.garbage);
  const garbage = headless_picture(work, ['--frames', '10', '--load', files.garbage]).stderr;
  const core_message = garbage.slice('Zemtar: '.length, -`: ${files.garbage}.`.length);
  const cases = [
    ['a tape not there', 'tape=missing.lvt', 'The tape could not be fetched.\nmissing.lvt'],
    ['a script for a tape', 'tape=javascript:window.__ran=1', 'The tape could not be fetched.\njavascript:window.__ran=1'],
    ['data for a snapshot', 'snapshot=data:,x', 'The snapshot could not be fetched.\ndata:,x'],
    ['a ROM image from a host that does not allow it', 'rom=http://example.invalid/bios.dat', 'The ROM image could not be fetched.\nhttp://example.invalid/bios.dat'],
    ['a file that is no tape', 'tape=files/notes.lvt', `${core_message}.\nnotes.lvt`],
    ['a speed there is not', 'speed=37', 'The address parameter is not understood.\nspeed=37'],
    ['a zoom that is no number', 'zoom=%3Cb%3E', 'The address parameter is not understood.\nzoom=<b>'],
    ['an aspect there is not', 'aspect=round', 'The address parameter is not understood.\naspect=round'],
  ];
  for (const [what, query, want] of cases) {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual&${query}`);
    // The fetch comes in while frames run; the load waits for the firmware's start after it.
    for (let i = 0; i < 60 && (await error_text(page)) === null; ++i)
      await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.zemtar.run_frames(10)), 10)));
    const shown = await error_text(page);
    const ran = await page.evaluate(() => window.__ran !== undefined || document.querySelector('b') !== null);
    // Only the page's own host is asked: the harness aborts any other and says so.
    const other = problems.filter((p) => p.startsWith('request to another host')).length;
    check(shown === want && !ran, `a bad link (${what}): the page shows ${JSON.stringify(shown)}`);
    check(real_problems(problems).length === 0 && other <= 1, `a bad link (${what}): no console error ${problems.join('; ')}`);
    await page.close();
  }
  // In the page's language, the file's name as it was given.
  {
    const { page } = await h.open_page(browser, server.origin, `${server.origin}/?manual&tape=missing.lvt&zoom=9`, { languages: ['uk'] });
    const shown = [];
    for (let i = 0; i < 100 && shown.length < 2; ++i) {
      await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.zemtar.run_frames(5)), 10)));
      const text = await error_text(page);
      if (text !== null) {
        shown.push(text);
        await page.click('#error-ok');
      }
    }
    check(shown.join('|') === 'Незрозумілий параметр посилання.\nzoom=9|Не вдалося отримати касету.\nmissing.lvt',
      `a bad link in Ukrainian: ${JSON.stringify(shown)}`);
    await page.close();
  }
  // Text typed from the address is only ever typed.
  const { page } = await h.open_page(browser, server.origin,
    `${server.origin}/?manual&autotype=${encodeURIComponent('<img src=x onerror="window.__ran=1">')}`);
  await page.evaluate(() => window.zemtar.run_frames(200));
  check(await page.evaluate(() => window.__ran === undefined && !document.querySelector('img')),
    'autotype with markup: typed on the keys, nothing of it in the page');
  await page.close();
}

// speed, aspect, zoom, embed and sandbox, each as the address gives it.
async function look_test(browser, server, check) {
  for (const [speed, low, high] of [['400', 196, 200], ['max', 401, Infinity], ['50', 24, 25]]) {
    const page = await h.fake_clock_page(browser, `${server.origin}/?speed=${speed}`);
    // Frames in a second of 60 Hz refreshes, counted from the first one.
    const frames = await page.evaluate(() => {
      window.__advance(1000 / 60, 1);
      const before = window.zemtar.frames_run();
      window.__advance(1000 / 60, 60);
      return window.zemtar.frames_run() - before;
    });
    const shown = await page.$eval('#speed', (e) => e.value);
    check(frames >= low && frames <= high && shown === (speed === 'max' ? '0' : speed),
      `speed=${speed}: ${frames} frames in a second, the menu shows ${shown}`);
    await page.close();
  }
  const size = (page) => page.$eval('#screen', (e) => [e.getBoundingClientRect().width, e.getBoundingClientRect().height]);
  for (const [query, w, hgt] of [['zoom=2', 512, 512], ['zoom=1&aspect=tv', 341, 256], ['aspect=tv&zoom=3', 1024, 768]]) {
    const { page } = await h.open_page(browser, server.origin, `${server.origin}/?manual&${query}`);
    await page.setViewport({ width: 1400, height: 1000 });
    const [sw, sh] = await size(page);
    check(Math.abs(sw - w) < 1 && Math.abs(sh - hgt) < 1, `${query}: the screen is ${sw}x${sh} CSS pixels (want ${w}x${hgt})`);
    await page.close();
  }

  {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual&embed`);
    const look = await page.evaluate(() => ({
      header: getComputedStyle(document.querySelector('header')).display,
      hint: getComputedStyle(document.getElementById('hint')).display,
      background: getComputedStyle(document.body).backgroundColor,
      root: getComputedStyle(document.documentElement).backgroundColor,
      screen: document.getElementById('screen').getBoundingClientRect().height,
    }));
    check(look.header === 'none' && look.hint === 'none' && look.background === 'rgba(0, 0, 0, 0)' &&
      look.root === 'rgba(0, 0, 0, 0)' && look.screen >= 256,
    `embed: the picture alone on a transparent page (${JSON.stringify(look)})`);
    check(problems.length === 0, `embed: no console error ${problems.join('; ')}`);
    await page.close();
  }
  {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual&sandbox`);
    const shown = await page.evaluate(() =>
      ['open-button', 'demo', 'hello', 'rom-nav', 'hint', 'reset', 'quick-save'].map((id) => document.getElementById(id).offsetParent !== null));
    await page.evaluate(() => window.zemtar.run_frames(60));
    await page.evaluate(async () => {
      const bytes = await (await fetch('demo.lvt')).arrayBuffer();
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], 'demo.lvt'));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await page.evaluate(() => window.zemtar.settled());
    check(shown.join() === 'false,false,false,false,false,true,true',
      `sandbox: no Open, no tapes of its own, no ROM image, no hint; Reset and Quick save stay (${shown})`);
    const demo_in = await page.evaluate(() => window.zemtar.loaded_at() !== null);
    check(!demo_in && (await page.title()) === 'Zemtar', 'sandbox: a file dropped on the page is not loaded');
    check(problems.length === 0, `sandbox: no console error ${problems.join('; ')}`);
    await page.close();
  }
}

// The script API from an embedding page of its own: two players, each its own machine.
async function api_test(browser, server, check, work) {
  server.replaced['/api-test.html'] = Buffer.from(`<!doctype html><meta charset="utf-8"><title>api</title>
<div id="a" style="width:300px;height:300px"></div><div id="b" style="width:800px;height:600px"></div>
<script type="module">
import { createPlayer } from './player.js';
window.a = await createPlayer(document.getElementById('a'), { clock: false });
window.b = await createPlayer(document.getElementById('b'), { clock: false, aspect: 'tv' });
// A load waits for a frame in which the program waits for keys: frames a time until it is in.
window.step_until = async (player, promise) => {
  let done = false;
  const result = promise.finally(() => (done = true));
  for (let i = 0; i < 600 && !done; ++i) {
    await new Promise((r) => setTimeout(r, 0));
    if (!done) player.run_frames(1);
  }
  return result;
};
window.done = true;
</script>`);
  const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/api-test.html`, { wait_ready: false });
  await page.waitForFunction(() => window.done === true, { timeout: 20000 });
  const demo = h.demo;
  const shot = (args) => {
    const file = path.join(work, 'api.png');
    h.headless([...args, '--screenshot', file]);
    return fs.readFileSync(file);
  };
  const png = async (who) => Buffer.from(await page.evaluate((w) => Array.from(window[w].screenshot()), who));

  const loaded_at = await page.evaluate(async () => {
    a.run_frames(60);
    await step_until(a, a.load('demo.lvt'));
    a.run_frames(30);
    b.run_frames(100);
    return a.loadedAt();
  });
  check(loaded_at > 60 && (await png('a')).equals(shot(['--frames', String(loaded_at), '--load', demo, '--frames', '30'])),
    `API: load(url) in the first player (in at frame ${loaded_at}), its screenshot() is the PNG zemtar-headless writes`);
  check((await png('b')).equals(shot(['--frames', '100'])), 'API: the second player is untouched by the first: its own banner');

  // type(), pause(), onFrame(), snapshot() and load(bytes) across the players.
  const r = await page.evaluate(async () => {
    let seen = 0;
    const off = b.onFrame((f) => (seen += f.frames));
    // type() resolves once typed: the frames run meanwhile.
    const typed = b.type('HELP\n');
    await new Promise((r) => setTimeout(r, 0));
    let n = 0;
    while (b.typing() && n < 3000) {
      b.run_frames(1);
      ++n;
    }
    await typed;
    b.run_frames(20);
    const seen_while_on = seen;
    off();
    b.run_frames(5);
    b.pause(true);
    const before = b.snapshot();
    b.run_frames(10);
    const still = b.snapshot().every((x, i) => x === before[i]);
    b.pause(false);
    const sav = b.snapshot();
    await a.load(sav, { name: 'b.sav', now: true });
    a.run_frames(1);
    b.run_frames(1);
    let bad_speed = null;
    try {
      b.setSpeed(37);
    } catch (e) {
      bad_speed = e.message;
    }
    let bad_url = null;
    await a.load('nothere.lvt', { now: true }).catch((e) => (bad_url = e.message));
    return { typed: n + 20, seen_while_on, seen_after: seen, still, sav_length: sav.length, bad_speed, bad_url };
  });
  check(r.seen_while_on === r.typed && r.seen_after === r.typed,
    `API: onFrame saw ${r.seen_while_on} of ${r.typed} frames, and none after its unsubscribe (${r.seen_after})`);
  check(r.still && r.sav_length === 82205, 'API: pause(true) holds the machine; snapshot() is the 82205-byte snapshot');
  check((await png('a')).equals(await png('b')), "API: load(bytes) of the second player's snapshot gives the first its picture");
  // After the typing: 20 frames, 5, 10 paused (none), 1.
  check((await png('b')).equals(shot(['--frames', '100', '--type', 'HELP\n', '--frames', String(1 + 20 + 5 + 1)])),
    'API: type() in the second player types as zemtar-headless --type');
  check(r.bad_speed === 'There is no such speed.\n37' && r.bad_url === 'The tape could not be fetched.\nnothere.lvt',
    `API: setSpeed(37) throws ${JSON.stringify(r.bad_speed)}, a load that fails rejects ${JSON.stringify(r.bad_url)}`);

  const sizes = await page.evaluate(() => [a.canvas, b.canvas].map((c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]));
  check(sizes[0][0] === 256 && sizes[0][1] === 256 && Math.abs(sizes[1][0] - 512 * 4 / 3) < 1 && sizes[1][1] === 512,
    `API: each player fits its element, the second 4:3 (${JSON.stringify(sizes)})`);
  const after = await page.evaluate(() => {
    a.reset();
    a.destroy();
    const before = b.frames_run();
    b.run_frames(3);
    return { empty: document.getElementById('a').children.length === 0, ran: b.frames_run() - before };
  });
  check(after.empty && after.ran === 3, 'API: destroy() takes the first player off its element; the second runs on');
  check(real_problems(problems).length === 0, `API: no console error ${problems.join('; ')}`);
  await page.close();

  // The example in docs/: two players side by side, each on its own clock.
  const ex = await h.open_page(browser, server.origin, `${server.origin}/embed-example.html`, { wait_ready: false });
  await ex.page.waitForFunction(() => window.players && window.players.right.frames_run() > 150, { timeout: 20000 });
  const running = await ex.page.evaluate(async () => {
    const { left, right } = window.players;
    return [left.program(), right.program(), document.querySelectorAll('canvas').length];
  });
  check(running.join() === 'demo.lvt,hello.lvt,2', `docs/embed-example.html: two players, each with its tape (${running})`);
  check(ex.problems.length === 0, `docs/embed-example.html: no console error ${ex.problems.join('; ')}`);
  await ex.page.close();
}

// The player's promises on the real clock: started waits for the autotype to be typed, a type()
// asked for meanwhile waits its turn, and the screen shows both texts as zemtar-headless types
// them; Paste text tells of the characters no key types once they are typed.
async function promises_test(browser, server, check, work) {
  server.replaced['/promises.html'] = Buffer.from(`<!doctype html><meta charset="utf-8"><title>promises</title>
<div id="p" style="width:300px;height:300px"></div><div id="q" style="width:300px;height:300px"></div><div id="r"></div>
<script type="module">
import { createPlayer } from './player.js';
// A player that cannot start leaves its element as it was.
window.rejected = await createPlayer(document.getElementById('r'), { speed: 37 }).then(
  () => null, (e) => [e.message, document.getElementById('r').children.length]);
// One with the autotype alone: started means typed.
const alone = await createPlayer(document.getElementById('q'), { tape: 'hello.lvt', autotype: 'HELP\\n' });
window.alone = await alone.started.then(() => [alone.typing(), alone.program()]);
const player = await createPlayer(document.getElementById('p'), { tape: 'hello.lvt', autotype: 'HELP\\n' });
window.player = player;
const order = [];
const later = player.type('HELP\\n').then(() => order.push(['later', player.typing()]));
player.started.then((failure) => order.push(['started', player.typing(), failure]));
await player.started;
await later;
// Twenty frames more, and the screen holds still.
await new Promise((resolve) => {
  let frames = 0;
  const off = player.onFrame((f) => {
    frames += f.frames;
    if (frames >= 20) {
      off();
      resolve();
    }
  });
});
window.order = order;
window.done = true;
</script>`);
  const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/promises.html`, { wait_ready: false });
  await page.waitForFunction(() => window.done === true, { timeout: 60000 });
  const rejected = await page.evaluate(() => window.rejected);
  check(JSON.stringify(rejected) === JSON.stringify(['There is no such speed.\n37', 0]),
    `promises: a createPlayer() that fails rejects and leaves no box behind (${JSON.stringify(rejected)})`);
  const alone = await page.evaluate(() => window.alone);
  check(JSON.stringify(alone) === JSON.stringify([false, 'hello.lvt']), `promises: started once the autotype is typed (${JSON.stringify(alone)})`);
  const order = await page.evaluate(() => window.order);
  check(JSON.stringify(order) === JSON.stringify([['started', true, null], ['later', false]]),
    `promises: a type() asked before started waits its turn: typing when started, typed after it (${JSON.stringify(order)})`);
  const png = Buffer.from(await page.evaluate(() => Array.from(window.player.screenshot())));
  const file = path.join(work, 'promises.png');
  h.headless(['--frames', '60', '--load', path.join(h.site, 'hello.lvt'), '--type', 'HELP\nHELP\n', '--frames', '30', '--screenshot', file]);
  check(png.equals(fs.readFileSync(file)), 'promises: on the real clock, the screen shows the autotype and the later text, both whole');
  check(real_problems(problems).length === 0, `promises: no console error ${problems.join('; ')}`);
  await page.close();

  // The page's own link on its real clock: the tape, then the text typed whole.
  {
    const link = await h.open_page(browser, server.origin, `${server.origin}/#tape=hello.lvt&autotype=HELP%0A`);
    await link.page.waitForFunction(() => window.zemtar.loaded_at() !== null && !window.zemtar.typing(), { timeout: 60000 });
    await link.page.evaluate(() => new Promise((r) => {
      const end = window.zemtar.frames_run() + 20;
      const off = window.zemtar.player.onFrame((f) => f.total >= end && (off(), r()));
    }));
    const shot = Buffer.from(await link.page.evaluate(() => window.zemtar.screenshot_bytes()));
    const want = path.join(work, 'link-real.png');
    h.headless(['--frames', '60', '--load', path.join(h.site, 'hello.lvt'), '--type', 'HELP\n', '--frames', '30', '--screenshot', want]);
    check(shot.equals(fs.readFileSync(want)), 'tape and autotype by link on the real clock: the screen as zemtar-headless shows it');
    check(real_problems(link.problems).length === 0, `tape and autotype by link on the real clock: no console error ${link.problems.join('; ')}`);
    await link.page.close();
  }

  // Paste text with two characters that no key types, on the page's own clock, in two languages.
  for (const [languages, want] of [
    [['en'], '2 characters of the text have no key on this machine and were skipped.'],
    [['uk'], 'Для 2 символів тексту на цій машині немає клавіш, їх пропущено.'],
  ]) {
    const paste = await h.open_page(browser, server.origin, `${server.origin}/`, { languages });
    await paste.page.click('#paste');
    await paste.page.type('#paste-text', 'H\u20acL\u20ac');
    await paste.page.click('#paste-type');
    await paste.page.waitForFunction(() => !document.getElementById('error').hidden, { timeout: 30000 });
    const shown = await paste.page.evaluate(() => [document.getElementById('error-text').textContent, window.zemtar.typing()]);
    check(shown[0] === want && shown[1] === false, `Paste text (${languages}): once typed, the page says ${JSON.stringify(shown[0])}`);
    await paste.page.close();
  }
}

// Quick save and Quick load keep one snapshot per program in the browser, across a reload; the
// list of kept saves downloads and deletes them.
async function saves_test(browser, server, check, work) {
  const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual`);
  const dir = path.join(work, 'kept');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const demo = h.demo;
  await page.click('#quick-load');
  await page.evaluate(() => window.zemtar.settled());
  check((await error_text(page)) === 'No quick save for this program yet.\ndefault.sav', 'Quick load with nothing kept: the message names the save');
  await page.click('#error-ok');
  await h.load_demo_and_move(page);
  const saved = await h.canvas_rgba(page);
  const saved_bytes = Buffer.from(await page.evaluate(() => window.zemtar.snapshot_bytes()));
  await page.click('#quick-save');
  await page.evaluate(() => window.zemtar.settled());

  await page.reload();
  await ready(page);
  await page.evaluate(() => window.zemtar.run_frames(50));
  await (await page.$('#open')).uploadFile(demo);
  await page.evaluate(() => window.zemtar.settled());
  await page.evaluate(() => window.zemtar.run_frames(40));
  const moved_on = h.first_difference(await h.canvas_rgba(page), saved) !== null;
  await page.click('#quick-load');
  await page.evaluate(() => window.zemtar.settled());
  const back = await page.evaluate(() => window.zemtar.snapshot_bytes());
  check(moved_on && Buffer.from(back).equals(saved_bytes) && (await error_text(page)) === null,
    'Quick save survives a reload: Quick load of the same program brings the machine back exactly');

  await page.click('#saves');
  await page.evaluate(() => window.zemtar.settled());
  const names = await page.$$eval('#saves-list .save-name', (l) => l.map((e) => e.textContent));
  await page.click('#saves-list .save-download');
  const file = path.join(dir, 'demo.sav');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  check(names.join() === 'demo.sav' && fs.existsSync(file) && fs.readFileSync(file).equals(saved_bytes),
    `Kept saves: listed (${names}), Download gives the kept snapshot`);
  await page.click('#saves-list .save-delete');
  await page.evaluate(() => window.zemtar.settled());
  const left = await page.evaluate(() => [document.querySelectorAll('#saves-list li').length, document.getElementById('saves-none').hidden]);
  await page.click('#saves-close');
  await page.click('#quick-load');
  await page.evaluate(() => window.zemtar.settled());
  check(left[0] === 0 && left[1] === false && (await error_text(page)) === 'No quick save for this program yet.\ndemo.sav',
    'Kept saves: Delete forgets it, and Quick load says so');
  check(problems.length === 0, `saves: no console error ${problems.join('; ')}`);
  await page.close();
}

// Offline: once opened, the page starts again with the server gone; a new build's service
// worker replaces the old cache; the page can be installed.
async function offline_test(browser, check) {
  const server = await h.serve();
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${server.origin}/`);
  await ready(page);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.reload();
  await ready(page);
  const controlled = await page.evaluate(() => navigator.serviceWorker.controller !== null);
  const first = await page.evaluate(() => caches.keys());
  const sw = fs.readFileSync(path.join(h.site, 'sw.js'), 'utf8');
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(controlled && first.length === 1 && /^zemtar-[0-9a-f]{16}$/.test(first[0]) && sw.includes(`'${first[0]}'`),
    `offline: the service worker keeps the page in ${first}`);
  check(installabilityErrors.length === 0, `offline: the page can be installed ${JSON.stringify(installabilityErrors)}`);

  // A new build: another hash, and a file of the page changed. The open page keeps its build
  // (its files from its own cache) and says that a new one is there; reloaded, it takes the new
  // one and the old cache goes.
  const manifest = fs.readFileSync(path.join(h.site, 'manifest.webmanifest'), 'utf8');
  const newer = manifest.replace('"Zemtar"', '"Zemtar (new build)"');
  server.replaced['/manifest.webmanifest'] = Buffer.from(newer);
  server.replaced['/sw.js'] = Buffer.from(sw.replace(first[0], 'zemtar-00000000feedbeef'));
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 20000 });
  const kept = await page.evaluate(async () => ({
    caches: (await caches.keys()).sort().join(),
    manifest: await (await fetch('manifest.webmanifest')).text(),
    note: document.getElementById('update').textContent.trim(),
  }));
  check(kept.manifest === manifest && kept.caches.includes(first[0]) && kept.note.startsWith('A new version of Zemtar is ready.'),
    `offline: an open page keeps its build while a new one waits, and says so (${kept.caches}; "${kept.note}")`);
  // The reloaded page hands over to the new build and loads again: asked between the two, the
  // page may be gone, so the question is asked again.
  await page.reload();
  let caches_now = '';
  for (let i = 0; i < 100 && caches_now !== 'zemtar-00000000feedbeef'; ++i) {
    await new Promise((r) => setTimeout(r, 200));
    caches_now = await page.evaluate(async () => (await caches.keys()).join()).catch(() => '');
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null && window.zemtar, { timeout: 20000 });
  await ready(page);
  const taken = await page.evaluate(async () => await (await fetch('manifest.webmanifest')).text());
  check(taken === newer && caches_now === 'zemtar-00000000feedbeef',
    `offline: reloaded, the page takes the new build and the old cache goes (${caches_now})`);

  await server.close();
  await page.reload();
  await ready(page);
  await page.waitForFunction(() => window.zemtar.canvas_updates() > 0, { timeout: 20000 });
  check(errors.length === 0, `offline: the page reloads and draws with the server gone ${errors.join('; ')}`);
  // What the page fetches at a first use is kept offline too: the Program panel and its assembler.
  const status = await h.run_program(page, '        ORG 9000h\nloop:   JMP loop\n        END loop\n');
  check(status === 'Assembled; running.' && errors.length === 0,
    `offline: with the server gone the Program panel assembles and runs (${JSON.stringify(status)}) ${errors.join('; ')}`);
  await page.close();
}

// Phone-sized views: the screen fits after every resize and rotation, and the page never scrolls.
async function phone_test(browser, server, check) {
  const { page } = await h.open_page(browser, server.origin, `${server.origin}/?manual`);
  const views = [
    [390, 844, false], [844, 390, true], [320, 480, false], [480, 320, true], [768, 1024, false], [1024, 768, true],
  ];
  for (const [width, height, landscape] of views) {
    await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: landscape });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const v = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      // The picture's own box: the room the rest of the page leaves it.
      const box = document.getElementById('picture-box');
      const s = document.scrollingElement;
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, w: r.width, h: r.height,
        box_w: box.clientWidth, box_h: box.clientHeight,
        scroll_h: s.scrollHeight, scroll_w: s.scrollWidth, inner_w: innerWidth, inner_h: innerHeight };
    });
    const fits = v.left >= 0 && v.top >= 0 && v.right <= v.inner_w && v.bottom <= v.inner_h;
    const no_scroll = v.scroll_h <= v.inner_h && v.scroll_w <= v.inner_w;
    // Device pixels a machine pixel: the largest whole number that fits, one more would not.
    const step = Math.round((v.h * 3) / 256);
    const largest = ((step + 1) * 256) / 3 > v.box_h || ((step + 1) * 256) / 3 > v.box_w;
    check(fits && no_scroll && step >= 1 && Math.abs((v.h * 3) / 256 - step) < 0.01 && largest,
      `${width}x${height} ${landscape ? 'landscape' : 'portrait'}: the screen ${v.w.toFixed(1)}x${v.h.toFixed(1)} fits, ` +
      `${step} device pixels a pixel, no page scroll (${v.scroll_w}x${v.scroll_h})`);
  }
  await page.close();
}

// Start-up, from the first byte of the page to the first picture drawn, on the real clock. The
// first putImageData is caught from outside the page, so that any build can be measured alike.
export async function startup_measure(browser, origin, loads = 9) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (window.__first_picture === undefined) window.__first_picture = performance.now();
        return put.apply(this, args);
      };
    });
    await page.goto(`${origin}/?start=${i}`);
    await page.waitForFunction(() => window.__first_picture !== undefined, { timeout: 20000 });
    times.push(await page.evaluate(() => window.__first_picture - performance.getEntriesByType('navigation')[0].responseStart));
    await page.close();
  }
  const s = [...times].sort((a, b) => a - b);
  console.log(`measure: start-up, first byte to first picture drawn (${times.length} loads): min ${s[0].toFixed(1)} ms, ` +
    `median ${s[Math.floor(s.length / 2)].toFixed(1)} ms, max ${s[s.length - 1].toFixed(1)} ms`);
}

export async function player_tests(browser, server, check, work, files) {
  await link_test(browser, server, check, work, files);
  await bad_link_test(browser, server, check, work, files);
  await look_test(browser, server, check);
  await api_test(browser, server, check, work);
  await promises_test(browser, server, check, work);
  await saves_test(browser, server, check, work);
  await phone_test(browser, server, check);
  await offline_test(browser, check);
}
