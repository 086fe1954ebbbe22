// Copies one of the page's scripts into the site without its whole-line comments, which are for
// whoever reads the source and are a third of what the scripts transfer. A line inside a
// template literal may only look like a comment: a file with a template literal over several
// lines is copied whole. Run by the build: node strip_page.mjs SOURCE OUTPUT
import fs from 'node:fs';

const [source, output] = process.argv.slice(2);
const text = fs.readFileSync(source, 'utf8');
const lines = text.split('\n');
const spans_lines = lines.some((l) => (l.match(/`/g) ?? []).length % 2 === 1);
const kept = spans_lines ? text : lines.filter((l) => !l.trim().startsWith('//')).join('\n');
fs.writeFileSync(`${output}.tmp`, kept);
fs.renameSync(`${output}.tmp`, output);
