// The page in headless Chromium against the native programs: the same input gives the same
// transcript, exit code, standard error and charts (CSV bytes, pixels), run natively
// through a pipe and in the page through the scripted-input address. Then the keys of the
// line editor, the ways a chart's wait ends, the downloads, Stop and Ctrl-C.
//
// NUMLAB_WEB_URL: the served folder; NUMLAB_NATIVE_BIN: the native programs' folder;
// NUMLAB_CHROMIUM: the browser (Debian's chromium); NUMLAB_WEB_SCREENSHOTS: a folder where
// to save screenshots of the page (web_laptop.png, web_phone.png), when set.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from 'playwright-core';

const base = process.env.NUMLAB_WEB_URL;
const nativeBin = process.env.NUMLAB_NATIVE_BIN;
let browser;
// The pages of the tests share one browser context (a context of its own costs the browser
// more than most tests' runs), except where a test sets up a screen of its own.
let context;
// The tests of a group run side by side, each with pages of its own.
const sideBySide = {concurrency: 3};

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.NUMLAB_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
  context = await browser.newContext();
});

// The runs against the native programs take turns on a few pages that stay open: each test
// loads its own address (a new document), and leaves the page blank for the next.
const idlePages = [];
async function withPage(body) {
  const page = idlePages.pop() ?? (await context.newPage());
  try {
    return await body(page);
  } finally {
    await page.goto('about:blank');
    idlePages.push(page);
  }
}
after(async () => {
  await browser.close();
});

// A program fed `input` through a pipe: its standard output and error, its exit code. The
// tests run side by side, so the wait for it leaves the other tests running.
function runPiped(command, args, input, env = process.env) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, {env});
    const [stdout, stderr] = [[], []];
    child.stdout.on('data', (chunk) => stdout.push(chunk));
    child.stderr.on('data', (chunk) => stderr.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({stdout: Buffer.concat(stdout), stderr: Buffer.concat(stderr), status}));
    child.stdin.on('error', () => {});  // a program may end before it has read all of it
    child.stdin.end(input);
  });
}

// A native run through a pipe, its charts saved: stdout with CR LF as LF. `dialogue`, when
// given, is its NUMLAB_DIALOGUE.
async function runNative(program, input, dialogue = null) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numlab-web-'));
  const env = {...process.env, NUMLAB_GRAPHICS: 'image', NUMLAB_CHARTS: dir, LC_ALL: 'C.UTF-8'};
  delete env.NUMLAB_DIALOGUE;
  if (dialogue !== null) env.NUMLAB_DIALOGUE = dialogue;
  const run = await runPiped(path.join(nativeBin, program), [], Buffer.from(input, 'latin1'), env);
  const charts = [];
  for (let n = 1; fs.existsSync(path.join(dir, `${program}-${n}.png`)); ++n) {
    charts.push({
      csv: fs.readFileSync(path.join(dir, `${program}-${n}.csv`), 'utf8'),
      png: fs.readFileSync(path.join(dir, `${program}-${n}.png`)).toString('base64'),
    });
  }
  fs.rmSync(dir, {recursive: true});
  return {
    transcript: run.stdout.toString('utf8').replace(/\r\n/g, '\n'),
    errors: run.stderr.toString('utf8'),
    code: run.status,
    charts,
  };
}

// Every byte percent-encoded: the address carries the input exactly, bad UTF-8 included.
// `dialogue`, when given, is the address's dialogue=.
function addressOf(program, input, dialogue = null) {
  let url = `${base}/index.html?program=${program}`;
  if (dialogue !== null) url += '&dialogue=' + encodeURIComponent(dialogue);
  if (input !== null) url += '&input=' + [...Buffer.from(input, 'latin1')].map((b) => '%' + b.toString(16).padStart(2, '0')).join('');
  return url;
}

async function ended(page) {
  await page.waitForSelector('body[data-exit-code]', {timeout: 30000});
  return page.evaluate(() => ({
    transcript: document.getElementById('console').textContent,
    errors: document.getElementById('errors').textContent,
    code: Number(document.body.dataset.exitCode),
    charts: [...document.querySelectorAll('figure.chart')].map((figure) => ({
      csv: figure.dataset.csv,
      title: figure.querySelector('canvas').getAttribute('aria-label'),
    })),
  }));
}

// How many pixels of the n-th chart's canvas differ from the native PNG.
async function differingPixels(page, index, pngBase64) {
  return page.evaluate(async ({index, pngBase64}) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + pngBase64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 480;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, 640, 480).data;
    const shown = document.querySelectorAll('figure.chart canvas')[index];
    const got = shown.pixels.data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) differing += 1;
    }
    return differing;
  }, {index, pngBase64});
}

