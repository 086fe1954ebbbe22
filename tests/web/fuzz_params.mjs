// A bounded fuzzer for the page's address reader (params.js, as the build puts it in the site):
// addresses made from the real parameters and their values, cut, doubled, escaped and mixed, the
// # part against the query. It must never throw; every value it takes must be one the page
// understands; every value it refuses must come back as the message naming name=value; names
// it does not know are left alone; a name in the # part is read from there only.
// Run by web_test.mjs; on its own: node tests/web/fuzz_params.mjs [RUNS] [SEED].
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import * as h from './harness.mjs';

// What the page understands, written apart from params.js.
const FLAGS = ['embed', 'sandbox', 'manual', 'viewonly'];
const ANY = () => true;
const UNDERSTOOD = {
  tape: ANY,
  snapshot: ANY,
  rom: ANY,
  autotype: ANY,
  source: ANY,
  asm: (v) => v.length > 0 && [...v].every((c) => /[A-Za-z0-9_-]/.test(c)),
  speed: (v) => ['50', '100', '200', '400', 'max'].includes(v),
  aspect: (v) => ['tv', 'square'].includes(v),
  zoom: (v) => v.length === 1 && v >= '1' && v <= '8',
};
const KNOWN = [...FLAGS, ...Object.keys(UNDERSTOOD)];
const NAMES = [...KNOWN, 'Zoom', 'SPEED', 'zoom ', 'tape[]', 'start', 'again', '', 'utm_source', 'asm%3D', 'z%6Fom'];
const VALUES = ['', 'demo.lvt', 'files/fill.a80', 'https://example.org/game.lvt', 'javascript:alert(1)', '../../etc/passwd',
  'G%208000%0A', 'RUN%0A', 'a+b', '%2B', '%zz', '%E0%A4', '%00', 'привіт', '50', '100', '200', '400', 'max', 'MAX', '0', '25',
  'tv', 'square', 'TV', ' tv', '1', '8', '9', '08', '4.0', 'eJzLSM3JyQcABiwCFQ', 'a/b', 'AA==', 'AAAA', '-_', 'x'.repeat(300)];
const JOINS = ['&', '&', '&', '&&', ';', '#', '?', '=', '%26'];

// mulberry32: the same addresses for the same seed.
function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function part(random, lead) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const pairs = [];
  for (let n = Math.floor(random() * 6); n > 0; --n) {
    let pair = random() < 0.1 ? pick(NAMES) : `${pick(NAMES)}=${pick(VALUES)}`;
    if (random() < 0.2) {
      // A character cut out, or one of the address's own put in.
      const at = Math.floor(random() * (pair.length + 1));
      pair = random() < 0.5 ? pair.slice(0, at) + pair.slice(at + 1) : pair.slice(0, at) + pick(['=', '&', '%', '+', '#', '?', '\u00e9', '\ud83d\ude00']) + pair.slice(at);
    }
    pairs.push(pair);
  }
  const text = pairs.reduce((s, p, i) => (i ? s + pick(JOINS) : s) + p, '');
  return text || random() < 0.5 ? lead + text : '';
}

// The faults of one address, empty when none.
function faults(read, PlayerError, search, hash) {
  let out;
  try {
    out = read(search, hash);
  } catch (e) {
    return [`threw ${e}`];
  }
  const found = [];
  const hash_values = new Map([...new URLSearchParams(hash.slice(1))]);
  const query_values = new URLSearchParams(search);
  for (const [name, value] of Object.entries(out)) {
    if (name === 'problems') continue;
    if (!KNOWN.includes(name)) found.push(`took a name it does not know: ${name}`);
    else if (FLAGS.includes(name) ? value !== true : typeof value !== 'string' || !UNDERSTOOD[name](value))
      found.push(`took ${name}=${JSON.stringify(value)}`);
    else if (hash_values.has(name) && !FLAGS.includes(name) && value !== hash_values.get(name))
      found.push(`${name} from the query (${JSON.stringify(value)}) over the # part's ${JSON.stringify(hash_values.get(name))}`);
  }
  const refused = new Set();
  for (const p of out.problems) {
    const m = p instanceof PlayerError && p.text === 'The address parameter is not understood.' ? /^([^=]*)=([\s\S]*)$/.exec(p.file) : null;
    if (!m) found.push(`a refusal that is not the message naming name=value: ${p}`);
    else if (!(m[1] in UNDERSTOOD) || UNDERSTOOD[m[1]](m[2])) found.push(`refused ${p.file}`);
    else if (hash_values.has(m[1]) && m[2] !== hash_values.get(m[1])) found.push(`refused the query's ${p.file} under the # part's`);
    else refused.add(p.file);
  }
  // Nothing refused without a word: every value read that the page does not understand is told.
  const read_values = [...query_values].filter(([n]) => !hash_values.has(n)).concat([...hash_values]);
  for (const [name, value] of read_values)
    if (name in UNDERSTOOD && !UNDERSTOOD[name](value) && !refused.has(`${name}=${value}`)) found.push(`${name}=${value} refused without a word`);
  return found;
}

// Runs RUNS addresses from SEED; returns the inputs run and the first faults, with the address.
export async function fuzz_params({ runs = 20000, seed = 1, site = h.site } = {}) {
  const { read_parameters } = await import(pathToFileURL(path.join(site, 'params.js')));
  const { PlayerError } = await import(pathToFileURL(path.join(site, 'player.js')));
  const random = prng(seed);
  const failures = [];
  for (let i = 0; i < runs && failures.length < 5; ++i) {
    const search = part(random, '?');
    const hash = part(random, '#');
    for (const f of faults(read_parameters, PlayerError, search, hash)) failures.push(`${search}${hash}: ${f}`);
  }
  return { runs, seed, failures };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const started = performance.now();
  const result = await fuzz_params({ runs: Number(process.argv[2] ?? 200000), seed: Number(process.argv[3] ?? 1) });
  const seconds = (performance.now() - started) / 1000;
  console.log(`fuzz_params: ${result.runs} addresses from seed ${result.seed} in ${seconds.toFixed(1)} s ` +
    `(${Math.round(result.runs / seconds)} a second), ${result.failures.length} faults`);
  for (const f of result.failures) console.log(`  ${f}`);
  process.exit(result.failures.length ? 1 : 0);
}
