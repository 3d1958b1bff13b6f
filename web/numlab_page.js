// The page: picks a program, loads its module (<program>.js and .wasm from this folder),
// and is the program's console and chart screen (the numlabPage object the program's
// web_page.cpp and web_display.cpp call). Every run is a fresh instance of the module with
// its own page object: nothing of one run reaches another.
'use strict';

const kEscapeAlone = -2;
const kContinue = -3;
const kCtrlC = 3;

const terminal = new NumlabTerminal(document.getElementById('console'));
const pickerForm = document.getElementById('picker');
const picker = document.getElementById('program');
const stopButton = document.getElementById('stop');
const againButton = document.getElementById('again');
const statusLine = document.getElementById('status');
const errorPane = document.getElementById('errors');
const chartList = document.getElementById('charts');

// The address's query: program=NAME, input=TEXT (percent-encoded bytes, '+' a blank).
function queryBytes(name) {
  for (const part of location.search.replace(/^\?/, '').split('&')) {
    const eq = part.indexOf('=');
    if (eq < 0 || part.slice(0, eq) !== name) continue;
    const bytes = [];
    const text = part.slice(eq + 1);
    for (let i = 0; i < text.length; ++i) {
      const ch = text[i];
      if (ch === '%' && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 3))) {
        bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
        i += 2;
      } else if (ch === '+') {
        bytes.push(0x20);
      } else {
        bytes.push(...new TextEncoder().encode(ch));
      }
    }
    return new Uint8Array(bytes);
  }
  return null;
}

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

function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

let current = null;  // the page object of the run under way

// One run's side of the page.
class RunPage {
  constructor(program, script) {
    this.program = program;
    this.script = script;
    this.keys = [];
    this.waiter = null;
    this.waits = 0;
    this.charts = 0;
    this.waitingChart = null;
    this.running = true;
  }

  // Calls from the program.
  nextKey() {
    if (this.keys.length > 0) return Promise.resolve(this.keys.shift());
    // The page tells (tests, styles) when the program waits for a key, and which wait.
    this.waits += 1;
    if (this === current) document.body.dataset.waiting = String(this.waits);
    return new Promise((resolve) => {
      this.waiter = resolve;
    });
  }
  write(text) {
    if (this === current) terminal.write(text);
  }
  writeError(line) {
    if (this === current) errorPane.textContent += line + '\n';
  }
  exited(code) {
    this.running = false;
    if (this !== current) return;
    delete document.body.dataset.waiting;
    this.chartDone();
    statusLine.textContent = this.program + ' ended with exit code ' + code;
    document.body.dataset.exitCode = String(code);
    stopButton.disabled = true;
    againButton.hidden = false;
  }
  showChart(rgba, title, csv) {
    if (this !== current) return;
    this.charts += 1;
    const base = this.program + '-' + this.charts;
    const figure = document.createElement('figure');
    figure.className = 'chart waiting';
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 480;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', title);
    canvas.tabIndex = 0;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), 640, 480), 0, 0);
    const caption = document.createElement('figcaption');
    const name = document.createElement('span');
    name.textContent = base + ': ' + title + ' ';
    const go = document.createElement('button');
    go.textContent = 'Continue';
    go.className = 'continue';
    go.onclick = () => this.continueChart(figure);
    canvas.onclick = () => this.continueChart(figure);
    const png = document.createElement('button');
    png.textContent = 'Download PNG';
    png.onclick = () => canvas.toBlob((blob) => download(base + '.png', blob), 'image/png');
    const data = document.createElement('button');
    data.textContent = 'Download CSV';
    data.onclick = () => download(base + '.csv', new Blob([csv], {type: 'text/csv'}));
    caption.append(name, go, png, data);
    figure.append(canvas, caption);
    figure.dataset.csv = csv;
    figure.dataset.name = base;
    chartList.append(figure);
    this.waitingChart = figure;
    figure.scrollIntoView({block: 'nearest'});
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
      delete document.body.dataset.waiting;
      resolve(code);
    } else {
      this.keys.push(code);
    }
  }
  continueChart(figure) {
    if (figure === this.waitingChart) this.send(kContinue);
  }
}

async function start(program, script) {
  if (current && current.running) current.send(kCtrlC);
  const page = new RunPage(program, script);
  current = page;
  terminal.clear();
  errorPane.textContent = '';
  chartList.textContent = '';
  statusLine.textContent = program + ' is running';
  delete document.body.dataset.exitCode;
  stopButton.disabled = false;
  againButton.hidden = true;
  document.title = 'numlab — ' + program;
  document.getElementById('console').focus();
  try {
    const factory = await loadProgram(program);
    // The programs write through the page object only; what the runtime itself would
    // print (a failure of its own) goes to the browser's console.
    await factory({
      numlabPage: page,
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

// Keys typed on the page, as a terminal would send them to the program.
function keyCode(event) {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.length === 1) {
    const letter = event.key.toUpperCase().charCodeAt(0);
    if (letter >= 0x40 && letter <= 0x5f) return letter - 0x40;
    return null;
  }
  if (event.altKey || event.metaKey) return null;
  switch (event.key) {
    case 'Enter': return 13;
    case 'Backspace': return 8;
    case 'Escape': return 27;
    case 'Tab': return 9;
  }
  if ([...event.key].length === 1) return event.key.codePointAt(0);
  return null;
}

document.addEventListener('keydown', (event) => {
  if (!current || !current.running) return;
  const target = event.target;
  if (target.closest && target.closest('select, button, a, input, #picker')) return;
  const code = keyCode(event);
  if (code === null) return;
  if (code === kCtrlC && String(window.getSelection())) return;  // copying the selection
  if (code === 13 && target.tagName === 'CANVAS') {
    current.continueChart(target.closest('figure'));
  } else {
    current.send(code);
    // A key, not a terminal's byte sequence: the Esc key stands alone.
    if (code === 27) current.send(kEscapeAlone);
  }
  event.preventDefault();
});

document.addEventListener('paste', (event) => {
  if (!current || !current.running) return;
  for (const ch of event.clipboardData.getData('text').replace(/\r\n/g, '\n')) {
    current.send(ch === '\n' ? 13 : ch.codePointAt(0));
  }
  event.preventDefault();
});

pickerForm.addEventListener('submit', (event) => {
  event.preventDefault();
  start(picker.value, null);
});
stopButton.addEventListener('click', () => {
  if (current) current.send(kCtrlC);
});
againButton.addEventListener('click', () => {
  if (current) start(current.program, current.script);
});

const named = queryBytes('program');
if (named) {
  const name = new TextDecoder().decode(named);
  if ([...picker.options].some((option) => option.value === name)) {
    picker.value = name;
    start(name, queryBytes('input'));
  } else {
    statusLine.textContent = 'There is no program "' + name + '".';
  }
}