// nozzle_compare's error charts measure each method against a root found in long double
// with std::pow: x87's 80 bits and glibc's powl natively, a 128-bit type whose powl works
// in double precision in WebAssembly. The references agree to about 1e-16, so the
// logarithms of the errors (1e-13 at the least) agree to about 1e-4 only. Every other
// number is the same to the last digit. interp_compare's error charts are measured against
// its functions in long double in the same way.
const measuredAgainstLongDouble = /^lg of the (error by |largest error against |error along x)/;
function assertCloseCsv(got, want, what) {
  const rows = (text) => text.trimEnd().split('\n').map((line) => line.split(','));
  const [g, w] = [rows(got), rows(want)];
  assert.equal(g.length, w.length, what);
  for (let r = 0; r < w.length; ++r) {
    assert.deepEqual(g[r].slice(0, 4), w[r].slice(0, 4), `${what}, row ${r}`);
    if (r > 0) assert.ok(Math.abs(Number(g[r][4]) - Number(w[r][4])) < 1e-3, `${what}, row ${r}: ${g[r][4]} ${w[r][4]}`);
  }
}

const profile = '0 0.1 0.25 0.1 0.04 0.75\n';
const differential = [
  ['spline_point', '\n'],
  ['spline_point', ''],
  ['lagrange_point', '2.5\n\n'],
  ['lagrange_point', '9.5\n-1\n5\n\n'],
  ['lagrange_point', 'abc\n'],
  ['lagrange_point', '1E+99\n'],
  ['lagrange_point', '\xc32.5\xff\n\n'],
  ['lagrange_point', '2.5'],
  ['nozzle_study', '2\n1\n\n\n\n\n\n'],
  ['nozzle_study', '2\n5\n\n\n'],
  ['nozzle_study', `1\n20 1.4\n${profile}3\n\n\n\n\n\n`],
  ['nozzle_study', '1\n150 1.4\n4 1.1\n0 0.5 1 0.2 0.4 3\n2\n\n\n\n\n\n'],
  ['nozzle_study', '7,5\n'],
  ['nozzle_bisect', '\n\n\n\n\n\n\n\n\n'],
  ['nozzle_compare', '2\n0\n21\n20\n\n\n\n\n'],
  ['nozzle_compare', '1\n20 1\n' + profile],
  ['spline_study', '\n\n\n'],
  ['spline_study', ''],
  ['interp_compare', '3\n80\n\n\n90\n10\n\n'],
  ['interp_compare', '1\n20\n\n\n20\n\n'],
  // Bad input: letters, a lone sign, a number out of range, a comma, control characters
  // (blanks), malformed UTF-8 (an overlong form), a piped line longer than the editor's
  // 126 characters, and input that ends at a question.
  ['nozzle_study', 'abc\n'],
  ['nozzle_study', '-\n'],
  ['nozzle_study', '\x07\x0b2\x0c\x1f\n1\n\n\n\n\n\n'],
  ['nozzle_study', '\xc0\xb2\n'],
  ['nozzle_study', `1\n20 1.4\n${profile}6\n\n\n`],
  ['nozzle_study', '1\n20'],
  ['nozzle_compare', '2\nabc\n'],
  ['nozzle_compare', '3\n\n'],
  ['nozzle_compare', '1\n150 1.4\n4 1.1\n0 0.5 1 0.2 0.4 3\n2\n\n\n\n\n'],
  ['nozzle_bisect', ''],
  ['lagrange_point', ''],
  ['lagrange_point', '2,5\n'],
  ['lagrange_point', ' '.repeat(300) + '2.5\n\n\n\n'],
  ['spline_point', 'x\n'],
  ['interp_compare', '4\n2\n15\nx\n'],
];

// The same run in the page and natively: transcript, standard error, exit code, charts.
async function assertSameAsNative(program, input, dialogue = null) {
  const want = await runNative(program, input, dialogue);
  return withPage(async (page) => {
    const pageErrors = [];
    const onError = (error) => pageErrors.push(String(error));
    const onConsole = (message) => pageErrors.push(message.text());
    page.on('pageerror', onError);
    page.on('console', onConsole);
    try {
      await page.goto(addressOf(program, input, dialogue));
      const got = await ended(page);
      assert.deepEqual(pageErrors, []);
      assert.equal(got.transcript, want.transcript);
      assert.equal(got.errors, want.errors);
      assert.equal(got.code, want.code);
      assert.equal(got.charts.length, want.charts.length);
      for (let i = 0; i < want.charts.length; ++i) {
        if (measuredAgainstLongDouble.test(want.charts[i].csv.split('\n')[1])) {
          assertCloseCsv(got.charts[i].csv, want.charts[i].csv, `chart ${i + 1} data`);
        } else {
          assert.equal(got.charts[i].csv, want.charts[i].csv, `chart ${i + 1} data`);
        }
        assert.equal(await differingPixels(page, i, want.charts[i].png), 0, `chart ${i + 1} pixels`);
      }
      return got;
    } finally {
      page.off('pageerror', onError);
      page.off('console', onConsole);
    }
  });
}

describe('the page against the native programs', sideBySide, () => {
  for (const [program, input] of differential) {
    test(`${program} with ${JSON.stringify(input)}`, () => assertSameAsNative(program, input));
  }
});

