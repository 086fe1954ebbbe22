// Drops the whole-line comments and blank lines of emscripten's glue script: linked at -O1
// (Binaryen's optimiser slows the interpreter), it keeps them, a third of its transfer.
import fs from 'node:fs';

const file = process.argv[2];
const lines = fs.readFileSync(file, 'utf8').split('\n');
const kept = lines.filter((l) => l.trim() !== '' && !l.trim().startsWith('//'));
// Inside a template literal a line may only look like a comment; the glue has none, and if a
// later emscripten adds one the file is left whole.
if (kept.some((l) => l.includes('`'))) process.exit(0);
fs.writeFileSync(`${file}.tmp`, kept.join('\n') + '\n');
fs.renameSync(`${file}.tmp`, file);
