// Writes the page's share of the window's translations: the finished texts of the main window
// in translations/zemtar_LANG.ts that the page's files hold too, and the core's error messages
// (context IoError) the page can meet, as a module the page imports (texts.js). Run by the build:
//   node texts_from_ts.mjs OUTPUT TS... -- PAGE_FILE...
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const split = args.indexOf('--');
const [output, ...inputs] = split < 0 ? args : args.slice(0, split);
const page_files = split < 0 ? [] : args.slice(split + 1);
if (!output || inputs.length === 0 || page_files.length === 0) {
  console.error('usage: node texts_from_ts.mjs OUTPUT zemtar_LANG.ts... -- PAGE_FILE...');
  process.exit(2);
}
// The page's own words: a text of the window goes along only where the page writes it too (the
// page's language test finds any it then lacks).
// The core's refusals the page can meet: it reads no file itself, so none of the system's.
const PAGE_ERRORS = new Set([
  'File too large', 'Snapshot is incomplete', 'Tape image is incomplete', 'Tape block ends before it starts',
  'Not a tape image or snapshot', 'ROM image is incomplete', 'Not a recording', 'Recording is incomplete',
  'Recording is from another version of Zemtar', 'Recording is damaged', 'Bad key map line',
]);
const page = page_files.map((f) => fs.readFileSync(f, 'utf8')).join('\n');
const on_page = (english) => page.includes(`'${english}'`) || page.includes(`>${english}<`) ||
  page.includes(`"${english}"`) || page.includes(`>${english}`) || page.includes(`${english}<`);

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const decode = (s) =>
  s.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (all, e) => {
    if (e[0] === '#') return String.fromCodePoint(e[1] === 'x' ? parseInt(e.slice(2), 16) : Number(e.slice(1)));
    if (!(e in ENTITIES)) throw new Error(`unknown entity ${all}`);
    return ENTITIES[e];
  });

const texts = {};
const errors = {};
for (const file of inputs) {
  const language = path.basename(file).match(/^zemtar_([a-z]+)\.ts$/)?.[1];
  if (!language) throw new Error(`${file}: not a zemtar_LANG.ts`);
  const own = (texts[language] = {});
  const own_errors = (errors[language] = {});
  const xml = fs.readFileSync(file, 'utf8');
  for (const context of xml.matchAll(/<context>([\s\S]*?)<\/context>/g)) {
    const name = context[1].match(/<name>([\s\S]*?)<\/name>/)[1];
    for (const m of context[1].matchAll(/<message( numerus="yes")?>([\s\S]*?)<\/message>/g)) {
      // Plural forms follow rules of their own: the page has none of those texts.
      if (m[1]) continue;
      const source = m[2].match(/<source>([\s\S]*?)<\/source>/);
      const translation = m[2].match(/<translation>([\s\S]*?)<\/translation>/);
      if (!source || !translation) continue;
      const english = decode(source[1]);
      const text = decode(translation[1]);
      if (name === 'IoError' && PAGE_ERRORS.has(english)) own_errors[english] = text;
      else if (name === 'zemtar::TMainForm' && on_page(english)) own[english] = text;
    }
  }
}

const body = `// Made by the build from translations/zemtar_*.ts (texts_from_ts.mjs): the window's texts in
// each language, and the core's error messages as the window shows them. Not to be edited.
export const WINDOW_TEXTS = ${JSON.stringify(texts)};
export const ERROR_TEXTS = ${JSON.stringify(errors)};
`;
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, body);