// The guided dialogue, dialogue=guided in the address, against the native runs with
// NUMLAB_DIALOGUE=guided: for each family of programs a typo asked again, a refusal with
// its reason, a clean run; the end of input at a question; and an unknown value, which
// warns and keeps the exact dialogue, as natively.
const guidedDifferential = [
  ['nozzle_study', `1\n1 1.4\n20 1,4\n20 1.4\n${profile}3\n\n\n\n\n\n`, 'Cannot read "1,4"'],
  ['nozzle_study', '2\n1\n\n\n\n\n\n', 'Results with bisection'],
  ['nozzle_study', '1\n20 1.4\n0 0.1 0.25 0.1 0.2 0.75\n', 'must be the smallest of the three radii'],
  ['nozzle_bisect', '\n\n\n\n\n\n\n\n\n', 'Results with the second method'],
  ['nozzle_compare', '2\nx\n0\n21\n20\n\n\n\n\n', 'Cannot read "x"'],
  ['spline_study', '\n\n\n', 'Results at the 100 points'],
  ['spline_point', '\n', 'Result at the point'],
  ['lagrange_point', '9.5\n2,5\n2.5\n\n\n', 'Cannot read "2,5"'],
  ['interp_compare', '4\n3\n80\n\n\n9o\n90\n10\n\n', 'Cannot read "9o"'],
];

describe('the guided dialogue in the page against the native programs', sideBySide, () => {
  for (const [program, input, shows] of guidedDifferential) {
    test(`${program} with ${JSON.stringify(input)}`, async () => {
      const got = await assertSameAsNative(program, input, 'guided');
      assert.ok(got.transcript.includes(shows), `shows ${shows}`);
    });
  }
  test('an unknown dialogue= warns once and runs the exact dialogue', async () => {
    const got = await assertSameAsNative('lagrange_point', '2.5\n\n\n', 'Guided');
    assert.equal(got.errors, 'numlab: NUMLAB_DIALOGUE="Guided" is not exact or guided; the exact dialogue is used\n');
    assert.equal(got.transcript, (await runNative('lagrange_point', '2.5\n\n\n')).transcript);
  });

  test('the Guided switch: shown from the address, kept in it, used from the next run', async () => {
    const input = '2,5\n2.5\n\n\n';
    const [exact, guided] = [await runNative('lagrange_point', input), await runNative('lagrange_point', input, 'guided')];
    assert.notEqual(exact.code, guided.code);  // 106 at the comma, 0 asked again
    const page = await context.newPage();
    const transcript = () => page.evaluate(() => document.getElementById('console').textContent);
    try {
      await page.goto(`${base}/index.html#program=lagrange_point&input=2%2C5%0A2.5%0A%0A%0A`);
      const toggle = page.getByRole('checkbox', {name: 'Guided'});
      assert.equal((await ended(page)).transcript, exact.transcript);
      assert.equal(await toggle.isChecked(), false);
      // By the keyboard: the address takes it at once, the run on the screen stays.
      await toggle.focus();
      await page.keyboard.press('Space');
      assert.equal(await toggle.isChecked(), true);
      assert.equal(await page.evaluate(() => location.hash), '#program=lagrange_point&input=2%2C5%0A2.5%0A%0A%0A&dialogue=guided');
      assert.equal(await transcript(), exact.transcript);
      await page.click('#again');
      let got = await ended(page);
      assert.equal(got.transcript, guided.transcript);
      assert.equal(got.code, guided.code);
      // The address keeps it: a reload runs guided again, the switch on.
      await page.reload();
      assert.equal((await ended(page)).transcript, guided.transcript);
      assert.equal(await toggle.isChecked(), true);
      await toggle.click();
      assert.equal(await page.evaluate(() => location.href), `${base}/index.html#program=lagrange_point&input=2%2C5%0A2.5%0A%0A%0A`);
      await page.click('#again');
      got = await ended(page);
      assert.equal(got.transcript, exact.transcript);
      assert.equal(got.code, exact.code);
    } finally {
      await page.close();
    }
  });
});

// With echo=1 the page shows each line of the address's input after the question that read
// it, as typed input. Natively: the same program fed its input line by line through a pipe,
// each line written into the transcript where the program read it (native_echo.py). Inputs
// of printable ASCII only: the page shows a line as the program took it (control
// characters as blanks, bytes as code page 866), the native side as it was sent.
async function runNativeEchoed(program, input) {
  const run = await runPiped('python3', [path.join(import.meta.dirname, 'native_echo.py'), path.join(nativeBin, program)],
                             Buffer.from(input, 'latin1'));
  return {transcript: run.stdout.toString('utf8'), code: run.status};
}

