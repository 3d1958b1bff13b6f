// The page: picks a program, loads its module (<program>.js and .wasm from this folder),
// and is the program's console and chart screen (the numlabPage object the program's
// web_page.cpp and web_display.cpp call). Every run is a fresh instance of the module with
// its own page object: nothing of one run reaches another, and nothing of a run outlives it.
'use strict';

const kEscapeAlone = -2;
const kContinue = -3;
const kCtrlC = 3;
// What the program waits for (web_page.hpp's Wait).
const kWaitLine = 0;
const kWaitEnter = 1;
const kWaitChart = 2;

const consoleText = document.getElementById('console');
const terminal = new NumlabTerminal(consoleText);
const pickerForm = document.getElementById('picker');
const picker = document.getElementById('program');
const stopButton = document.getElementById('stop');
const againButton = document.getElementById('again');
const statusLine = document.getElementById('status');
const errorPane = document.getElementById('errors');
const chartList = document.getElementById('charts');
const lineInput = document.getElementById('line');
const enterButton = document.getElementById('enter');
const continueButton = document.getElementById('continue');

// How many charts a whole run of each program draws, for "Chart 2 of 4".
const kChartsOfRun = {
  nozzle_study: 4, nozzle_bisect: 8, nozzle_compare: 3, spline_study: 1, lagrange_point: 1, interp_compare: 3,
};

// The address's parameters: program=NAME, input=TEXT (percent-encoded bytes, '+' a blank),
// echo=1, in the fragment (#program=...&input=..., which no server sees, so any length a
// browser takes) or in the query; the fragment's win.
function addressBytes(name) {
  for (const source of [location.hash.replace(/^#/, ''), location.search.replace(/^\?/, '')]) {
    for (const part of source.split('&')) {
      const eq = part.indexOf('=');
      if (eq < 0 || part.slice(0, eq) !== name) continue;
      return decodeBytes(part.slice(eq + 1));
    }
  }
  return null;
}
function decodeBytes(text) {
  const bytes = new Uint8Array(text.length * 3);
  const encoder = new TextEncoder();
  let size = 0;
  for (let i = 0; i < text.length; ++i) {
    const ch = text.charCodeAt(i);
    if (ch === 0x25 && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 3))) {
      bytes[size++] = parseInt(text.slice(i + 1, i + 3), 16);
      i += 2;
    } else if (ch === 0x2b) {
      bytes[size++] = 0x20;
    } else if (ch < 0x80) {
      bytes[size++] = ch;
    } else {
      const point = text.codePointAt(i);
      if (point > 0xffff) i += 1;
      size += encoder.encodeInto(String.fromCodePoint(point), bytes.subarray(size)).written;
    }
  }
  return bytes.slice(0, size);
}
function addressText(name) {
  const bytes = addressBytes(name);
  return bytes === null ? null : new TextDecoder().decode(bytes);
}

// The one place where an address's parameters become a run's settings: the scripted input,
// its echo, and the environment the program reads (a setting of the form
// {param, variable, values} in kAddressEnvironment passes param=value as variable=value;
// one without `values` passes every value, which the program judges as it judges its
// environment natively: dialogue=guided, or an unknown value that it warns of and ignores).
const kAddressEnvironment = [
  {param: 'dialogue', variable: 'NUMLAB_DIALOGUE'},
];
function settingsFromAddress() {
  const settings = {script: addressBytes('input'), echo: addressText('echo') === '1', environment: {}};
  for (const {param, variable, values} of kAddressEnvironment) {
    const value = addressText(param);
    if (value !== null && (!values || values.includes(value))) settings.environment[variable] = value;
  }
  return settings;
}

// The "Guided" switch shows the address's dialogue=guided and keeps it there: switched, it
// rewrites the address (without starting a run: the switch is for the runs that follow),
// in the fragment when the address has one, else in the query, dialogue= taken out of both.
const guidedSwitch = document.getElementById('guided');
function showAddressSwitches() {
  guidedSwitch.checked = addressText('dialogue') === 'guided';
}
function addressWith(param, value) {
  const without = (source) => source.split('&').filter((part) => part !== '' && part.split('=')[0] !== param);
  const query = without(location.search.replace(/^\?/, ''));
  const fragment = without(location.hash.replace(/^#/, ''));
  if (value !== null) (location.hash.length > 1 ? fragment : query).push(param + '=' + value);
  return location.pathname + (query.length ? '?' + query.join('&') : '') + (fragment.length ? '#' + fragment.join('&') : '');
}
guidedSwitch.addEventListener('change', () => {
  history.replaceState(history.state, '', addressWith('dialogue', guidedSwitch.checked ? 'guided' : null));
});

const factories = {};
function loadProgram(name) {
  if (!factories[name]) {
    factories[name] = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name + '.js';
      script.onload = () => resolve(window['numlab_' + name]);
      script.onerror = () => reject(new Error('cannot load ' + script.src));
      document.head.append(script);
    });
  }
  return factories[name];
}

