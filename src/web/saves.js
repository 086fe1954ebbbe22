// Quick saves kept in the browser (IndexedDB): one snapshot per program, by its name. Each
// change is one transaction, so a save is either all there or not at all.
const DB = 'zemtar';
const STORE = 'saves';

function open_db() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'program' });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function transaction(mode, body) {
  const db = await open_db();
  return new Promise((resolve, reject) => {
    const t = db.transaction(STORE, mode);
    const request = body(t.objectStore(STORE));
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
