// Drives the web page in the system's chromium: a private server on 127.0.0.1 (a free port)
// serving the page's folder, a headless browser with a fresh profile, and the page's canvas read
// back into 40 x 25 cells by matching each 16 x 16 block against the font.

import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.QV_CHROMIUM || '/usr/bin/chromium';

// The time between two blink changes of the page, in milliseconds.
export const BLINK_HALF_PERIOD_MS = 270;

// The page's folder: QV_WEB_DIR, else build/web of this checkout.
export function webFolder() {
  return process.env.QV_WEB_DIR ||
      path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build/web');
}

// The page's own server, which sends the folder's compressed copies where the browser takes them.
const SERVER = path.resolve(path.dirname(new URL(import.meta.url).pathname),
                            '../../scripts/web_server.py');

// Serves `folder` with the page's own server on 127.0.0.1 and `port`, by default one the system
// picks, sending every file as it is when `plain`; resolves to {url, port, stop()} once the
// server listens.
export function startServer(folder, port = 0, {plain = false} = {}) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', SERVER, '--port', String(port),
                                     ...(plain ? ['--plain'] : []), folder],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let output = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + output)), 10000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const listening = /port (\d+)/.exec(output);
      if (!listening) return;
      clearTimeout(timer);
      resolve({
        url: `http://127.0.0.1:${listening[1]}/`,
        port: Number(listening[1]),
        stop: () => new Promise((done) => {
          if (server.exitCode !== null) return done();
          server.once('exit', done);
          server.kill('SIGTERM');
        }),
      });
    });
    let errorOutput = '';
    server.stderr.on('data', (chunk) => {  // one line per request
      if (errorOutput.length < 10000) errorOutput += chunk;
    });
    server.on('error', reject);
    server.once('exit', () => reject(new Error('the server ended: ' + output + errorOutput)));
  });
}

// A headless chromium with a profile of its own, removed when it closes.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quendravolik-browser-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args,
                                          userDataDir: profile, defaultViewport: null});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// The file name of the one console font (.psf.gz) of the page's folder.
export function fontFileName(folder) {
  const fonts = fs.readdirSync(folder).filter((name) => name.endsWith('.psf.gz'));
  if (fonts.length !== 1) throw new Error(`${folder} holds ${fonts.length} console fonts, not one`);
  return fonts[0];
}

// The font the page draws with, the one console font (.psf.gz) of its folder: each glyph's dots,
// and the character it shows (from the font's own Unicode table).
export function readFont(folder) {
  const bytes = zlib.gunzipSync(fs.readFileSync(path.join(folder, fontFileName(folder))));
  if (bytes[0] !== 0x36 || bytes[1] !== 0x04) throw new Error('not a version 1 console font');
  const mode = bytes[2];
  const height = bytes[3];
  const count = (mode & 1) ? 512 : 256;
  const glyphs = [];
  for (let code = 0; code < 256; ++code) {
    glyphs.push(Array.from(bytes.subarray(4 + code * height, 4 + code * height + 16)));
  }
  const characters = new Array(256).fill('?');
  let at = 4 + count * height;
  for (let glyph = 0; glyph < count && at < bytes.length; ++glyph) {
    let first = true;
    for (;;) {
      const value = bytes[at] | bytes[at + 1] << 8;
      at += 2;
      if (value === 0xFFFF) break;
      if (value === 0xFFFE) first = false;
      if (first && glyph < 256 && characters[glyph] === '?') {
        characters[glyph] = String.fromCodePoint(value);
      }
    }
  }
  return {glyphs, characters};
}

