// The page against the native programs: the same key script, run in virtual time by both,
// leaves the same screen, pixel for pixel.
import { expectNativeScreen, waitForState } from './browser.mjs';
import { runNative } from './native.mjs';

// A tap of each key, one a second from 1000 ms on, as the setup's prompts need.
function taps(keys) {
  return keys.map((key, i) => `${1000 + 1000 * i} down ${key}\n${1100 + 1000 * i} up ${key}\n`).join('');
}

const runs = [
  {
    name: 'the intro, well before its end',
    program: 'zrvintro',
    script: '# the intro takes no keys\n',
    until: '#200',
  },
  {
    // Copy #1 is the title; the match's frames follow. Player 1 bursts both of its shells
    // beside its own ship and explodes over copies 164 to 167.
    name: 'a match with shots, bursts and an explosion, both ships turning and one flying',
    program: 'zorvane',
    script: `0 down Space
10 up Space
#2 down S
#2 down D
#2 down Left
#3 up S
#5 down Up
#6 up Up
#30 up D
#60 up Left
#82 down LShift
#83 up LShift
#83 down S
#84 up S
#163 down LShift
#164 up LShift
`,
    until: '#166',
  },
  {
    name: 'the key setup to its listing (the text screen)',
    program: 'zrvsetup',
    script: taps(['W', 'A', 'D', 'S', 'LShift', 'I', 'J', 'L', 'K', 'RShift']),
    until: '',
  },
];

export const cases = runs.map((run) => ({
  name: `same frames: ${run.name}`,
  timeout: 90000,
  async run(env) {
    const native = runNative(env.nativeDir, env.workDir, run.program, run.script, run.until);
    if (native.status !== 0) throw new Error(`the native ${run.program} ended with ${native.status}: ${native.stderr}`);

    const page = await env.newPage();
    const query = new URLSearchParams({ program: run.program, input: env.input(`${run.program}.txt`, run.script) });
    if (run.until) query.set('until', run.until);
    await page.goto(env.url(`index.html?${query}`));
    await waitForState(page, 'end of the run', () => window.zorvane.ended, 60000);
    const { status } = await page.evaluate(() => window.zorvane);
    if (status !== 0) throw new Error(`the page's run ended with ${status}`);

    await expectNativeScreen(page, native);
  },
}));
