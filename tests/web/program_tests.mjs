// The page's Program panel: a source by link (#asm= in the address, ?source= fetched) runs to the
// picture zemtar-headless shows for the tape zemtar-asm makes of it, on the stepped clock and on
// the real one; the text is kept in the browser by name, and a failed assembly loses none of it
// and loads nothing; the errors lead to their lines; Link makes an address that opens the text.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import * as h from './harness.mjs';

// Opens the video window and fills it with a pattern of its addresses, then waits in a loop: a
// picture that depends on nothing but the program and the palette the firmware set.
export const FILL = `; fill the screen
        ORG 9000h
start:  MVI A,0FDh
        OUT 0C2h
        LXI H,4000h
        LXI B,4000h
fill:   MOV A,L
        XRA H
        MOV M,A
        INX H
        DCX B
        MOV A,B
        ORA C
        JNZ fill
done:   JMP done
        END start
`;

const asm_link = (text) => zlib.deflateRawSync(Buffer.from(text, 'utf8')).toString('base64url');
const error_text = (page) =>
  page.evaluate(() => (document.getElementById('error').hidden ? null : document.getElementById('error-text').textContent));
const loaded_at = (page) => page.evaluate(() => window.zemtar.loaded_at());

// Frames one at a time until the link's load is in, then `after` more; the frame of the load.
async function run_until_loaded(page, after) {
  for (let i = 0; i < 600 && (await loaded_at(page)) === null; ++i) await page.evaluate(() => window.zemtar.run_frames(1));
  const at = await loaded_at(page);
  await page.evaluate((n) => window.zemtar.run_frames(n), after);
  return at;
}

