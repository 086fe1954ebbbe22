// What the browser tests share: a static server for build/web, Debian's chromium through
// puppeteer-core (which never downloads a browser), zemtar-headless, and PNG decoding.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const site = process.env.ZEMTAR_WEB_SITE ?? path.join(root, 'build/web');
export const demo = path.join(site, 'demo.lvt');
export const bench_dir = process.env.ZEMTAR_WEB_BENCH_DIR ?? path.join(root, 'build/wasm/bench-web');
export const release_bin = process.env.ZEMTAR_BIN_DIR ?? path.join(root, 'build/release/bin');
export const headless_path = path.join(release_bin, 'zemtar-headless');
// The ROM image the page carries, so that both sides start from the same bytes.
export const web_rom = path.join(root, 'build/wasm/bin/bios.dat');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves the page at / and the benchmark module at /bench/. Records every request. replaced maps
// paths to bytes served instead of the site's (or beside them), and may change while it runs;
// headers go with every answer (a CORS allowance).
// dir: another build's site instead of this one's.
export async function serve({ headers = {}, dir = site } = {}) {
  const requests = [];
  const replaced = {};
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const url = new URL(req.url, 'http://localhost');
    let file;
    for (const [k, v] of Object.entries(headers)) res.setHeader(k, v);
    if (url.pathname in replaced) {
      res.writeHead(200, { 'content-type': types[path.extname(url.pathname)] ?? 'application/octet-stream' });
      res.end(replaced[url.pathname]);
      return;
    }
    if (url.pathname === '/bench/') {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!doctype html><title>bench</title>');
      return;
    }
    else if (url.pathname.startsWith('/bench/')) file = path.join(bench_dir, url.pathname.slice(7));
    else file = path.join(dir, url.pathname === '/' ? 'index.html' : url.pathname.slice(1));
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  // Closing drops the browser's open connections too, so that the server is gone at once.
  const close = () =>
    new Promise((r) => {
      server.close(r);
      server.closeAllConnections();
    });
  return { origin, requests, replaced, close };
}

function chromium_path() {
  if (process.env.ZEMTAR_CHROMIUM) return process.env.ZEMTAR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error('chromium is not installed (scripts/setup.sh installs it)');
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zemtar-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-extensions',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium_path(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--enable-automation'],
    userDataDir: profile,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page that may talk to origin only, with every console error and page error kept.
