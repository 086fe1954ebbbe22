// Quick saves kept in the browser (IndexedDB): one snapshot per program, by its name, and its
// nine save slots (each a slot file: a PNG of the screen with the snapshot inside). Each change
// is one transaction, so a save is either all there or not at all.
const DB = 'zemtar';
const STORE = 'saves';
const SLOTS = 'slots';

function open_db() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 2);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE, { keyPath: 'program' });
      if (!db.objectStoreNames.contains(SLOTS)) db.createObjectStore(SLOTS, { keyPath: 'key' });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function transaction(mode, body, store = STORE) {
  const db = await open_db();
  return new Promise((resolve, reject) => {
    const t = db.transaction(store, mode);
    const request = body(t.objectStore(store));
    t.oncomplete = () => {
      db.close();
      resolve(request.result);
    };
    t.onerror = t.onabort = () => {
      db.close();
      reject(t.error);
    };
  });
}

export const put_save = (program, bytes) =>
  transaction('readwrite', (s) => s.put({ program, bytes, saved: Date.now() }));
export const get_save = (program) => transaction('readonly', (s) => s.get(program));
export const list_saves = () => transaction('readonly', (s) => s.getAll());
export const delete_save = (program) => transaction('readwrite', (s) => s.delete(program));

const slot_key = (program, slot) => `${program}/${slot}`;
export const put_slot = (program, slot, bytes) =>
  transaction('readwrite', (s) => s.put({ key: slot_key(program, slot), program, slot, bytes, saved: Date.now() }), SLOTS);
export const get_slot = (program, slot) => transaction('readonly', (s) => s.get(slot_key(program, slot)), SLOTS);
export const list_slots = () => transaction('readonly', (s) => s.getAll(), SLOTS);
export const delete_slot = (program, slot) => transaction('readwrite', (s) => s.delete(slot_key(program, slot)), SLOTS);