export async function program_tests(browser, server, check, work) {
  const source = path.join(work, 'fill.a80');
  const tape = path.join(work, 'fill.lvt');
  fs.writeFileSync(source, FILL);
  const asm = spawnSync(path.join(h.release_bin, 'zemtar-asm'), ['-o', tape, source], { encoding: 'utf8' });
  check(asm.status === 0, `zemtar-asm makes the tape of the panel's program ${asm.stderr ?? ''}`);
  const picture = (args) => {
    const shot = path.join(work, 'program.png');
    h.headless([...args, '--screenshot', shot]);
    return h.png_rgba(shot).rgba;
  };
  // The fill done and the machine in its loop: the picture whenever the load came.
  const filled = picture(['--frames', '60', '--load', tape, '--frames', '40']);
  server.replaced['/files/fill.a80'] = Buffer.from(FILL);

  // Links on the stepped clock: loaded once the firmware waits for keys, as a tape by link is.
  for (const [what, query] of [['#asm= link', `?manual#asm=${asm_link(FILL)}`], ['?source= link', '?manual&source=files/fill.a80']]) {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/${query}`);
    const at = await run_until_loaded(page, 20);
    const want = picture(['--frames', String(at), '--load', tape, '--frames', '20']);
    const diff = h.first_difference(await h.canvas_rgba(page), want);
    check(at > 0 && diff === null, `${what}: loaded at frame ${at}; canvas equals zemtar-headless with zemtar-asm's tape${diff ? ` (${diff})` : ''}`);
    const shown = await page.evaluate(() => [document.getElementById('program-box').hidden, window.zemtar.program.text(), window.zemtar.program.name()]);
    check(!shown[0] && shown[1] === FILL && shown[2] === (what.startsWith('#') ? 'link.a80' : 'fill.a80'),
      `${what}: the panel shows the source under the name ${JSON.stringify(shown[2])}`);
    check(problems.length === 0 && (await error_text(page)) === null, `${what}: no message, no console error ${problems.join('; ')}`);
    await page.close();
  }

  // The real clock: the same picture, once the program has filled the screen.
  {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/#asm=${asm_link(FILL)}`);
    let diff = 'not loaded';
    for (let i = 0; i < 200 && diff !== null; ++i) {
      await new Promise((r) => setTimeout(r, 50));
      if ((await loaded_at(page)) !== null) diff = h.first_difference(await h.canvas_rgba(page), filled);
    }
    check(diff === null, `#asm= link on the real clock: the canvas comes to zemtar-headless's picture${diff ? ` (${diff})` : ''}`);
    check(problems.length === 0, `#asm= link on the real clock: no console error ${problems.join('; ')}`);
    await page.close();
  }

  // Typed, a failed Run, a reload: nothing lost, nothing loaded; mended, it runs.
  {
    const { page, problems } = await h.open_page(browser, server.origin, `${server.origin}/?manual`);
    // What the links above kept goes: the panel starts empty, as on a first visit.
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    await page.evaluate(() => window.zemtar.run_frames(60));
    await page.click('#program-button');
    await page.focus('#program-text');
    const broken = FILL.replace('        XRA H\n', '        XRA Q\n').replace('done:   JMP done', 'done:   JMP nowhere');
    await page.keyboard.type(broken);
    const before = await page.evaluate(() => window.zemtar.snapshot_bytes());
    await page.click('#program-run');
    await page.evaluate(() => window.zemtar.settled());
    const errors = await page.$$eval('#program-errors .program-error', (rows) => rows.map((r) => [r.textContent.trim(), r.dataset.line]));
    check(errors.length === 2 && errors[0][0].startsWith('program.a80:8:') && errors[0][1] === '8' && errors[1][0].startsWith('program.a80:15:'),
      `a failed Run lists every error with its line: ${JSON.stringify(errors)}`);
    const status = await page.$eval('#program-status', (e) => e.textContent);
    check(status === 'Errors: 2; nothing was loaded.', `a failed Run says so: ${JSON.stringify(status)}`);
    const after = await page.evaluate(() => window.zemtar.snapshot_bytes());
    check(JSON.stringify(before) === JSON.stringify(after) && (await loaded_at(page)) === null, 'a failed Run leaves the machine as it was');
    await page.click('#program-errors .program-error[data-line="15"]');
    const selection = await page.evaluate(() => {
      const a = document.getElementById('program-text');
      return [document.activeElement === a, a.value.slice(a.selectionStart, a.selectionEnd)];
    });
    check(selection[0] && selection[1].length > 0 && 'done:   JMP nowhere'.endsWith(selection[1]),
      `a click on an error selects its line from its column: ${JSON.stringify(selection)}`);

    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    const kept = await page.evaluate(() => window.zemtar.program.text());
    check(kept === broken, 'the text of a failed Run is kept across a reload');
    // Mended where the errors were, by the keys.
    await page.click('#program-button');
    await h.set_program_text(page, FILL);
    await page.evaluate(() => window.zemtar.run_frames(60));
    await page.click('#program-run');
    await page.evaluate(() => window.zemtar.settled());
    const at = await loaded_at(page);
    await page.evaluate(() => window.zemtar.run_frames(20));
    const want = picture(['--frames', String(at), '--load', tape, '--frames', '20']);
    const diff = h.first_difference(await h.canvas_rgba(page), want);
    check(at !== null && diff === null, `Run: the mended program loads at once and runs to zemtar-headless's picture${diff ? ` (${diff})` : ''}`);
    check(await page.evaluate(() => document.activeElement.id) === 'screen', 'Run: the screen has the keys after it');

    // A link to a name this browser keeps another text under: the user's text stays.
    const mine = await page.evaluate(() => {
      localStorage.setItem('zemtar.program:link.a80', '; my own work\n');
      return localStorage.getItem('zemtar.program:link.a80');
    });
    await page.goto(`${server.origin}/?manual&again#asm=${asm_link(FILL)}`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    await run_until_loaded(page, 1);
    const names = await page.evaluate(() => [window.zemtar.program.name(), localStorage.getItem('zemtar.program:link.a80'),
      localStorage.getItem('zemtar.program:link-2.a80')]);
    check(names[0] === 'link-2.a80' && names[1] === mine && names[2] === FILL,
      `a link to a name kept with other text opens as link-2.a80, the kept text untouched: ${JSON.stringify(names)}`);

    // Link: an address that opens this text.
    await h.set_program_text(page, '; shared\n        ORG 9000h\n        HLT\n');
    await page.click('#program-link');
    await page.evaluate(() => window.zemtar.settled());
    const address = await page.$eval('#program-address', (e) => e.value);
    const other = await h.open_page(browser, server.origin, address.replace('#', '?manual#'));
    await run_until_loaded(other.page, 1);
    const opened = await other.page.evaluate(() => window.zemtar.program.text());
    check(address.startsWith(`${server.origin}/#asm=`) && opened === '; shared\n        ORG 9000h\n        HLT\n',
      `Link: ${address.length} characters of address open the same text`);
    await other.page.close();
    check(problems.length === 0, `the Program panel: no console error ${problems.join('; ')}`);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  }

  // Links that hold no source.
  const huge = zlib.deflateRawSync(Buffer.alloc(2 << 20, 0x20)).toString('base64url');
  for (const [what, query, want] of [
    ['no deflate data', '#asm=AAAA', 'The program in the address could not be read.\nasm='],
    ['a text that unpacks past 1 MB', `#asm=${huge}`, 'This is no program source.\nasm='],
    ['a source not there', '&source=files/missing.a80', 'The program could not be fetched.\nfiles/missing.a80'],
  ]) {
    const { page } = await h.open_page(browser, server.origin, `${server.origin}/?manual${query}`);
    let shown = null;
    for (let i = 0; i < 100 && shown === null; ++i) {
      await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.zemtar.run_frames(5)), 10)));
      shown = await error_text(page);
    }
    check(shown === want && (await loaded_at(page)) === null, `a link with ${what}: the page shows ${JSON.stringify(shown)}`);
    await page.close();
  }
}