// languages: what navigator.languages says in the page, instead of the browser's own.
// also: more origins the page may ask.
export async function open_page(browser, origin, url, { wait_ready = true, languages = null, also = [], touch = false, viewport = null } = {}) {
  const page = await browser.newPage();
  if (languages) {
    await page.evaluateOnNewDocument((ls) => {
      Object.defineProperty(navigator, 'languages', { get: () => ls });
      Object.defineProperty(navigator, 'language', { get: () => ls[0] });
    }, languages);
  }
  const problems = [];
  await page.setRequestInterception(true);
  page.on('request', (req) => {
    const u = req.url();
    if ([origin, ...also].some((o) => u.startsWith(o + '/')) || u.startsWith('blob:') || u.startsWith('data:')) req.continue();
    else {
      problems.push(`request to another host: ${u}`);
      req.abort();
    }
  });
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`);
  });
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
  page.on('requestfailed', (req) => {
    if (!req.url().startsWith(origin)) return;
    problems.push(`request failed: ${req.url()}`);
  });
  // touch: a phone's screen, whose pointer is a finger; viewport: another screen.
  await page.setViewport(viewport ?? (touch ? { width: 412, height: 860, hasTouch: true, isMobile: true } : { width: 1024, height: 768 }));
  await page.goto(url);
  if (wait_ready) await page_ready(page, url);
  return { page, problems };
}

// zemtar-headless with these commands; returns its status and error output.
// A page whose requestAnimationFrame is a stand-in: window.__advance(ms, times) runs `times`
// animation frames `ms` apart, so a test decides how much time passes.
export async function fake_clock_page(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const queue = [];
    let now = 0;
    window.requestAnimationFrame = (cb) => queue.push(cb);
    window.__advance = (ms, times) => {
      for (let i = 0; i < times; ++i) {
        now += ms;
        for (const cb of queue.splice(0)) cb(now);
      }
    };
  });
  await page.goto(url);
  await page_ready(page, url);
  return page;
}

// Waits for the page's start, looking every 50 ms: puppeteer's default looks at each animation
// frame, which a page on a stand-in clock never has, so a start not done at the first look
// was never seen. One that never comes says where it stood, for whoever looks next.
async function page_ready(page, url) {
  try {
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 60000, polling: 50 });
  } catch (e) {
    const state = await page
      .evaluate(() => JSON.stringify({
        module: typeof window.zemtar,
        controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
        resources: performance.getEntriesByType('resource').map((r) => `${r.name.split('/').pop()} ${Math.round(r.duration)} ms`),
      }))
      .catch((why) => `not readable: ${why.message}`);
    throw new Error(`${url} did not start in 60 s: ${state}`);
  }
}

export function headless(args) {
  const r = spawnSync(headless_path, ['--rom', web_rom, ...args], { encoding: 'utf8' });
  if (r.error) throw r.error;
  return { status: r.status, stderr: r.stderr };
}

// The RGBA pixels of an 8-bit RGB PNG as encode_png writes it (filter 0 on every row).
export function png_rgba(file) {
  const data = fs.readFileSync(file);
  let pos = 8;
  let width = 0;
  let height = 0;
  const idat = [];
  while (pos < data.length) {
    const len = data.readUInt32BE(pos);
    const type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
    }
    if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = y * (width * 3 + 1);
    if (raw[row] !== 0) throw new Error(`${file}: row ${y} has filter ${raw[row]}`);
    for (let x = 0; x < width; ++x) {
      out.set(raw.subarray(row + 1 + x * 3, row + 4 + x * 3), (y * width + x) * 4);
      out[(y * width + x) * 4 + 3] = 255;
    }
  }
  return { width, height, rgba: out };
}

// The Program panel's text replaced, as an edit of the text area.
export async function set_program_text(page, text) {
  await page.evaluate((source) => {
    const a = document.getElementById('program-text');
    a.value = source;
    a.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

// The Program panel as a person uses it: opened (through the Menu on a small screen), a source
// put in, Run; gives its status line.
export async function run_program(page, text) {
  if (!(await page.$eval('#program-button', (e) => e.offsetParent !== null))) await page.click('#menu-button');
  await page.click('#program-button');
  await set_program_text(page, text);
  await page.click('#program-run');
  await page.evaluate(() => window.zemtar.settled());
  return page.$eval('#program-status', (e) => e.textContent);
}

// The demo tape loaded after 50 frames and its sprite moved right: what
// zemtar-headless --frames 50 --load demo.lvt --key-down 39 --frames 15 --key-up 39 --frames 5
// does on the desktop.
export async function load_demo_and_move(page) {
  await page.evaluate(() => window.zemtar.run_frames(50));
  await (await page.$('#open')).uploadFile(demo);
  await page.evaluate(() => window.zemtar.settled());
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await page.evaluate(() => window.zemtar.run_frames(15));
  await page.keyboard.up('ArrowRight');
  await page.evaluate(() => window.zemtar.run_frames(5));
}

// The canvas's pixels, read back through getImageData.
export async function canvas_rgba(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');
}

// Where two pictures first differ, or null.
export function first_difference(a, b) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; ++i)
    if (a[i] !== b[i]) {
      const p = i >> 2;
      return `pixel (${p % 256}, ${p >> 8}): page ${[...a.subarray(p * 4, p * 4 + 4)]}, headless ${[...b.subarray(p * 4, p * 4 + 4)]}`;
    }
  return null;
}

export function temp_dir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'zemtar-web-test-'));
}

export function gzip_size(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

export function run_native(args) {
  return execFileSync(args[0], args.slice(1), { encoding: 'utf8' });
}
