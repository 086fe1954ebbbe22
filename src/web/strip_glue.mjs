// Drops the whole-line comments, blank lines and indentation of emscripten's glue script: linked
// at -O1 (Binaryen's optimiser slows the interpreter), it keeps them, near half its transfer.
import fs from 'node:fs';

const file = process.argv[2];
const lines = fs.readFileSync(file, 'utf8').split('\n');
const kept = lines.map((l) => l.trim()).filter((l) => l !== '' && !l.startsWith('//'));
// Inside a template literal, or a string continued on the next line, a line's spaces may be its
// text; the glue has neither, and if a later emscripten adds one the file is left whole.
if (kept.some((l) => l.includes('`') || l.endsWith('\\'))) process.exit(0);
fs.writeFileSync(`${file}.tmp`, kept.join('\n') + '\n');
fs.renameSync(`${file}.tmp`, file);