// Each program's code is compiled once per page: a new run is a new instance of it, and
// the code the browser has optimized in earlier runs serves the next one at once.
const compiled = {};
function compileProgram(name) {
  if (!compiled[name]) {
    compiled[name] = fetch(name + '.wasm')
      .then((response) => {
        if (!response.ok) throw new Error('cannot load ' + name + '.wasm');
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
    compiled[name].catch(() => delete compiled[name]);
  }
  return compiled[name];
}

function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// One 640 x 480 canvas that every chart's pixels pass through on their way to the screen.
const scratch = document.createElement('canvas');
scratch.width = 640;
scratch.height = 480;
const scratchContext = scratch.getContext('2d');

// Draws a chart's pixels for the canvas's size on the screen and the device's pixel ratio:
// smoothed when scaled down (labels stay legible), nearest pixels when scaled up (crisp).
function drawChart(canvas) {
  const box = canvas.getBoundingClientRect();
  if (box.width === 0 || !canvas.pixels) return;
  const width = Math.max(1, Math.round(box.width * devicePixelRatio));
  const height = Math.max(1, Math.round(width * 3 / 4));
  if (canvas.width === width && canvas.height === height && canvas.drawn) return;
  canvas.width = width;
  canvas.height = height;
  canvas.drawn = true;
  scratchContext.putImageData(canvas.pixels, 0, 0);
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = width < 640;
  context.imageSmoothingQuality = 'high';
  context.drawImage(scratch, 0, 0, width, height);
}
// The print style's figures: its texts are measured here, in the font the SVG names, so
// that the layout made in the program fits the letters the browser draws.
const kPrintFont = "'Liberation Sans', Arimo, Arial, Helvetica, sans-serif";
// The layout asks for the same few texts (tick labels, names) many times: each size and
// text is measured once a page.
const measuring = new OffscreenCanvas(1, 1).getContext('2d');
const measured = new Map();
let measuringSize = null;
function measureText(size, text) {
  const key = size + ' ' + text;
  let extents = measured.get(key);
  if (extents) return extents;
  if (size !== measuringSize) {
    measuring.font = `${size}px ${kPrintFont}`;
    measuringSize = size;
  }
  const m = measuring.measureText(text);
  // As cairo's text extents: x and y bearings, ink width and height, advance.
  extents = [-m.actualBoundingBoxLeft, -m.actualBoundingBoxAscent, m.actualBoundingBoxLeft + m.actualBoundingBoxRight,
    m.actualBoundingBoxAscent + m.actualBoundingBoxDescent, m.width];
  if (measured.size > 10000) measured.clear();
  measured.set(key, extents);
  return extents;
}
// The SVG figure drawn at 640 * scale x 480 * scale pixels, as a PNG.
async function printPng(svg, scale) {
  const image = new Image();
  image.src = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
  try {
    await image.decode();
  } finally {
    URL.revokeObjectURL(image.src);
  }
  const canvas = document.createElement('canvas');
  canvas.width = 640 * scale;
  canvas.height = 480 * scale;
  canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

const resized = new ResizeObserver((entries) => {
  for (const entry of entries) drawChart(entry.target);
});

// The chart's data as a table, built from its CSV (title,series,index,x,y rows).
function dataTable(csv, title) {
  const table = document.createElement('table');
  const caption = document.createElement('caption');
  caption.textContent = 'Data of ' + title;
  table.append(caption);
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const rows = csv.trimEnd().split('\n').map((line) => line.split(','));
  let html = '<thead><tr>' + rows[0].map((cell) => `<th scope="col">${escape(cell)}</th>`).join('') + '</tr></thead><tbody>';
  for (let r = 1; r < rows.length; ++r) html += '<tr>' + rows[r].map((cell) => `<td>${escape(cell)}</td>`).join('') + '</tr>';
  table.insertAdjacentHTML('beforeend', html + '</tbody>');
  return table;
}

// Frees what a run drew: the canvases' pixels go at once, not at the next collection.
function clearCharts() {
  for (const canvas of chartList.querySelectorAll('canvas')) {
    resized.unobserve(canvas);
    canvas.pixels = null;
    canvas.width = 0;
    canvas.height = 0;
  }
  chartList.textContent = '';
}

let current = null;  // the page object of the run under way

// One run's side of the page.
class RunPage {
  constructor(program, settings) {
    this.program = program;
    this.settings = settings;
    this.script = settings.script;
    this.echo = settings.echo;
    this.keys = [];
    this.waiter = null;
    this.waits = 0;
    this.waitKind = null;
    this.charts = 0;
    this.waitingChart = null;
    this.running = true;
    this.startedAt = performance.now();
  }

  // Calls from the program.
  nextKey(kind) {
    if (this.keys.length > 0) return Promise.resolve(this.keys.shift());
    // The page tells (tests, styles) when the program waits for a key, and which wait.
    this.waits += 1;
    this.waitKind = kind;
    if (this === current) showWait(this, kind);
    return new Promise((resolve) => {
      this.waiter = resolve;
    });
  }
  write(text) {
    if (this === current) terminal.write(text);
  }
  writeInput(line) {
    if (this === current) terminal.writeInput(line);
  }
  writeError(line) {
    if (this === current) errorPane.textContent += line + '\n';
  }
  exited(code) {
    this.running = false;
    this.waiter = null;
    this.keys = [];
    this.chartDone();
    if (this !== current) return;
    delete document.body.dataset.waiting;
    delete document.body.dataset.wait;
    continueButton.hidden = true;
    statusLine.textContent = this.program + ' ended with exit code ' + code;
    document.body.dataset.exitCode = String(code);
    document.body.dataset.runMs = (performance.now() - this.startedAt).toFixed(1);  // for measurements
    stopButton.disabled = true;
    againButton.hidden = false;
  }
  measureText(size, text) {
    return measureText(size, text);
  }
  showChart(rgba, title, csv, svg) {
    if (this !== current) return;
    this.charts += 1;
    const base = this.program + '-' + this.charts;
    const figure = document.createElement('figure');
    figure.className = 'chart waiting';
    const canvas = document.createElement('canvas');
    canvas.width = 0;
    canvas.height = 0;
    canvas.pixels = new ImageData(new Uint8ClampedArray(rgba.buffer), 640, 480);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', title);
    canvas.tabIndex = 0;
    const caption = document.createElement('figcaption');
    const name = document.createElement('span');
    name.textContent = base + ': ' + title + ' ';
    const go = document.createElement('button');
    go.textContent = 'Continue';
    go.className = 'continue';
    go.onclick = () => this.continueChart(figure);
    canvas.onclick = () => this.continueChart(figure);
    canvas.onkeydown = (event) => {
      if (event.key !== 'Enter') return;
      this.continueChart(figure);
      event.preventDefault();
    };
    const png = document.createElement('button');
    png.textContent = 'Download PNG';
    png.onclick = () => {
      const image = document.createElement('canvas');
      image.width = 640;
      image.height = 480;
      image.getContext('2d').putImageData(canvas.pixels, 0, 0);
      image.toBlob((blob) => download(base + '.png', blob), 'image/png');
    };
    const data = document.createElement('button');
    data.textContent = 'Download CSV';
    data.onclick = () => download(base + '.csv', new Blob([csv], {type: 'text/csv'}));
    // The data table is made when it is asked for: a run's tables can hold thousands of
    // rows that nobody may want.
    const show = document.createElement('button');
    show.textContent = 'Show data';
    show.setAttribute('aria-expanded', 'false');
    show.setAttribute('aria-controls', base + '-data');
    let table = null;
    show.onclick = () => {
      if (!table) {
        table = dataTable(csv, title);
        table.className = 'data';
        table.id = base + '-data';
        table.tabIndex = 0;  // it scrolls: the keyboard reaches all of it
        table.hidden = true;
        figure.append(table);
      }
      table.hidden = !table.hidden;
      show.setAttribute('aria-expanded', String(!table.hidden));
      show.textContent = table.hidden ? 'Show data' : 'Hide data';
    };
    // The print style (a white page, dark inks with dash patterns, a legend), for reports.
    const printSvg = document.createElement('button');
    printSvg.textContent = 'Download print SVG';
    printSvg.onclick = () => download(base + '-print.svg', new Blob([svg], {type: 'image/svg+xml'}));
    const scale = document.createElement('select');
    scale.className = 'scale';
    scale.setAttribute('aria-label', 'Scale of the print PNG');
    for (const n of [1, 2, 3, 4]) scale.add(new Option(n + '\u00d7', String(n), n === 2, n === 2));
    const printPngButton = document.createElement('button');
    printPngButton.textContent = 'Download print PNG';
    printPngButton.onclick = async () => {
      const n = Number(scale.value);
      download(`${base}-print-${n}x.png`, await printPng(svg, n));
    };
    caption.append(name, go, png, data, show, printSvg, printPngButton, scale);
    figure.append(canvas, caption);
    figure.dataset.csv = csv;
    figure.dataset.name = base;
    figure.dataset.title = title;
    chartList.append(figure);
    resized.observe(canvas);  // draws it once it has its size on the screen
    this.waitingChart = figure;
  }
  chartDone() {
    const figure = this.waitingChart;
    if (!figure) return;
    this.waitingChart = null;
    figure.classList.remove('waiting');
    const go = figure.querySelector('button.continue');
    if (go) go.remove();
  }

  // Calls from the page.
  send(code) {
    if (!this.running) return;
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      if (this === current) endWait();
      resolve(code);
    } else {
      this.keys.push(code);
    }
  }
  continueChart(figure) {
    if (figure === this.waitingChart) this.send(kContinue);
  }
  // The on-screen Continue: ends a chart's wait or a wait for Enter alone.
  continueWait() {
    if (this.waitKind === kWaitChart && this.waitingChart) {
      this.send(kContinue);
    } else {
      this.send(13);
    }
  }
}

// Side by side (wide windows) the console stays where it is; stacked, the page scrolls to
// what the program waits for: the chart with its Continue, or the console's prompt.
const sideBySide = matchMedia('(min-width: 1024px)');
function showWait(page, kind) {
  document.body.dataset.waiting = String(page.waits);
  document.body.dataset.wait = ['line', 'enter', 'chart'][kind];
  const chart = kind === kWaitChart ? page.waitingChart : null;
  continueButton.hidden = kind === kWaitLine;
  if (chart) {
    const total = kChartsOfRun[page.program];
    const number = page.charts + (total && page.charts <= total ? ' of ' + total : '');
    statusLine.textContent = `Chart ${number}, ${chart.dataset.title}: press Enter or Continue`;
    chart.scrollIntoView({block: 'nearest'});
  } else if (kind === kWaitEnter) {
    statusLine.textContent = page.program + ' waits: press Enter or Continue';
  } else {
    statusLine.textContent = page.program + ' waits for a line: type it and press Enter';
  }
  if (!chart && !sideBySide.matches) document.getElementById('prompt').scrollIntoView({block: 'nearest'});
}
function endWait() {
  delete document.body.dataset.waiting;
  delete document.body.dataset.wait;
  continueButton.hidden = true;
  if (current && current.running) statusLine.textContent = current.program + ' is running';
}

async function start(program, settings) {
  if (current && current.running) current.send(kCtrlC);
  const page = new RunPage(program, settings);
  current = page;
  terminal.clear();
  errorPane.textContent = '';
  clearCharts();
  statusLine.textContent = program + ' is running';
  delete document.body.dataset.exitCode;
  stopButton.disabled = false;
  againButton.hidden = true;
  continueButton.hidden = true;
  document.title = 'numlab — ' + program;
  if (settings.script === null) lineInput.focus({preventScroll: true});
  try {
    const factory = await loadProgram(program);
    // The programs write through the page object only; what the runtime itself would
    // print (a failure of its own) goes to the browser's console.
    await factory({
      numlabPage: page,
      instantiateWasm: (imports, receive) => {
        compileProgram(program)
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((error) => {
            if (page === current) statusLine.textContent = program + ' could not run: ' + error;
          });
        return {};
      },
      preRun: [(module) => Object.assign(module.ENV, settings.environment)],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => {
        if (page === current) statusLine.textContent = program + ' stopped: ' + what;
      },
    });
  } catch (error) {
    if (error && error.name === 'ExitStatus') return;
    if (page === current) statusLine.textContent = program + ' could not run: ' + error;
  }
}

// Keys typed in the console, as a terminal would send them to the program. Of the control
// keys only the line editor's own are taken; every other shortcut stays the browser's.
const kEditorControls = new Set(['A', 'C', 'D', 'F']);
function keyCode(event) {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.length === 1) {
    const letter = event.key.toUpperCase();
    return kEditorControls.has(letter) ? letter.charCodeAt(0) - 0x40 : null;
  }
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  switch (event.key) {
    case 'Enter': return 13;
    case 'Backspace': return 8;
    case 'Escape': return 27;
  }
  if ([...event.key].length === 1) return event.key.codePointAt(0);
  return null;
}

function sendKey(code) {
  current.send(code);
  // A key, not a terminal's byte sequence: the Esc key stands alone.
  if (code === 27) current.send(kEscapeAlone);
}

function consoleKeydown(event) {
  if (!current || !current.running || event.isComposing) return;
  const code = keyCode(event);
  if (code === null) return;
  if (code === kCtrlC && String(window.getSelection())) return;  // copying the selection
  sendKey(code);
  event.preventDefault();
}
consoleText.addEventListener('keydown', consoleKeydown);
lineInput.addEventListener('keydown', consoleKeydown);
// On-screen keyboards send text, not keys: whatever reaches the input goes to the line
// editor and the input stays empty (the console echoes the line).
lineInput.addEventListener('beforeinput', (event) => {
  // A word being composed (a phone's predictive keyboard) is sent when it is finished.
  if (!current || !current.running || event.isComposing || event.inputType === 'insertCompositionText') return;
  if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
    sendKey(13);
  } else if (event.inputType.startsWith('deleteContentBackward')) {
    sendKey(8);
  } else if (event.data) {
    for (const ch of event.data.replace(/\r\n/g, '\n')) sendKey(ch === '\n' ? 13 : ch.codePointAt(0));
  } else {
    return;
  }
  event.preventDefault();
});
function sendInputValue() {
  if (!current || !current.running || !lineInput.value) return;
  for (const ch of lineInput.value) sendKey(ch.codePointAt(0));
  lineInput.value = '';
}
// What an input method wrote without a beforeinput the page could take.
lineInput.addEventListener('input', (event) => {
  if (!event.isComposing) sendInputValue();
});
lineInput.addEventListener('compositionend', sendInputValue);
consoleText.addEventListener('click', () => {
  if (!String(window.getSelection())) lineInput.focus({preventScroll: true});
});
for (const target of [consoleText, lineInput]) {
  target.addEventListener('paste', (event) => {
    if (!current || !current.running) return;
    for (const ch of event.clipboardData.getData('text').replace(/\r\n/g, '\n')) {
      current.send(ch === '\n' ? 13 : ch.codePointAt(0));
    }
    event.preventDefault();
  });
}
enterButton.addEventListener('click', () => {
  if (current && current.running) current.send(13);
  lineInput.focus({preventScroll: true});
});
continueButton.addEventListener('click', () => {
  if (current && current.running) current.continueWait();
});