// Runs in the page: the canvas as 25 rows of 40 characters, and the foreground colour of each
// cell (0xRRGGBB, the background's where the cell shows no dots). The canvas may hold each page
// pixel as a square of several canvas pixels.
function readCanvasInPage(font) {
  const canvas = document.getElementById('page');
  const step = canvas.width / 640;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const pixel = (x, y) => {
    const i = (y * step * canvas.width + x * step) * 4;
    return data[i] << 16 | data[i + 1] << 8 | data[i + 2];
  };
  if (!window.qvGlyphIndex) {
    const index = new Map();
    // Plain characters first, so that a look that several glyphs share reads as the plainest.
    const order = [32];
    for (let c = 33; c < 127; ++c) order.push(c);
    for (let c = 128; c < 256; ++c) order.push(c);
    for (let c = 0; c < 32; ++c) order.push(c);
    order.push(127);
    for (const code of order) {
      const key = font.glyphs[code].join(',');
      if (!index.has(key)) index.set(key, code);
    }
    window.qvGlyphIndex = index;
  }
  const rows = [];
  const colours = [];
  for (let row = 0; row < 25; ++row) {
    let text = '';
    const rowColours = [];
    for (let column = 0; column < 40; ++column) {
      const x0 = column * 16;
      const y0 = row * 16;
      const corner = pixel(x0, y0);
      const mask = [];
      let other = corner;
      for (let y = 0; y < 16; ++y) {
        let bits = 0;
        for (let dot = 0; dot < 8; ++dot) {
          const value = pixel(x0 + dot * 2, y0 + y);
          if (value !== corner) {
            bits |= 0x80 >> dot;
            other = value;
          }
        }
        mask.push(bits);
      }
      // The colour of most dots is the background: look the dots up that way round first.
      const set = mask.reduce((sum, bits) => sum + bits.toString(2).replace(/0/g, '').length, 0);
      const plain = {code: window.qvGlyphIndex.get(mask.join(',')), foreground: other};
      const inverse = {code: window.qvGlyphIndex.get(mask.map((bits) => bits ^ 0xFF).join(',')),
                       foreground: corner};
      const [first, second] = set <= 64 ? [plain, inverse] : [inverse, plain];
      const found = first.code !== undefined ? first : second;
      const code = found.code;
      const foreground = found.foreground;
      text += code === undefined ? '?' : font.characters[code];
      rowColours.push(foreground);
    }
    rows.push(text);
    colours.push(rowColours);
  }
  return {rows, colours};
}

// The page's canvas as {rows, colours}: rows[0] is row 1.
export function readCells(page, font) {
  return page.evaluate(readCanvasInPage, font);
}

// `count` characters of row `row` from column `column` (both from 1), as the tests name cells.
export function textAt(cells, row, column, count) {
  return Array.from(cells.rows[row - 1]).slice(column - 1, column - 1 + count).join('');
}

// The problem on the ladder's rung at `row` (its seven cells from column 15): its text, its two
// numbers and its sign, and the right answer; null when the rung holds none.
export function problemOn(cells, row) {
  const text = textAt(cells, row, 15, 7);
  const match = /^║(\d)║([+-])║(\d)║$/.exec(text);
  if (!match) return null;
  const [first, sign, second] = [Number(match[1]), match[2], Number(match[3])];
  return {text, first, sign, second, answer: sign === '+' ? first + second : first - second};
}

// Polls the canvas until `test(cells)` holds, and has held for `holdMs` (through a blink change,
// say); throws with the last page after `timeoutMs`.
export async function waitForCells(page, font, test, what, timeoutMs = 10000, holdMs = 0) {
  const start = Date.now();
  let cells;
  let holdingSince = null;
  for (;;) {
    cells = await readCells(page, font);
    if (!test(cells)) {
      holdingSince = null;
    } else {
      holdingSince ??= Date.now();
      if (Date.now() - holdingSince >= holdMs) return cells;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for ${what}; the page shows:\n` + cells.rows.join('\n'));
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Counts, from before the page's own code runs, what makes the main thread work: timers,
// animation frames, canvas updates and audio blocks (and those that were not silent). While
// window.qvWork.painted is an array, each canvas update is added to it: when it came, its
// rectangle and the pixels it left there.
export function countMainThreadWork() {
  window.qvWork = {timers: 0, frames: 0, paints: 0, audioBlocks: 0, audibleBlocks: 0,
                   painted: null};
  const setTimeoutOriginal = window.setTimeout;
  window.setTimeout = function(...args) {
    window.qvWork.timers++;
    return setTimeoutOriginal.apply(this, args);
  };
  const setIntervalOriginal = window.setInterval;
  window.setInterval = function(...args) {
    window.qvWork.timers++;
    return setIntervalOriginal.apply(this, args);
  };
  const frameOriginal = window.requestAnimationFrame;
  window.requestAnimationFrame = function(...args) {
    window.qvWork.frames++;
    return frameOriginal.apply(this, args);
  };
  const putOriginal = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    window.qvWork.paints++;
    const result = putOriginal.apply(this, args);
    if (window.qvWork.painted) {
      const [image, dx, dy, x = 0, y = 0, width = image.width, height = image.height] = args;
      const pixels = this.getImageData(dx + x, dy + y, width, height).data;
      window.qvWork.painted.push({at: performance.now(), x: dx + x, y: dy + y, width, height,
                                  pixels: Array.from(pixels)});
    }
    return result;
  };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() { return handler.get.call(this); },
    set(callback) {
      if (!callback) {
        handler.set.call(this, callback);
        return;
      }
      handler.set.call(this, function(event) {
        window.qvWork.audioBlocks++;
        const result = callback.call(this, event);
        if (event.outputBuffer.getChannelData(0).some((sample) => sample !== 0)) {
          window.qvWork.audibleBlocks++;
        }
        return result;
      });
    },
  });
}