describe('address runs with echo=1 against the native runs fed line by line', sideBySide, () => {
  for (const [program, input] of differential.filter(([, text]) => /^[\x20-\x7e\n]*$/.test(text) && text.length < 200)) {
    test(`${program} with ${JSON.stringify(input)}`, async () => {
      const want = await runNativeEchoed(program, input);
      await withPage(async (page) => {
        await page.goto(addressOf(program, input) + '&echo=1');
        const got = await ended(page);
        assert.equal(got.transcript, want.transcript);
        assert.equal(got.code, want.code);
        // The echoed lines are marked as input, and only they: without them the transcript
        // is the pipe run's.
        const typed = await page.evaluate(() => [...document.querySelectorAll('#console .typed')].map((e) => e.textContent));
        const lines = input.split('\n');
        assert.deepEqual(typed, lines.slice(0, typed.length).map((line) => line + '\n'));
        let plain = got.transcript;
        for (const line of typed) plain = plain.replace(line, '');
        assert.equal(plain.length, got.transcript.length - typed.join('').length);
      });
    });
  }
});

// The console text once it ends with `tail`.
async function consoleEndingWith(page, tail) {
  await page.waitForFunction((t) => document.getElementById('console').textContent.endsWith(t), tail, {timeout: 30000});
  return page.evaluate(() => document.getElementById('console').textContent);
}
async function waitingChart(page, number) {
  await page.waitForSelector(`figure.chart.waiting[data-name$="-${number}"]`, {timeout: 30000});
  return page.evaluate(() => document.getElementById('console').textContent);
}

// Presses Enter at every wait for a key until the run ends. Each Enter is echoed as a line
// end where the console's text then stops, as on a terminal: `expected` (the transcript
// without those line ends) gets them there.
async function enterAtEveryWait(page, expected) {
  for (;;) {
    await page.waitForSelector('body[data-waiting], body[data-exit-code]', {timeout: 30000});
    const state = await page.evaluate(() => ({
      text: document.getElementById('console').textContent,
      done: document.body.dataset.exitCode !== undefined,
      wait: document.body.dataset.waiting,
    }));
    if (state.done) return {...(await ended(page)), expected};
    assert.ok(expected.startsWith(state.text), `waits after ${JSON.stringify(state.text.slice(-80))}`);
    expected = state.text + '\n' + expected.slice(state.text.length);
    await page.keyboard.press('Enter');
    await page.waitForFunction((wait) => document.body.dataset.waiting !== wait, state.wait);
  }
}

describe('keys typed on the page', sideBySide, () => {
  const question = 'Enter the point where you want to see the function\n';

  test('echo, Esc, Backspace and Ctrl-F edit the line; Enter on the console ends the chart wait', async () => {
    const want = (await runNative('lagrange_point', '9.5\n2.5\n\n')).transcript;
    // The typed lines echoed after each question.
    const first = want.indexOf(question) + question.length;
    const second = want.indexOf(question, first) + question.length;
    const typed = want.slice(0, first) + '9.5\n' + want.slice(first, second) + '2.5\n' + want.slice(second);
    const asked = second + '9.5\n'.length;
    const page = await context.newPage();
    try {
      await page.goto(addressOf('lagrange_point', null));
      await consoleEndingWith(page, question);
      await page.keyboard.type('abc');
      await page.keyboard.press('Escape');   // clears the line
      await page.keyboard.type('9.7');
      await page.keyboard.press('Backspace');
      await page.keyboard.type('5');
      await page.keyboard.press('Enter');
      assert.equal(await consoleEndingWith(page, 'from 0 to 5\n' + question), typed.slice(0, asked));
      await page.keyboard.type('2');
      await page.keyboard.press('Control+f');  // the rest of the line before: ".5"
      await page.keyboard.press('Enter');
      await waitingChart(page, 1);
      const got = await enterAtEveryWait(page, typed);
      assert.equal(got.transcript, got.expected);
      assert.equal(got.code, 0);
    } finally {
      await page.close();
    }
  });

  test('a typed line keeps 126 characters; Stop at a chart ends the run with ^C and 255', async () => {
    const kept = ' '.repeat(125) + '2';
    const want = (await runNative('lagrange_point', kept + '\n')).transcript;
    const at = want.indexOf(question) + question.length;
    const page = await context.newPage();
    try {
      await page.goto(addressOf('lagrange_point', null));
      await consoleEndingWith(page, question);
      await page.keyboard.type(kept + '.5');
      await page.keyboard.press('Enter');
      const atChart = await waitingChart(page, 1);
      const typed = want.slice(0, at) + kept + '\n' + want.slice(at);
      assert.ok(typed.startsWith(atChart) && atChart.length > at + kept.length, atChart);
      await page.click('#stop');
      const got = await ended(page);
      assert.equal(got.transcript, atChart + '^C\n');
      assert.equal(got.code, 255);
    } finally {
      await page.close();
    }
  });

  test('the picker starts the program chosen, which reads the keys typed', async () => {
    const want = await runNative('spline_point', '\n');
    const page = await context.newPage();
    try {
      await page.goto(`${base}/index.html`);
      assert.equal(await page.locator('#program option').count(), 7);
      await page.selectOption('#program', 'spline_point');
      await page.click('#run');
      const got = await enterAtEveryWait(page, want.transcript);
      assert.equal(got.transcript, got.expected);
      assert.ok(got.expected.length > want.transcript.length);  // an Enter was echoed
      assert.equal(got.code, 0);
    } finally {
      await page.close();
    }
  });

  test('Ctrl-C at a question ends the run with 255; Run again starts afresh', async () => {
    const page = await context.newPage();
    try {
      await page.goto(addressOf('lagrange_point', null));
      await consoleEndingWith(page, question);
      await page.keyboard.press('Control+c');
      assert.deepEqual(await ended(page), {transcript: question + '^C\n', errors: '', code: 255, charts: []});
      await page.click('#again');
      await page.waitForSelector('body:not([data-exit-code])');
      assert.equal(await consoleEndingWith(page, question), question);
    } finally {
      await page.close();
    }
  });

  test('a chart wait ends by a click on the chart and by its Continue button', async () => {
    const want = await runNative('nozzle_study', '2\n1\n\n\n\n\n\n');
    const page = await context.newPage();
    try {
      await page.goto(addressOf('nozzle_study', null));
      await consoleEndingWith(page, 'if no,enter - 2\n');
      await page.keyboard.type('2\n');
      await consoleEndingWith(page, 'enter your choice\n');
      await page.keyboard.type('1\n');
      for (let n = 1; n <= 4; ++n) {
        await waitingChart(page, n);
        if (n % 2) {
          await page.click(`figure.chart[data-name$="-${n}"] canvas`);
        } else {
          await page.click(`figure.chart[data-name$="-${n}"] button.continue`);
        }
      }
      await page.waitForSelector('figure.chart:not(.waiting)[data-name$="-4"]');
      // Keys go to the program only from the console: the clicked button has the focus.
      await page.focus('#line');
      await page.keyboard.type('\n');  // the closing wait, at the end: its line end is echoed
      const got = await ended(page);
      const echoed = want.transcript.replace('if no,enter - 2\n', 'if no,enter - 2\n2\n').replace('enter your choice\n', 'enter your choice\n1\n');
      assert.equal(got.transcript, echoed + '\n');
      assert.equal(got.code, 0);
      assert.deepEqual(got.charts.map((c) => c.csv), want.charts.map((c) => c.csv));
    } finally {
      await page.close();
    }
  });
});

