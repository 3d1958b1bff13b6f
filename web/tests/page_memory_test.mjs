// The memory the page holds over many runs, in a browser of its own: its processes are
// measured, and the other browser tests, which run beside this one, have pages of their own.
//
// NUMLAB_WEB_URL: the served folder; NUMLAB_CHROMIUM: the browser (Debian's chromium).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

const base = process.env.NUMLAB_WEB_URL;
let browser;

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.NUMLAB_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
});
after(async () => {
  await browser.close();
});

// What the browser holds in memory: the resident memory (VmRSS of /proc/PID/status) of its
// renderer and GPU processes, whose ids the browser's DevTools protocol gives
// (SystemInfo.getProcessInfo), after a garbage collection in the page. The JavaScript heap
// alone (performance.memory) would miss the programs' WebAssembly memories and the
// canvases. Waits go through locators: an element handle (waitForSelector's) would keep
// its element, and so a whole run, alive.
describe('memory', () => {
  test('every ending frees its run: 100 runs of each hold the memory within 50 MB', async (t) => {
    const page = await browser.newPage();
    const session = await page.context().newCDPSession(page);
    const browserSession = await browser.newBrowserCDPSession();
    const resident = async () => {
      await session.send('HeapProfiler.collectGarbage');
      const {processInfo} = await browserSession.send('SystemInfo.getProcessInfo');
      let kilobytes = 0;
      for (const {id, type} of processInfo) {
        if (type !== 'renderer' && type !== 'GPU') continue;
        const status = fs.readFileSync(`/proc/${id}/status`, 'utf8');
        kilobytes += Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
      }
      return kilobytes / 1024;
    };
    const question = 'Enter the point where you want to see the function\n';
    const endings = {
      'Run while the chart waits': async () => {},
      'Stop at the chart': async () => {
        await page.click('#stop');
        await page.locator('body[data-exit-code]').waitFor();
      },
      'typed to its end': async () => {
        // Enter at the chart, at the wait after it and at the closing one.
        for (const wait of ['enter', 'enter']) {
          await page.keyboard.press('Enter');
          await page.locator(`body[data-wait="${wait}"]`).waitFor();
        }
        await page.keyboard.press('Enter');
        await page.locator('body[data-exit-code="0"]').waitFor();
      },
    };
    try {
      await page.goto(`${base}/index.html`);
      await page.selectOption('#program', 'lagrange_point');
      const runTo = async (end) => {
        await page.click('#run');
        await page.waitForFunction((q) => document.getElementById('console').textContent.endsWith(q), question);
        await page.keyboard.type('2.5\n');
        await page.locator('body[data-wait="chart"]').waitFor();
        await end();
      };
      // The browser is this test's alone and starts cold: its first runs fill its caches and
      // compile the page's code, which the runs measured below must not count as held.
      for (let run = 1; run <= 10; ++run) await runTo(endings['typed to its end']);
      for (const [name, end] of Object.entries(endings)) {
        let level = null;
        for (let run = 1; run <= 100; ++run) {
          await runTo(end);
          if (run === 10) level = await resident();
        }
        const last = await resident();
        t.diagnostic(`${name}: ${level.toFixed(1)} MB after 10 runs, ${last.toFixed(1)} MB after 100`);
        assert.ok(last - level < 50, `${name}: ${level.toFixed(1)} MB after 10 runs, ${last.toFixed(1)} MB after 100`);
      }
    } finally {
      await page.close();
    }
  });
});
