// A long recording opened in the page on its real clock, for scripts/measure_opening.sh: after
// the page has run 100 frames, Open takes FILE; every animation frame is stamped until the
// recording plays (or is refused) and half a second on. Prints the longest gap between two
// animation frames, how long the opening took, and the module's memory after it.
// Usage: node bench/web/opening.mjs SITE_DIR FILE
import path from 'node:path';
import * as h from '../../tests/web/harness.mjs';

const [site, file] = process.argv.slice(2);
const server = await h.serve({ dir: path.resolve(site) });
const { browser, close } = await h.launch();
try {
  // The modules' memories, kept as they are made (a memory never shrinks).
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.__memories = [];
    const keep = (result) => {
      const instance = result.instance ?? result;
      for (const v of Object.values(instance.exports ?? {})) if (v instanceof WebAssembly.Memory) window.__memories.push(v);
      return result;
    };
    for (const name of ['instantiate', 'instantiateStreaming']) {
      const original = WebAssembly[name];
      WebAssembly[name] = (...args) => original.apply(WebAssembly, args).then(keep);
    }
  });
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 60000 });
  await page.waitForFunction(() => window.zemtar.frames_run() > 100, { timeout: 20000 });
  await page.evaluate(() => {
    window.__stamps = [];
    const stamp = (t) => {
      window.__stamps.push(t);
      requestAnimationFrame(stamp);
    };
    requestAnimationFrame(stamp);
  });
  const started = await page.evaluate(() => performance.now());
  await (await page.$('#open')).uploadFile(file);
  await page.waitForFunction(
    () => window.zemtar.playing() || !document.getElementById('error').hidden,
    { timeout: 120000, polling: 20 },
  );
  const ended = await page.evaluate(() => performance.now());
  await new Promise((r) => setTimeout(r, 500));
  const stamps = await page.evaluate(() => window.__stamps);
  let gap = 0;
  for (let i = 1; i < stamps.length; ++i) if (stamps[i] >= started) gap = Math.max(gap, stamps[i] - stamps[i - 1]);
  const refused = await page.evaluate(() => !document.getElementById('error').hidden);
  const wasm = await page.evaluate(() => window.__memories.reduce((n, m) => n + m.buffer.byteLength, 0));
  const metrics = await page.metrics();
  console.log(`open_ms ${(ended - started).toFixed(1)} longest_gap_ms ${gap.toFixed(1)} ` +
    `wasm_mb ${(wasm / 2 ** 20).toFixed(1)} js_heap_mb ${(metrics.JSHeapUsedSize / 2 ** 20).toFixed(1)}` +
    `${refused ? ' refused' : ''}`);
} finally {
  await close();
  server.close?.();
}
process.exit(0);