describe('charts', sideBySide, () => {
  test('each chart downloads as the native CSV bytes and PNG pixels, titled for screen readers', async () => {
    const want = await runNative('spline_study', '\n\n');
    const page = await context.newPage();
    try {
      await page.goto(addressOf('spline_study', '\n\n'));
      const got = await ended(page);
      assert.ok(got.charts[0].title.startsWith('spline_study \u2014 '), got.charts[0].title);
      const [csv] = await Promise.all([page.waitForEvent('download'), page.click('figure.chart button:text("Download CSV")')]);
      assert.equal(csv.suggestedFilename(), 'spline_study-1.csv');
      assert.equal(fs.readFileSync(await csv.path(), 'utf8'), want.charts[0].csv);
      const [png] = await Promise.all([page.waitForEvent('download'), page.click('figure.chart button:text("Download PNG")')]);
      assert.equal(png.suggestedFilename(), 'spline_study-1.png');
      const downloaded = fs.readFileSync(await png.path()).toString('base64');
      const same = await page.evaluate(async ({a, b}) => {
        const pixels = async (data) => {
          const image = new Image();
          image.src = 'data:image/png;base64,' + data;
          await image.decode();
          const canvas = new OffscreenCanvas(640, 480);
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, 640, 480).data;
        };
        const [x, y] = [await pixels(a), await pixels(b)];
        return x.length === y.length && x.every((v, i) => v === y[i]);
      }, {a: downloaded, b: want.charts[0].png});
      assert.ok(same, 'downloaded PNG pixels');
    } finally {
      await page.close();
    }
  });

  // The print style from the same layout code as the native one: the same texts (title,
  // tick labels, axis names, legend) in the same order at the same places as in the native
  // print-style SVG, the texts measured by the page in the same font; its PNG at the scale
  // chosen, inked about as much as the native PNG at that scale.
  test('the print style downloads as SVG and as PNG at a chosen scale, laid out as natively', async () => {
    const input = '2\n1\n\n\n\n\n\n';
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numlab-print-'));
    const env = {...process.env, NUMLAB_GRAPHICS: 'image', NUMLAB_CHARTS: dir, NUMLAB_CHART_STYLE: 'print',
      NUMLAB_CHART_FORMATS: 'svg,png', NUMLAB_CHART_SCALE: '3'};
    delete env.NUMLAB_DIALOGUE;
    assert.equal((await runPiped(path.join(nativeBin, 'nozzle_study'), [], input, env)).status, 0);
    const page = await context.newPage();
    const texts = (svg) => page.evaluate((text) => [...new DOMParser().parseFromString(text, 'image/svg+xml').querySelectorAll('text')]
      .map((t) => ({text: t.textContent, x: Number(t.getAttribute('x')), y: Number(t.getAttribute('y')), turned: t.hasAttribute('transform')})), svg);
    const inked = (png) => page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      let dark = 0;
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 600) dark += 1;
      return {width: image.width, height: image.height, dark};
    }, png.toString('base64'));
    try {
      await page.goto(addressOf('nozzle_study', input));
      assert.equal((await ended(page)).code, 0);
      for (let n = 1; n <= 4; ++n) {
        const figure = page.locator(`figure.chart[data-name="nozzle_study-${n}"]`);
        const [svg] = await Promise.all([page.waitForEvent('download'), figure.getByRole('button', {name: 'Download print SVG'}).click()]);
        assert.equal(svg.suggestedFilename(), `nozzle_study-${n}-print.svg`);
        const [got, want] = [await texts(fs.readFileSync(await svg.path(), 'utf8')),
          await texts(fs.readFileSync(path.join(dir, `nozzle_study-${n}.svg`), 'utf8'))];
        assert.deepEqual(got.map((t) => t.text), want.map((t) => t.text), `chart ${n} texts`);
        assert.ok(got.length > 10, `chart ${n}: ${got.length} texts`);
        for (let i = 0; i < got.length; ++i) {
          if (got[i].turned || want[i].turned) continue;
          assert.ok(Math.abs(got[i].x - want[i].x) < 3 && Math.abs(got[i].y - want[i].y) < 3,
            `chart ${n}, ${got[i].text}: at ${got[i].x} ${got[i].y}, natively ${want[i].x} ${want[i].y}`);
        }
      }
      const figure = page.locator('figure.chart[data-name="nozzle_study-2"]');
      await figure.getByRole('combobox', {name: 'Scale of the print PNG'}).selectOption('3');
      const [png] = await Promise.all([page.waitForEvent('download'), figure.getByRole('button', {name: 'Download print PNG'}).click()]);
      assert.equal(png.suggestedFilename(), 'nozzle_study-2-print-3x.png');
      const [got, want] = [await inked(fs.readFileSync(await png.path())), await inked(fs.readFileSync(path.join(dir, 'nozzle_study-2.png')))];
      assert.deepEqual([got.width, got.height], [1920, 1440]);
      assert.ok(Math.abs(got.dark - want.dark) < 0.25 * want.dark, `${got.dark} dark pixels, natively ${want.dark}`);
    } finally {
      await page.close();
      fs.rmSync(dir, {recursive: true});
    }
  });

  test('the page as a person sees it, on a laptop and on a phone', {skip: !process.env.NUMLAB_WEB_SCREENSHOTS}, async () => {
    const laptop = {viewport: {width: 1366, height: 768}};
    const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
    // web_phone: at the menu's question, the prompt in view; the others at the second chart.
    const shots = [['web_laptop', laptop, 2], ['web_phone', phone, 0], ['web_phone_chart', phone, 2]];
    for (const [name, options, chart] of shots) {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      try {
        await page.goto(addressOf('nozzle_study', null));
        await consoleEndingWith(page, 'if no,enter - 2\n');
        await page.keyboard.type('2\n');
        await page.locator('body[data-wait="line"]').waitFor();
        if (chart) {
          await page.keyboard.type('1\n');
          await waitingChart(page, 1);
          await page.keyboard.press('Enter');
          await waitingChart(page, 2);
        }
        await page.screenshot({path: path.join(process.env.NUMLAB_WEB_SCREENSHOTS, name + '.png')});
      } finally {
        await context.close();
      }
    }
  });
});

