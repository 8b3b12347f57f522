// The computer in the browser: the module's zrv_run with the computer's seats plays the same
// match as the native game with --computer, to the same screen.
import { expectNativeScreen, waitForState } from './browser.mjs';
import { runNative } from './native.mjs';

const script = '0 down Space\n100 up Space\n';
const until = '#700';

export const cases = [
  {
    name: 'the computer: a match it plays against itself, as the native game plays it',
    timeout: 90000,
    async run(env) {
      const native = runNative(env.nativeDir, env.workDir, 'zorvane', script, until,
        ['--computer', '1:hard', '--computer', '2:easy']);
      if (native.status !== 0) throw new Error(`the native game ended with ${native.status}: ${native.stderr}`);

      const page = await env.newPage();
      await page.goto(env.url('index.html'));
      await waitForState(page, 'the module', () => window.Module?.calledRun === true, 60000);
      const status = await page.evaluate(([s, u]) => window.Module.ccall('zrv_run', 'number',
        ['string', 'string', 'string', 'string'], ['zorvane', s, u, '--computer=1:hard --computer=2:easy'], { async: true }), [script, until]);
      if (status !== 0) throw new Error(`the page's run ended with ${status}`);
      await expectNativeScreen(page, native);
    },
  },
];
