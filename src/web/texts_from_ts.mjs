// Writes the page's share of the window's translations: the finished texts of the main window
// in translations/zemtar_LANG.ts that the page's own files use, and the core's error messages
// (context IoError), as a module the page imports (texts.js). Run by the build:
// node texts_from_ts.mjs OUTPUT zemtar_LANG.ts... PAGE_FILE...
import fs from 'node:fs';
import path from 'node:path';

const [output, ...files] = process.argv.slice(2);
const inputs = files.filter((f) => f.endsWith('.ts'));
const page = files.filter((f) => !f.endsWith('.ts')).map((f) => fs.readFileSync(f, 'utf8')).join('\n');
if (!output || inputs.length === 0) {
  console.error('usage: node texts_from_ts.mjs OUTPUT zemtar_LANG.ts... PAGE_FILE...');
  process.exit(2);
}
// Whether the page's files hold the text, as written in a script's string or in the markup:
// only those are carried, so that the page does not download the window's other texts.
const used = (english) =>
  [english, JSON.stringify(english).slice(1, -1), english.replace(/'/g, "\\'"), english.replace(/&/g, '&amp;')]
    .some((form) => page.includes(form));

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
      if (name === 'IoError') own_errors[english] = text;
      else if (name === 'zemtar::TMainForm' && used(english)) own[english] = text;
    }
  }
}

const body = `// Made by the build from translations/zemtar_*.ts (texts_from_ts.mjs): the window's texts that
// the page uses, in each language, and the core's error messages as the window shows them. Not
// to be edited.
export const WINDOW_TEXTS = ${JSON.stringify(texts, null, 1)};
export const ERROR_TEXTS = ${JSON.stringify(errors, null, 1)};
`;
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, body);
