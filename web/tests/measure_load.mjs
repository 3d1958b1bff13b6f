// The page's transfer size and load time in headless Chromium: each of `runs` loads starts
// with an empty cache (a new browser context) and opens index.html?program=spline_point
// with one scripted line, which loads that program and runs it to its end.
// Usage: NUMLAB_WEB_URL=http://127.0.0.1:PORT node web/tests/measure_load.mjs [runs]
import {chromium} from 'playwright-core';

const base = process.env.NUMLAB_WEB_URL;
const runs = Number(process.argv[2] || 10);
const browser = await chromium.launch({
  executablePath: process.env.NUMLAB_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
const loads = [];
const ends = [];
let bytes = 0;
let files = 0;
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${base}/index.html?program=spline_point&input=%0A`);
  await page.waitForSelector('body[data-exit-code]');
  const figures = await page.evaluate(() => {
    const navigation = performance.getEntriesByType('navigation')[0];
    const resources = performance.getEntriesByType('resource');
    return {
      load: navigation.loadEventEnd,
      end: performance.now(),
      bytes: navigation.transferSize + resources.reduce((sum, r) => sum + r.transferSize, 0),
      files: 1 + resources.length,
    };
  });
  loads.push(figures.load);
  ends.push(figures.end);
  bytes = figures.bytes;
  files = figures.files;
  await context.close();
}
await browser.close();
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`files transferred: ${files}`);
console.log(`bytes transferred: ${bytes}`);
console.log(`load event, median of ${runs}: ${median(loads).toFixed(1)} ms`);
console.log(`program loaded and run to its end, median of ${runs}: ${median(ends).toFixed(1)} ms`);
