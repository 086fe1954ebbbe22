// The Program panel's sources, kept in this browser by name, and the name last used: read at
// start, so that the panel shows its text at once while program.js is fetched at its first use.
// A browser that keeps nothing still edits.
const PREFIX = 'zemtar.program:';
const NAME_KEY = 'zemtar.program-name';
export const DEFAULT_NAME = 'program.a80';

export function kept(name) {
  try {
    return localStorage.getItem(PREFIX + name);
  } catch {
    return null;
  }
}
export function keep(name, text) {
  try {
    localStorage.setItem(PREFIX + name, text);
    return true;
  } catch {
    return false;
  }
}
export function kept_names() {
  const names = [];
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(PREFIX)) names.push(key.slice(PREFIX.length));
    }
  } catch {
    // none to list
  }
  return names.sort();
}
export function last_name() {
  try {
    return localStorage.getItem(NAME_KEY) || DEFAULT_NAME;
  } catch {
    return DEFAULT_NAME;
  }
}
export function remember_name(name) {
  try {
    localStorage.setItem(NAME_KEY, name);
  } catch {
    // kept for this visit only
  }
}
// The name in the panel's field.
export const source_name = (field) => field.value.trim() || DEFAULT_NAME;
