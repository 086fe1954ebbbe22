// The host session's rows (tests/support/host_session_rows.txt), which the core's and the
// window's tests drive too, driven through the page: its keys, Paste text, Record, Open, and a
// file given with the page, its clock stepped by hand. Run from web_test.mjs.
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const checks = new Set(['playing', 'typing', 'loads', 'held', 'legend', 'keys']);

// The rows as the C++ reader reads them: [{ name, steps: [{ line, op, arg, check, value }] }].
export function read_rows() {
  const rows = [];
  const lines = fs.readFileSync(path.join(h.root, 'tests/support/host_session_rows.txt'), 'utf8').split('\n');
  lines.forEach((raw, i) => {
    const line = raw.trimStart();
    if (!line || line.startsWith('#')) return;
    const space = line.indexOf(' ');
    const op = space < 0 ? line : line.slice(0, space);
    let arg = space < 0 ? '' : line.slice(space + 1);
    if (op === 'row') {
      rows.push({ name: arg, steps: [] });
      return;
    }
    const step = { line: i + 1, op, arg, check: checks.has(op), value: null };
    if (step.check) {
      const eq = line.indexOf(' = ');
      step.value = line.slice(eq + 3);
      step.arg = space < eq ? line.slice(space + 1, eq) : '';
    }
    rows.at(-1).steps.push(step);
  });
  return rows;
}

// "main C R" or "second C R" to the place's number.
function place_of(text) {
  const [matrix, c, r] = text.split(' ');
  return matrix === 'main' ? Number(c) * 8 + Number(r) : 64 + Number(c) * 4 + Number(r);
}

async function run_row(browser, origin, row, work, check) {
  const { page, problems } = await h.open_page(browser, origin, `${origin}/?manual`);
  await page.focus('#screen');
  // The page's loads of a file given with it: each one moves the frame it came in at.
  await page.evaluate(() => {
    window.__loads = 0;
    window.__last = null;
    window.zemtar.player.onFrame(() => {
      const at = window.zemtar.loaded_at();
      if (at !== null && at !== window.__last) ++window.__loads;
      window.__last = at;
    });
  });
  const recording = path.join(work, 'row.lvr');
  for (const s of row.steps) {
    if (s.check) {
      const place = s.arg ? place_of(s.arg) : -1;
      const shown = await page.evaluate((what, p) => {
        const player = window.zemtar.player;
        if (what === 'playing') return window.zemtar.playing() ? '1' : '0';
        if (what === 'typing') return document.getElementById('stop-typing').hidden ? '0' : '1';
        if (what === 'loads') return String(window.__loads);
        if (what === 'held') return player.placeHeld(p) ? '1' : '0';
        if (what === 'legend') return player.placeLegend(p);
        return player.placeKeys(p);
      }, s.op, place);
      const what = `host session row "${row.name}", line ${s.line}: ${s.op} ${s.arg} = "${s.value}"`;
      check(shown === s.value, shown === s.value ? what : `${what}, shown "${shown}"`);
      continue;
    }
    switch (s.op) {
      case 'frames':
        await page.evaluate((n) => window.zemtar.run_frames(n), Number(s.arg));
        break;
      case 'down':
        await page.keyboard.down(s.arg);
        break;
      case 'up':
        await page.keyboard.up(s.arg);
        break;
      case 'keymap':
        await page.evaluate((text) => window.zemtar.player.setKeyMap(text, 'row.keymap'), s.arg.replaceAll('|', '\n'));
        break;
      case 'type':
        await page.click('#paste');
        await page.evaluate((text) => {
          document.getElementById('paste-text').value = text;
        }, s.arg);
        await page.click('#paste-type');
        break;
      case 'load_at_start': {
        const bytes = Array.from(fs.readFileSync(path.join(h.site, s.arg)));
        await page.evaluate((b, name) => window.zemtar.load_at_start(b, name), bytes, s.arg);
        break;
      }
      case 'open':
        await (await page.$('#open')).uploadFile(path.join(h.site, s.arg));
        await page.evaluate(() => window.zemtar.settled());
        // The user's own load is no load of the file given at start.
        await page.evaluate(() => {
          window.__last = window.zemtar.loaded_at();
        });
        await page.focus('#screen');
        break;
      case 'record':
        await page.click('#record');
        break;
      case 'play':
      case 'play_view_only': {
        const bytes = await page.evaluate(() => Array.from(window.zemtar.player.stopRecording()));
        fs.writeFileSync(recording, Buffer.from(bytes));
        await (await page.$('#open')).uploadFile(recording);
        await page.evaluate(() => window.zemtar.settled());
        await page.evaluate((view_only) => {
          if (view_only) window.zemtar.player.setViewOnly(true);
          window.__last = window.zemtar.loaded_at();
        }, s.op === 'play_view_only');
        await page.focus('#screen');
        break;
      }
      case 'tap': {
        // The on-screen keyboard's key, clicked and held for a few frames.
        if (await page.$eval('#keyboard-box', (e) => e.hidden)) await page.click('#keyboard-button');
        const key = await page.$(`#keyboard-box .zk-key[data-place="${place_of(s.arg)}"]`);
        const box = await key.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.evaluate(() => window.zemtar.run_frames(4));
        await page.mouse.up();
        await page.focus('#screen');
        break;
      }
      default:
        check(false, `host session row "${row.name}", line ${s.line}: no such step ${s.op}`);
    }
  }
  check(problems.length === 0, `host session row "${row.name}": no page problems ${JSON.stringify(problems)}`);
  await page.close();
}

export async function host_session_test(browser, origin, work, check) {
  const rows = read_rows();
  check(rows.length >= 5, `host session rows read: ${rows.length}`);
  for (const row of rows) await run_row(browser, origin, row, work, check);
}
