// Takes docs/web-page.png: the page in headless chromium, the demo tape loaded and its sprite
// moved. Usage: node tests/web/page_screenshot.mjs [OUTPUT] (after scripts/build_web.sh).
import path from 'node:path';
import * as h from './harness.mjs';

const output = process.argv[2] ?? path.join(h.root, 'docs/web-page.png');
const server = await h.serve();
const { browser, close } = await h.launch();
try {
  const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual`);
  await page.setViewport({ width: 900, height: 700 });
  await page.evaluate(() => window.zemtar.run_frames(50));
  await page.click('#demo');
  await page.evaluate(() => window.zemtar.settled());
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await page.keyboard.down('ArrowUp');
  await page.evaluate(() => window.zemtar.run_frames(25));
  await page.keyboard.up('ArrowRight');
  await page.keyboard.up('ArrowUp');
  await page.evaluate(() => window.zemtar.run_frames(5));
  await page.screenshot({ path: output });
  if (problems.length) throw new Error(problems.join('; '));
  console.log(`page_screenshot: ${output}`);
} finally {
  await close();
  await server.close();
}