// The input in the address's fragment, which no server sees: blanks as '+', the other
// bytes that need it percent-encoded, so that 1 MiB of input fits in Chromium's 2 MiB
// addresses.
function fragmentAddressOf(program, input) {
  const encoded = [...Buffer.from(input, 'latin1')].map((b) => {
    if (b === 0x20) return '+';
    const ch = String.fromCharCode(b);
    return /[A-Za-z0-9._~-]/.test(ch) ? ch : '%' + b.toString(16).padStart(2, '0');
  }).join('');
  return `${base}/index.html#program=${program}&input=${encoded}`;
}

describe('addresses', sideBySide, () => {
  test('a 1 MiB input in the fragment runs as the native pipe run of it', async () => {
    const tail = '2.5\n\n\n';
    const input = ' '.repeat(1024 * 1024 - tail.length) + tail;
    const want = await runNative('lagrange_point', input);
    const page = await context.newPage();
    try {
      await page.goto(fragmentAddressOf('lagrange_point', input));
      const got = await ended(page);
      assert.equal(got.transcript, want.transcript);
      assert.equal(got.code, want.code);
      assert.equal(got.code, 0);
      assert.deepEqual(got.charts.map((c) => c.csv), want.charts.map((c) => c.csv));
    } finally {
      await page.close();
    }
  });

  test('a new fragment starts its run; the fragment wins over the query', async () => {
    const page = await context.newPage();
    try {
      await page.goto(`${base}/index.html?program=spline_point&input=x%0A#program=lagrange_point&input=abc%0A`);
      assert.equal((await ended(page)).transcript, (await runNative('lagrange_point', 'abc\n')).transcript);
      await page.evaluate(() => { location.hash = 'program=spline_point&input=%0A'; });
      await page.waitForFunction(() => document.title.endsWith('spline_point') && document.body.dataset.exitCode === '0');
      assert.equal((await ended(page)).transcript, (await runNative('spline_point', '\n')).transcript);
    } finally {
      await page.close();
    }
  });
});

