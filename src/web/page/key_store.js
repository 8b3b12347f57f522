// The player's key file kept by the browser: one IndexedDB store holding it as its bytes. Where
// the browser refuses storage (a private window, storage turned off) every call says so by its
// result instead of failing.
const store = 'files', name = 'zorvane.kbd';
const openTimeout = 5000;
let opening = null;

function open() {
  opening ??= new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open('zorvane', 1);
    } catch (error) {
      console.warn('no storage:', error);
      resolve(null);
      return;
    }
    // A browser that neither opens nor refuses must not hold the page up.
    const timer = setTimeout(() => resolve(null), openTimeout);
    const settle = (db) => { clearTimeout(timer); resolve(db); };
    request.onupgradeneeded = () => request.result.createObjectStore(store);
    request.onsuccess = () => settle(request.result);
    request.onerror = () => { console.warn('no storage:', request.error); settle(null); };
  });
  return opening;
}

// Runs one request in its own transaction; resolves to its result, or rejects.
async function transact(mode, makeRequest) {
  const db = await open();
  if (!db) throw new Error('storage unavailable');
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(store, mode);
    const request = makeRequest(transaction.objectStore(store));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onabort = transaction.onerror = () => reject(transaction.error ?? request.error);
  });
}

export const keyStore = {
  // The stored file, or null when there is none or nothing can be stored.
  async load() {
    try {
      const bytes = await transact('readonly', (s) => s.get(name));
      return bytes instanceof Uint8Array ? bytes : null;
    } catch {
      return null;
    }
  },
  // True when the whole new file is stored; the old one stays until then.
  async save(bytes) {
    try {
      await transact('readwrite', (s) => s.put(bytes, name));
      return true;
    } catch (error) {
      console.warn('keys not kept:', error);
      return false;
    }
  },
  async remove() {
    try {
      await transact('readwrite', (s) => s.delete(name));
      return true;
    } catch {
      return false;
    }
  },
};
