// The address's parameters: the query, then the # part (which wins). A value the page does not
// understand is a problem to show, naming name=value; a name it does not know is left alone (the
// # part may serve others too). Given the query and the # part as location has them.
import { PlayerError } from './player.js';

// ?manual stops the clock: the browser tests step frames themselves.
// ?viewonly plays the recording of tape= with the keys ignored.
export const FLAGS = ['embed', 'sandbox', 'manual', 'viewonly'];
export const CHECKS = {
  tape: () => true,
  snapshot: () => true,
  rom: () => true,
  autotype: () => true,
  source: () => true,
  asm: (v) => /^[A-Za-z0-9_-]+$/.test(v),
  speed: (v) => ['50', '100', '200', '400', 'max'].includes(v),
  aspect: (v) => v === 'tv' || v === 'square',
  zoom: (v) => /^[1-8]$/.test(v),
};

export function read_parameters(search, hash) {
  const all = new URLSearchParams(search);
  for (const [k, v] of new URLSearchParams(hash.slice(1))) all.set(k, v);
  const out = { problems: [] };
  for (const [name, value] of all) {
    if (FLAGS.includes(name)) out[name] = true;
    else if (!(name in CHECKS)) continue;
    else if (CHECKS[name](value)) out[name] = value;
    else out.problems.push(new PlayerError('The address parameter is not understood.', `${name}=${value}`));
  }
  return out;
}