// The page on the screens a class has: laptops, the smallest side by side, a phone (touch).
const screens = [
  ['1366x768', {viewport: {width: 1366, height: 768}}],
  ['1024x768', {viewport: {width: 1024, height: 768}}],
  ['390x844', {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true}],
];
// Each program's lines for its questions; every wait for Enter or a chart is ended by Continue.
const touchRuns = {
  nozzle_study: ['2', '1'],
  nozzle_bisect: [],
  nozzle_compare: ['2', '0', '21', '20'],
  spline_study: [],
  spline_point: [],
  lagrange_point: ['2.5'],
  interp_compare: ['3', '80', '90', '10'],
};
const chartsOfRun = {nozzle_study: 4, nozzle_bisect: 8, nozzle_compare: 3, spline_study: 1, spline_point: 0, lagrange_point: 1, interp_compare: 3};

const inView = (page, selector) => page.evaluate((s) => {
  const box = document.querySelector(s).getBoundingClientRect();
  return box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
}, selector);

// The screens side by side, each in a context (a window) of its own; within a screen one
// test after another, as a phone's keyboard composes only in the window that has the focus.
describe('the page on the screens of a class', {concurrency: screens.length}, () => {
  for (const [screen, options] of screens) {
    describe(`the page at ${screen}`, {concurrency: 1}, () => {
      let context;
      before(async () => {
        context = await browser.newContext(options);
      });
      after(async () => {
        await context.close();
      });

      test('layout: side by side from 1024 px, stacked below; 80 columns or a console that scrolls; no sideways page', async () => {
        const page = await context.newPage();
        try {
          await page.goto(`${base}/index.html?program=nozzle_study&input=2%0A1%0A`);
          await ended(page);
          const layout = await page.evaluate(() => {
            const pane = document.getElementById('console-pane').getBoundingClientRect();
            const charts = document.getElementById('charts').getBoundingClientRect();
            const text = document.getElementById('console');
            return {
              sideBySide: pane.right <= charts.left && charts.top < pane.bottom,
              pageWidth: document.documentElement.scrollWidth,
              font: parseFloat(getComputedStyle(text).fontSize),
              fits: text.scrollWidth <= text.clientWidth,
              scrollsItself: ['auto', 'scroll'].includes(getComputedStyle(text).overflowX),
            };
          });
          assert.equal(layout.sideBySide, options.viewport.width >= 1024);
          assert.ok(layout.pageWidth <= options.viewport.width, `page ${layout.pageWidth} px wide`);
          assert.ok(layout.font >= 10, `font ${layout.font}`);
          assert.ok(layout.fits || (layout.font === 10 && layout.scrollsItself), JSON.stringify(layout));
          if (options.viewport.width < 1024) {
            await page.setViewportSize({width: 360, height: 740});
            await page.waitForFunction(() => document.documentElement.scrollWidth <= 360);
          }
        } finally {
          await page.close();
        }
      });

      test('every program by touch: typed into the input, Enter and Continue on screen, the prompt or the chart in view', async () => {
        const page = await context.newPage();
        try {
          for (const [program, lines] of Object.entries(touchRuns)) {
            await page.goto(`${base}/index.html?program=${program}`);
            const answers = [...lines];
            let charts = 0;
            for (;;) {
              await page.waitForSelector('body[data-wait], body[data-exit-code]');
              const state = await page.evaluate(() => ({wait: document.body.dataset.wait, waits: document.body.dataset.waiting,
                status: document.getElementById('status').textContent}));
              if (state.wait === undefined) break;
              if (state.wait === 'line') {
                assert.ok(await inView(page, '#line'), `${program}: the prompt is out of view`);
                const tap = options.hasTouch ? (s) => page.tap(s) : (s) => page.click(s);
                await tap('#line');
                await page.keyboard.insertText(answers.shift() ?? '');
                await tap('#enter');
              } else {
                assert.ok(await inView(page, '#continue') || await inView(page, 'figure.chart.waiting button.continue'), `${program}: no Continue in view`);
                if (state.wait === 'chart') {
                  charts += 1;
                  const title = await page.locator('figure.chart.waiting').getAttribute('data-title');
                  assert.equal(state.status, `Chart ${charts} of ${chartsOfRun[program]}, ${title}: press Enter or Continue`);
                  assert.ok(await inView(page, 'figure.chart.waiting canvas') || options.viewport.height < 900, `${program}: chart out of view`);
                } else {
                  assert.match(state.status, /press Enter or Continue$/);
                }
                await page.click('#continue');
              }
              await page.waitForFunction((w) => document.body.dataset.waiting !== w, state.waits);
            }
            assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0', program);
            assert.equal(charts, chartsOfRun[program], program);
            assert.deepEqual(answers, [], program);
          }
        } finally {
          await page.close();
        }
      });

      test('keys: only in the console; the browser keeps its shortcuts; Ctrl-C only with nothing selected', async () => {
        const page = await context.newPage();
        try {
          await page.goto(`${base}/index.html?program=lagrange_point`);
          await consoleEndingWith(page, 'function\n');
          await page.evaluate(() => {
            window.taken = [];
            window.addEventListener('keydown', (e) => {
              if (!['Control', 'Shift'].includes(e.key)) window.taken.push(e.defaultPrevented ? e.key : '-');
            });
          });
          for (const key of ['Control+p', 'Control+s', 'Control+l', 'Control+r', 'Control+t', 'Tab']) await page.keyboard.press(key);
          await page.focus('#program');
          await page.keyboard.type('9');
          await page.keyboard.press('Control+c');
          assert.deepEqual(await page.evaluate(() => window.taken), Array(8).fill('-'));
          assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
          await page.focus('#line');
          await page.evaluate(() => getSelection().selectAllChildren(document.getElementById('console')));
          await page.keyboard.press('Control+c');  // copies
          assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
          await page.evaluate(() => getSelection().removeAllRanges());
          await page.keyboard.press('Control+c');
          assert.equal((await ended(page)).code, 255);
        } finally {
          await page.close();
        }
      });

      test('a word composed on a phone keyboard reaches the line editor once', {skip: !options.hasTouch}, async () => {
        const page = await context.newPage();
        const session = await context.newCDPSession(page);
        try {
          await page.goto(`${base}/index.html?program=lagrange_point`);
          const asked = await consoleEndingWith(page, 'function\n');
          await page.tap('#line');
          for (const text of ['2', '2.', '2.5']) {
            await session.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
          }
          await session.send('Input.insertText', {text: '2.5'});
          assert.equal(await consoleEndingWith(page, '2.5'), asked + '2.5');
          assert.equal(await page.inputValue('#line'), '');
          await page.tap('#enter');
          await page.locator('body[data-wait="chart"]').waitFor();
        } finally {
          await page.close();
        }
      });

      test('charts: drawn for the pixel ratio, a data table on request, no serious accessibility finding', async () => {
        const page = await context.newPage();
        try {
          await page.goto(`${base}/index.html?program=spline_study`);
          while (await page.evaluate(() => document.body.dataset.wait !== 'chart')) {
            await page.waitForSelector('body[data-wait]');
            if (await page.evaluate(() => document.body.dataset.wait !== 'chart')) await page.click('#enter');
          }
          await page.waitForFunction(() => document.querySelector('figure.chart canvas').drawn);
          const drawn = await page.evaluate(() => {
            const canvas = document.querySelector('figure.chart canvas');
            const source = new Set();
            const src = canvas.pixels.data;
            for (let i = 0; i < src.length; i += 4) source.add((src[i] << 16) | (src[i + 1] << 8) | src[i + 2]);
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let blended = 0;
            for (let i = 0; i < data.length; i += 4) if (!source.has((data[i] << 16) | (data[i + 1] << 8) | data[i + 2])) blended += 1;
            return {width: canvas.width, css: canvas.getBoundingClientRect().width, ratio: devicePixelRatio, blended};
          });
          assert.equal(drawn.width, Math.round(drawn.css * drawn.ratio));
          // Scaled up: the screen's own colours only (crisp); scaled down: smoothed.
          if (drawn.width >= 640) assert.equal(drawn.blended, 0); else assert.ok(drawn.blended > 0);

          const csv = await page.locator('figure.chart').getAttribute('data-csv');
          const show = page.locator('figure.chart button[aria-controls]');
          await show.click();
          const table = page.locator('figure.chart table.data');
          assert.equal(await show.getAttribute('aria-expanded'), 'true');
          assert.equal(await table.locator('caption').textContent(), 'Data of ' + await page.locator('figure.chart').getAttribute('data-title'));
          const rows = await table.evaluate((t) => [...t.rows].map((row) => [...row.cells].map((cell) => cell.textContent).join(',')));
          assert.deepEqual(rows, csv.trimEnd().split('\n'));
          assert.ok(await table.isVisible());
          await page.addScriptTag({path: path.join(import.meta.dirname, 'node_modules/axe-core/axe.min.js')});
          const findings = await page.evaluate(async () => (await axe.run(document)).violations
            .filter((v) => v.impact === 'serious' || v.impact === 'critical')
            .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
          assert.deepEqual(findings, []);
        } finally {
          await page.close();
        }
      });
    });
  }
});
