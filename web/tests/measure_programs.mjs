// Each program in the page beside its native run, on the same input: the native program
// through a pipe with its charts drawn in memory (NUMLAB_GRAPHICS=image), from its start
// to its exit; the page from the run's start (a new instance of the loaded program, as
// Run again makes one) to its exit code on the page, its charts drawn on the page.
// Medians of `runs`.
// Usage: NUMLAB_WEB_URL=http://127.0.0.1:PORT NUMLAB_NATIVE_BIN=build/default/bin \
//        node web/tests/measure_programs.mjs [runs]
import {spawnSync} from 'node:child_process';
import path from 'node:path';

import {chromium} from 'playwright-core';

const base = process.env.NUMLAB_WEB_URL;
const nativeBin = process.env.NUMLAB_NATIVE_BIN;
const runs = Number(process.argv[2] || 10);
const cases = [
  ['spline_point', '\n'],
  ['lagrange_point', '2.5\n\n\n'],
  ['nozzle_study', '2\n1\n\n\n\n\n\n'],
  ['nozzle_bisect', '\n\n\n\n\n\n\n\n\n'],
  ['nozzle_compare', '2\n0\n21\n20\n\n\n\n\n'],
  ['spline_study', '\n\n\n'],
  ['interp_compare', '3\n80\n\n\n90\n10\n\n'],
];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const encode = (text) => [...Buffer.from(text, 'latin1')].map((b) => '%' + b.toString(16).padStart(2, '0')).join('');

const browser = await chromium.launch({
  executablePath: process.env.NUMLAB_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
const page = await browser.newPage({viewport: {width: 1366, height: 768}});
await page.goto(`${base}/index.html`);
console.log('| program | input | native, ms | page, ms | page / native |');
console.log('|---|---|---|---|---|');
for (const [program, input] of cases) {
  const native = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    spawnSync(path.join(nativeBin, program), {input, env: {...process.env, NUMLAB_GRAPHICS: 'image'}});
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const inPage = [];
  for (let i = 0; i <= runs; ++i) {
    await page.evaluate(() => delete document.body.dataset.exitCode);
    await page.evaluate((hash) => { location.hash = hash; }, `program=${program}&input=${encode(input)}&run=${i}`);
    await page.locator('body[data-exit-code]').waitFor();
    const ms = Number(await page.evaluate(() => document.body.dataset.runMs));
    if (i > 0) inPage.push(ms);  // the first run loads the program
  }
  const [n, w] = [median(native), median(inPage)];
  console.log(`| ${program} | \`${JSON.stringify(input).slice(1, -1)}\` | ${n.toFixed(1)} | ${w.toFixed(1)} | ${(w / n).toFixed(1)}× |`);
}
await browser.close();
