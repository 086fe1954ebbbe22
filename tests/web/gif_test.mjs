// Capture GIF on the page, by its buttons and by the player's API: the GIF's frames, decoded by
// the browser and expanded by their delays, are those of zemtar-headless --capture for the
// same session, tick for tick.
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

// Each frame of a GIF as the browser shows it: its ticks (2/100 s each), size and a hash of its
// pixels.
async function decode_in_page(page, file) {
  return page.evaluate(async (b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const decoder = new ImageDecoder({ data, type: 'image/gif', colorSpaceConversion: 'none' });
    await decoder.tracks.ready;
    await decoder.completed;
    const frames = [];
    let canvas = null;
    let context = null;
    for (let i = 0; i < decoder.tracks.selectedTrack.frameCount; ++i) {
      const { image } = await decoder.decode({ frameIndex: i });
      if (!canvas) {
        canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
        context = canvas.getContext('2d', { willReadFrequently: true });
      }
      context.drawImage(image, 0, 0);
      const px = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 2166136261;
      for (let k = 0; k < px.length; ++k) hash = Math.imul(hash ^ px[k], 16777619);
      frames.push({ us: image.duration, hash: hash >>> 0, size: `${canvas.width}x${canvas.height}` });
      image.close();
    }
    decoder.close();
    return frames;
  }, fs.readFileSync(file).toString('base64'));
}

const ticks_of = (frames) => frames.flatMap((f) => Array(Math.round(f.us / 20000)).fill(`${f.size} ${f.hash}`));

export async function gif_test(browser, origin, check, work) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  const dir = path.join(work, 'gif');
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const frames = (n) => page.evaluate((k) => window.zemtar.run_frames(k), n);
  const vk = (code) => page.evaluate((c) => window.zemtar.vk_for_code(c), code);
  const buttons = () => page.evaluate(() => ['capture-gif', 'stop-capture'].map((id) => document.getElementById(id).disabled));
  const press = async (code, held, args) => {
    await page.keyboard.down(code);
    await frames(held);
    await page.keyboard.up(code);
    const v = String(await vk(code));
    args.push('--key-down', v, '--frames', String(held), '--key-up', v);
  };

  // The buttons: the demo loaded, the sprite moved, the palette stepped, a still stretch.
  await frames(30);
  const before = await buttons();
  await page.click('#capture-gif');
  const during = await buttons();
  await (await page.$('#open')).uploadFile(h.demo);
  await page.evaluate(() => window.zemtar.settled());
  await page.focus('#screen');
  await frames(40);
  const args = ['--frames', '30', '--capture', path.join(work, 'runner.gif'), '--load', h.demo, '--frames', '40'];
  await press('ArrowRight', 10, args);
  await press('Space', 2, args);
  await frames(20);
  args.push('--frames', '20');
  await page.click('#stop-capture');
  const after = await buttons();
  check(JSON.stringify([before, during, after]) === JSON.stringify([[false, true], [true, false], [false, true]]),
    `Capture GIF and Stop capture take turns: ${JSON.stringify([before, during, after])}`);
  const file = path.join(dir, 'demo.gif');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  const runner = h.headless(args);
  const compare = async (what, page_file, runner_file, want_ticks, want_size) => {
    if (!fs.existsSync(page_file) || runner.status !== 0) {
      check(false, `${what}: the page's GIF ${fs.existsSync(page_file) ? 'is there' : 'is missing'}, the runner's status ${runner.status}`);
      return;
    }
    const mine = await decode_in_page(page, page_file);
    const theirs = await decode_in_page(page, runner_file);
    const a = ticks_of(mine);
    const b = ticks_of(theirs);
    const first = a.findIndex((t, i) => t !== b[i]);
    check(a.length === want_ticks && b.length === want_ticks && first === -1,
      `${what}: ${a.length} ticks on the page, ${b.length} from zemtar-headless --capture (want ${want_ticks})` +
      `${first >= 0 ? `, first different at tick ${first}` : ', all equal'}`);
    check(mine.every((f) => f.us % 20000 === 0 && f.size === want_size) && mine.length > 2 && mine.length < want_ticks,
      `${what}: every delay a multiple of 2/100 s, ${want_size}, equal pictures merged (${mine.length} frames)`);
  };
  await compare('Capture GIF on the page', file, path.join(work, 'runner.gif'), 72, '256x256');

  // The API, at scale 3 in the TV aspect.
  await page.evaluate(() => window.zemtar.player.captureGif({ scale: 3, aspect: 'tv' }));
  const api_args = ['--capture-scale', '3', '--capture-aspect', 'tv', '--capture', path.join(work, 'runner3.gif')];
  await press('ArrowDown', 6, api_args);
  await press('Space', 2, api_args);
  await frames(10);
  api_args.push('--frames', '10');
  const b64 = await page.evaluate(async () => btoa(String.fromCharCode(...(await window.zemtar.player.stopCapture()))));
  const api_file = path.join(work, 'api.gif');
  fs.writeFileSync(api_file, Buffer.from(b64, 'base64'));
  // The same session again on the desktop, with the second capture from where the first ended.
  const runner3 = h.headless([...args, '--capture-end', ...api_args]);
  check(runner3.status === 0, `zemtar-headless with both captures: status ${runner3.status} ${runner3.stderr}`);
  await compare('player.captureGif({ scale: 3, aspect: "tv" })', api_file, path.join(work, 'runner3.gif'), 18, '1024x768');
  const refused = await page.evaluate(async () => {
    try {
      await window.zemtar.player.captureGif({ scale: 5 });
      return null;
    } catch (e) {
      return e.text;
    }
  });
  check(refused === 'There is no such scale.', `player.captureGif({ scale: 5 }) is refused: ${refused}`);
  check(problems.length === 0, `Capture GIF: no stray request, no console error ${problems.join('; ')}`);
  await page.close();
}