// The console's font fits 80 columns in its pane, down to a legible 10 px; below that the
// console scrolls sideways inside its pane.
const kColumns = 80;
function fitConsole() {
  const probe = document.createElement('span');
  probe.textContent = '0'.repeat(kColumns);
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font:inherit;font-size:100px';
  consoleText.append(probe);
  const perPixel = probe.getBoundingClientRect().width / 100;
  probe.remove();
  const style = getComputedStyle(consoleText);
  const room = consoleText.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 2;
  const size = Math.max(10, Math.min(16, Math.floor((room / perPixel) * 4) / 4));
  consoleText.style.fontSize = size + 'px';
}
new ResizeObserver(fitConsole).observe(document.getElementById('console-pane'));

pickerForm.addEventListener('submit', (event) => {
  event.preventDefault();
  start(picker.value, {script: null, echo: false, environment: settingsFromAddress().environment});
});
stopButton.addEventListener('click', () => {
  if (current) current.send(kCtrlC);
});
// Run again: the same program and input, in the dialogue the switch now shows.
againButton.addEventListener('click', () => {
  if (current) start(current.program, {...current.settings, environment: settingsFromAddress().environment});
});

function startFromAddress() {
  showAddressSwitches();
  const name = addressText('program');
  if (name === null) return;
  if ([...picker.options].some((option) => option.value === name)) {
    picker.value = name;
    start(name, settingsFromAddress());
  } else {
    statusLine.textContent = 'There is no program "' + name + '".';
  }
}
window.addEventListener('hashchange', startFromAddress);
startFromAddress();
