// ?program=NAME[&input=URL][&until=STAMP]: that program at once, with a key script in
// virtual time when one is named. A script runs on a key file of its own for this page load,
// never the player's, and comes only from this page's own site: a link from anywhere else
// must not be able to play, or set keys, in the visitor's name.
import { readBounded } from './bounded.js';
import { copyKeysForScripts } from './keys.js';
import { addStderr } from './notices.js';
import { launch } from './runs.js';
import { state } from './session.js';

const programs = ['zorvane', 'zrvsetup', 'zrvintro'];
const scriptLimit = 1 << 20;  // bytes; a long match's script takes some tens of KB

async function fetchScript(input) {
  let url;
  try {
    url = new URL(input, location.href);
  } catch {
    throw new Error('it is no URL');
  }
  if (url.origin !== location.origin) throw new Error(`only this page's own site (${location.origin}) may give one`);
  // mode same-origin also refuses a redirect to another site.
  const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', signal: AbortSignal.timeout(15000) });
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
  const tooLarge = () => new Error(`it is larger than ${scriptLimit} bytes`);
  if (Number(response.headers.get('Content-Length') ?? 0) > scriptLimit) throw tooLarge();
  const bytes = await readBounded(response.body, scriptLimit, tooLarge);
  return new TextDecoder().decode(bytes);
}

// Whether the page's address asks for one program at once.
export const programRequested = () => new URLSearchParams(location.search).has('program');

export async function startRequested() {
  const query = new URLSearchParams(location.search);
  const program = query.get('program');
  if (program === null) return;
  const refuse = (why) => {
    addStderr(why);
    Object.assign(state, { program, copies: 0, ended: true, status: 2 });
  };
  if (!programs.includes(program)) {
    refuse(`page: no program named "${program}" (${programs.join(', ')})`);
    return;
  }
  let script = '';
  const input = query.get('input');
  if (input !== null) {
    try {
      // A script without events still means virtual time: the module takes "" for real keys.
      script = (await fetchScript(input)) || '\n';
    } catch (error) {
      refuse(`page: the key script "${input}" is refused: ${error.message}`);
      return;
    }
    copyKeysForScripts();
  }
  await launch([{ program }], { script, until: query.get('until') ?? '' });
}
