// The web page's figures (not a test: run it by hand, after bash scripts/web.sh --build-only):
//   node bench/web_page_bench.mjs [--tsv] [loads] [idle seconds]
// printed as sentences for a person, or with --tsv one "key<TAB>value" a line for bench/run.sh.
// - load to the menu: from the request of the page to the menu's first picture, fresh tab, the
//   browser's cache off and past the page's service worker, from a local server; the median of
//   `loads` (5); beside it, loaded in turn with it, a bare page that fills a canvas from one
//   inline script, from a server of the same kind; and the page from its own cache (its service
//   worker installed);
// - the first picture of the menu on an emulated slow phone (the network and processor
//   throttling of Lighthouse's mobile runs: 562.5 ms latency, 1.47 Mbit/s down, the processor
//   slowed 4 times), the median of 3 loads each from a server that sends every file as it is,
//   from the page's own server, which sends the folder's compressed copies, and from that server
//   with the page's preload hints taken out of a copy of the folder;
// - the folder's transfer size, each file compressed as a web server would send it (gzip -9);
// - idle: the processor time of the browser's processes while the game waits for a key with
//   blinking cells, as a share of one core, the median of five windows of `idle seconds` (10)
//   each, with the page at whole scale 2 and at a sharp scale (the window resized); by process
//   and by thread; the part of it the program itself runs (resumed at each blink change, from
//   its wait to its next wait); and the timers, animation frames and audio blocks on the page's
//   thread. Against each, in windows that alternate with the page's, a bare page that blinks the
//   same rectangles with the same pixels, as the page's blink changes were recorded, on a canvas
//   set up as the page's, the page against it the median of the pairs' ratios; and a page that
//   changes nothing.
// One tab is used for the idle figures throughout.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {BLINK_HALF_PERIOD_MS, countMainThreadWork, launchBrowser, problemOn, readFont, startServer,
        textAt, waitForCells, webFolder} from '../tests/web/page_driver.mjs';

const tsv = process.argv.includes('--tsv');
const numbers = process.argv.slice(2).filter((argument) => argument !== '--tsv');
const loads = Number(numbers[0] || 5);
const idleSeconds = Number(numbers[1] || 10);
const folder = webFolder();
const font = readFont(folder);

// The processor time of process `pid` and all its descendants, in seconds, thread by thread
// (from the scheduler's own account, /proc/<pid>/task/<tid>/schedstat, in nanoseconds), each
// named by the kind of its process and its thread's name: the page's renderer, the browser's
// own user interface (a renderer of its own), the GPU process (where the browser composes its
// pictures, in software here) and the others (the browser process, its network and audio
// services).
function cpuSecondsByThread(pid) {
  const children = new Map();
  const kinds = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    let commandLine;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      commandLine = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    let kind = 'others';
    if (commandLine.includes('--type=renderer')) {
      kind = commandLine.includes('--top-chrome-webui') ? 'browserInterface' : 'renderers';
    } else if (commandLine.includes('--type=gpu-process')) {
      kind = 'gpu';
    }
    kinds.set(Number(entry), kind);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const threads = new Map();
  const pending = [pid];
  while (pending.length > 0) {
    const next = pending.pop();
    pending.push(...(children.get(next) || []));
    if (!kinds.has(next)) continue;
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${next}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        const name = fs.readFileSync(`/proc/${next}/task/${task}/comm`, 'utf8').trim();
        const ns = Number(fs.readFileSync(`/proc/${next}/task/${task}/schedstat`, 'utf8')
                              .split(' ')[0]);
        threads.set(`${next}/${task}`, {kind: kinds.get(next), name, seconds: ns / 1e9});
      } catch {
        // The thread ended meanwhile.
      }
    }
  }
  return threads;
}

const KINDS = ['renderers', 'gpu', 'browserInterface', 'others'];

// The browser's processor time over `seconds`, as % of one core: by kind, all, and the busiest
// threads ("kind thread-name").
async function idleShares(pid, seconds) {
  const before = cpuSecondsByThread(pid);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = cpuSecondsByThread(pid);
  const kinds = Object.fromEntries(KINDS.map((kind) => [kind, 0]));
  const threads = new Map();
  for (const [id, thread] of after) {
    const spent = (thread.seconds - (before.get(id)?.seconds || 0)) / seconds * 100;
    kinds[thread.kind] += spent;
    const name = `${thread.kind} ${thread.name}`;
    threads.set(name, (threads.get(name) || 0) + spent);
  }
  const all = KINDS.reduce((sum, kind) => sum + kinds[kind], 0);
  return {...kinds, all, threads};
}

// The browser does work of its own for some 15 s about half a minute after it starts, whatever
// the page, and now and then later: the figures are taken from 40 s after the start on, and
// each is the median of five windows.
const QUIET_AFTER_START_MS = 40000;
const WINDOWS = 5;

// The window of `windows` whose share of the whole browser is the median, with the shares of all
// of them, lowest first.
function medianWindow(windows) {
  const sorted = [...windows].sort((a, b) => a.all - b.all);
  const middle = sorted[Math.floor(sorted.length / 2)];
  return {...middle, range: sorted.map((window) => window.all.toFixed(2)).join(', '),
          lowest: sorted[0].all, highest: sorted[sorted.length - 1].all};
}

async function medianShares(pid, seconds) {
  const windows = [];
  for (let i = 0; i < WINDOWS; ++i) windows.push(await idleShares(pid, seconds));
  return medianWindow(windows);
}

function describe(shares) {
  const busiest = [...shares.threads]
                      .sort((a, b) => b[1] - a[1])
                      .filter(([, share]) => share >= 0.01)
                      .slice(0, 6)
                      .map(([name, share]) => `${name} ${share.toFixed(2)}`)
                      .join(', ');
  return `all ${shares.all.toFixed(2)} (windows ${shares.range}): page renderer ` +
         `${shares.renderers.toFixed(2)}, GPU process ${shares.gpu.toFixed(2)}, the browser's ` +
         `interface ${shares.browserInterface.toFixed(2)}, others ${shares.others.toFixed(2)}\n` +
         `    busiest threads: ${busiest}`;
}

// A sentence for a person (not in --tsv form).
function say(text) {
  if (!tsv) console.log(text);
}

// A figure for bench/run.sh (in --tsv form only).
function figure(key, value) {
  if (tsv) console.log(`${key}\t${value}`);
}

// The figures of `shares` under the keys that begin with `key`.
function shareFigures(key, shares) {
  for (const kind of ['all', ...KINDS]) figure(`${key}.${kind}`, shares[kind]);
  figure(`${key}.all_lowest`, shares.lowest);
  figure(`${key}.all_highest`, shares.highest);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The pages the page is measured against, served from a folder of their own by a server of the
// same kind: a bare page that fills a canvas from one inline script (the load), and one that
// blinks what the page blinks at its key wait, rectangle by rectangle, on a canvas set up as the
// page's (blink.json, written once the page's blinking is recorded).
const referenceFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quendravolik-bench-'));
// A page of the folder named `name`: a canvas styled as the page's, and `script`.
function writeReferencePage(name, canvasAttributes, script) {
  fs.writeFileSync(path.join(referenceFolder, name),
      '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><style>' +
      'html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }' +
      ' #page { position: absolute; display: block; image-rendering: pixelated; }' +
      ' #page.smooth { image-rendering: auto; }</style></head><body>' +
      `<canvas id="page"${canvasAttributes}></canvas><script>${script}</script></body></html>`);
}
writeReferencePage('load.html', ' width="640" height="400"',
    'const context = document.getElementById("page").getContext("2d", ' +
    '{alpha: false, desynchronized: true}); const picture = new ImageData(640, 400); ' +
    'picture.data.fill(170); context.putImageData(picture, 0, 0); ' +
    'document.body.dataset.firstFrameMs = performance.now().toFixed(0);');
writeReferencePage('blink.html', '',
    'fetch("blink.json").then((response) => response.json()).then((blink) => {' +
    ' const canvas = document.getElementById("page");' +
    ' const context = canvas.getContext("2d", {alpha: false, desynchronized: true});' +
    ' canvas.width = blink.canvas.width; canvas.height = blink.canvas.height;' +
    ' canvas.className = blink.canvas.className; Object.assign(canvas.style, blink.canvas.style);' +
    ' const phases = blink.changes.map((change) => change.map((rect) => ({x: rect.x, y: rect.y,' +
    '  image: new ImageData(new Uint8ClampedArray(rect.pixels), rect.width, rect.height)})));' +
    ' let phase = 0; setInterval(() => {' +
    '  for (const rect of phases[phase]) context.putImageData(rect.image, rect.x, rect.y);' +
    `  phase = 1 - phase; }, ${BLINK_HALF_PERIOD_MS});` +
    ' document.body.dataset.blinking = "yes"; });');

// Runs in the page at its key wait: the canvas updates of its next two blink changes (each a
// list of rectangles with their pixels), and how its canvas is set up.
async function recordBlinking(halfPeriodMs) {
  window.qvWork.painted = [];
  await new Promise((resolve) => setTimeout(resolve, 3 * halfPeriodMs + 100));
  const painted = window.qvWork.painted;
  window.qvWork.painted = null;
  const changes = [];
  for (const rect of painted) {
    const last = changes[changes.length - 1];
    if (last && rect.at - last[last.length - 1].at < halfPeriodMs / 2) {
      last.push(rect);
    } else {
      changes.push([rect]);
    }
  }
  // The first change may have been caught half way.
  const canvas = document.getElementById('page');
  return {changes: changes.slice(1, 3), canvas: {
    width: canvas.width, height: canvas.height, className: canvas.className,
    style: {left: canvas.style.left, top: canvas.style.top, width: canvas.style.width,
            height: canvas.style.height}}};
}

const server = await startServer(folder);
const referenceServer = await startServer(referenceFolder);
const browser = await launchBrowser();
const launched = Date.now();

// The time from the request of `url` to its first picture (firstFrameMs), in a fresh tab with
// the browser's cache off and, unless `withWorker`, past the page's service worker.
async function loadMs(url, withWorker) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.setBypassServiceWorker(!withWorker);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.firstFrameMs !== undefined);
  const ms = Number(await page.evaluate(() => document.body.dataset.firstFrameMs));
  await page.close();
  return ms;
}

// Lighthouse's throttling of a mobile run, applied as the browser's developer tools do it.
const SLOW_PHONE = {latency: 562.5, downloadThroughput: 1474.56 * 1024 / 8,
                    uploadThroughput: 675 * 1024 / 8, cpuSlowdown: 4};
const THROTTLED_LOADS = 3;

// The time from the request of `url` to its first picture on the slow phone, in a fresh tab
// with the browser's cache off and past the page's service worker.
async function slowPhoneLoadMs(url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.setBypassServiceWorker(true);
  const session = await page.target().createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', {
    offline: false, latency: SLOW_PHONE.latency, downloadThroughput: SLOW_PHONE.downloadThroughput,
    uploadThroughput: SLOW_PHONE.uploadThroughput});
  await session.send('Emulation.setCPUThrottlingRate', {rate: SLOW_PHONE.cpuSlowdown});
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  await page.waitForFunction(() => document.body.dataset.firstFrameMs !== undefined,
                             {timeout: 60000});
  const ms = Number(await page.evaluate(() => document.body.dataset.firstFrameMs));
  await page.close();
  return ms;
}

// A copy of the page's folder whose page has no preload hints, with its compressed copies made
// anew.
function folderWithoutPreloading() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'quendravolik-no-preload-'));
  fs.cpSync(folder, copy, {recursive: true});
  const page = path.join(copy, 'index.html');
  const html = fs.readFileSync(page, 'utf8').replace(/^<link rel="preload"[^>]*>\n/gm, '');
  fs.writeFileSync(page, html);
  fs.writeFileSync(page + '.gz', zlib.gzipSync(html, {level: 9}));
  fs.writeFileSync(page + '.br', zlib.brotliCompressSync(html));
  return copy;
}

try {
  // The slow phone first, before the page's service worker is installed from any server.
  const noPreloadFolder = folderWithoutPreloading();
  const plainServer = await startServer(folder, 0, {plain: true});
  const noPreloadServer = await startServer(noPreloadFolder);
  try {
    const slow = {plain: [], compressed: [], compressed_no_preload: []};
    for (let i = 0; i < THROTTLED_LOADS; ++i) {
      slow.plain.push(await slowPhoneLoadMs(plainServer.url));
      slow.compressed.push(await slowPhoneLoadMs(server.url));
      slow.compressed_no_preload.push(await slowPhoneLoadMs(noPreloadServer.url));
    }
    say(`the menu's first picture on a slow phone (median of ${THROTTLED_LOADS}): every file as ` +
        `it is ${median(slow.plain)} ms (${slow.plain.join(', ')}); compressed ` +
        `${median(slow.compressed)} ms (${slow.compressed.join(', ')}); compressed, without ` +
        `the page's preload hints ${median(slow.compressed_no_preload)} ms ` +
        `(${slow.compressed_no_preload.join(', ')})`);
    figure('slow_phone_loads', THROTTLED_LOADS);
    for (const [key, times] of Object.entries(slow)) figure(`slow_phone.${key}_ms`, median(times));
  } finally {
    await plainServer.stop();
    await noPreloadServer.stop();
    fs.rmSync(noPreloadFolder, {recursive: true, force: true});
  }

  // A first visit installs the page's service worker, which fetches the folder's files: done
  // before the loads measured, so that it does not run beside them.
  const installing = await browser.newPage();
  await installing.goto(server.url);
  await installing.waitForFunction(async () => {
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 1 &&
        navigator.serviceWorker.controller !== null;
  });
  await installing.close();
  // The page and the bare canvas page one after the other, so that both meet the machine alike.
  const times = [];
  const bareTimes = [];
  for (let i = 0; i < loads; ++i) {
    times.push(await loadMs(server.url, false));
    bareTimes.push(await loadMs(referenceServer.url + 'load.html', false));
  }
  // From the page's own cache.
  const cachedTimes = [];
  for (let i = 0; i < loads; ++i) cachedTimes.push(await loadMs(server.url, true));
  say(`load to the menu: median ${median(times)} ms of ${loads} (${times.join(', ')}); a bare ` +
      `canvas page ${median(bareTimes)} ms (${bareTimes.join(', ')}), ` +
      `${(median(times) / median(bareTimes)).toFixed(2)} x; from the page's own cache ` +
      `${median(cachedTimes)} ms (${cachedTimes.join(', ')})`);
  figure('browser', await browser.version());
  figure('loads', loads);
  figure('load_ms', median(times));
  figure('load_fastest_ms', Math.min(...times));
  figure('load_slowest_ms', Math.max(...times));
  figure('load_bare_ms', median(bareTimes));
  figure('load_ratio', median(times) / median(bareTimes));
  figure('load_cached_ms', median(cachedTimes));

  // Pictures and the already compressed font are sent as they are.
  let raw = 0;
  let compressed = 0;
  const sizes = [];
  for (const name of fs.readdirSync(folder)) {
    // The compressed copies of the files stand in for them.
    const stem = name.replace(/\.(gz|br)$/, '');
    if (stem !== name && fs.existsSync(path.join(folder, stem))) continue;
    const bytes = fs.readFileSync(path.join(folder, name));
    const packed = /\.(gz|png)$/.test(name) ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length;
    raw += bytes.length;
    compressed += packed;
    sizes.push(`${name} ${bytes.length} -> ${packed}`);
    const kind = /^quendravolik\.(wasm|js)$/.exec(name);
    if (kind) figure(`${kind[1]}_bytes`, packed);
  }
  say(`transfer size: ${compressed} bytes compressed (${raw} bytes as stored)`);
  say('  ' + sizes.filter((line) => /\.(wasm|js|html|gz|png)/.test(line)).join('\n  '));
  figure('transfer_bytes', compressed);
  figure('idle_seconds', idleSeconds);
  figure('windows', WINDOWS);

  const page = (await browser.pages())[0];
  await page.evaluateOnNewDocument(countMainThreadWork);
  const pid = browser.process().pid;
  const session = await page.target().createCDPSession();
  const {windowId} = await session.send('Browser.getWindowForTarget');
  // The tab's view made `width` x `height`: the window is made larger by what the browser keeps
  // of it for itself.
  const setView = async (width, height) => {
    await session.send('Browser.setWindowBounds', {windowId, bounds: {width, height}});
    const view = await page.evaluate(() => ({width: innerWidth, height: innerHeight}));
    await session.send('Browser.setWindowBounds', {windowId, bounds: {
      width: 2 * width - view.width, height: 2 * height - view.height}});
  };
  // The page in a view of 1400 x 1000 (whole scale 2, as on a screen of 1920 x 1080) and in one
  // of 1366 x 768 (a laptop: sharp, 1.92), each large enough that the page leaves its touch pad
  // hidden. In each view the page's windows alternate with those of the bare page that blinks
  // what the page blinked, so that the browser's own changes of pace over the minutes fall on
  // both alike: the page against it is the median of the pairs' ratios.
  const startGame = async () => {
    await page.goto(server.url);
    await waitForCells(page, font, (cells) => textAt(cells, 11, 11, 3) === '1..', 'the menu');
    await page.keyboard.press('Digit1');
    await waitForCells(page, font, (cells) => problemOn(cells, 21) !== null, 'the first problem',
                       15000);
    // Past the audio's own suspension once the sound player has been idle for a second, and
    // past the browser's own work after its start.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const untilQuiet = launched + QUIET_AFTER_START_MS - Date.now();
    await new Promise((resolve) => setTimeout(resolve, Math.max(untilQuiet, 0)));
  };
  const COUNTED = ['timers', 'frames', 'paints', 'audioBlocks'];
  for (const [key, width, height] of [['whole', 1400, 1000], ['sharp', 1366, 768]]) {
    await setView(width, height);
    const pageWindows = [];
    const bareWindows = [];
    const ratios = [];
    const rectangleCounts = [];
    const work = Object.fromEntries(COUNTED.map((counted) => [counted, 0]));
    let programMs = 0;
    let measuredMs = 0;
    let scale;
    let pad;
    let blinking;
    for (let round = 0; round < WINDOWS; ++round) {
      await startGame();
      ({scale, pad} = await page.evaluate(() => ({
        scale: document.body.dataset.pageScale,
        pad: document.body.classList.contains('pad'),
      })));
      const programBefore = await page.evaluate(() => Module.qvProgramMs());
      const workBefore = await page.evaluate(() => ({...window.qvWork}));
      const start = Date.now();
      const pageWindow = await idleShares(pid, idleSeconds);
      measuredMs += Date.now() - start;
      programMs += await page.evaluate(() => Module.qvProgramMs()) - programBefore;
      const workAfter = await page.evaluate(() => ({...window.qvWork}));
      for (const counted of COUNTED) work[counted] += workAfter[counted] - workBefore[counted];
      // Each round's game poses a problem of its own, with its own blinking squares: the bare
      // page blinks what this round's page blinked.
      blinking = await page.evaluate(recordBlinking, BLINK_HALF_PERIOD_MS);
      fs.writeFileSync(path.join(referenceFolder, 'blink.json'), JSON.stringify(blinking));
      rectangleCounts.push(blinking.changes.map((change) => change.length).join(' and '));
      await page.goto(referenceServer.url + 'blink.html');
      await page.waitForFunction(() => document.body.dataset.blinking === 'yes');
      await new Promise((resolve) => setTimeout(resolve, 2000));
      const bareWindow = await idleShares(pid, idleSeconds);
      pageWindows.push(pageWindow);
      bareWindows.push(bareWindow);
      ratios.push(pageWindow.all / bareWindow.all);
    }
    const shares = medianWindow(pageWindows);
    const cellShares = medianWindow(bareWindows);
    const against = median(ratios);
    const programShare = programMs / measuredMs * 100;
    const blinkChanges = Math.round(measuredMs / BLINK_HALF_PERIOD_MS);
    const rectangles = rectangleCounts.join(', ');
    say(`idle at the game's key wait, the page at scale ${scale}` +
        `${pad ? ' with its pad' : ''} (its canvas ${blinking.canvas.width} x ` +
        `${blinking.canvas.height}), in % of one core: ${describe(shares)}\n` +
        `    of it the program's own runs between its waits ${programShare.toFixed(2)}\n` +
        `    over ${measuredMs / 1000} s (${blinkChanges} blink changes): ${work.timers} timers, ` +
        `${work.frames} animation frames, ${work.paints} canvas updates, ` +
        `${work.audioBlocks} audio blocks; a blink change updates ${rectangles} rectangles ` +
        `(round by round)`);
    say(`for comparison, in windows between the page's, a bare page that blinks the same ` +
        `rectangles on a canvas set up as the page's: ${describe(cellShares)}\n` +
        `    the page against it: ${against.toFixed(2)} x (pairs ` +
        `${ratios.map((ratio) => ratio.toFixed(2)).join(', ')})`);
    figure(`${key}.scale`, Number(scale));
    figure(`${key}.pad`, pad ? 1 : 0);
    figure(`${key}.canvas_width`, blinking.canvas.width);
    shareFigures(key, shares);
    figure(`${key}.program`, programShare);
    figure(`${key}.measured_s`, measuredMs / 1000);
    figure(`${key}.blink_changes`, blinkChanges);
    figure(`${key}.timers`, work.timers);
    figure(`${key}.frames`, work.frames);
    figure(`${key}.audio_blocks`, work.audioBlocks);
    shareFigures(`${key}_cells`, cellShares);
    figure(`${key}.against_cells`, against);
    figure(`${key}.against_cells_lowest`, Math.min(...ratios));
    figure(`${key}.against_cells_highest`, Math.max(...ratios));
  }

  // The browser's own cost of showing a page that changes nothing.
  await page.goto('data:text/html,' + encodeURIComponent('<body style="margin:0;background:#000">'));
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const nothing = await medianShares(pid, idleSeconds);
  say(`for comparison, a page with nothing changing: ${describe(nothing)}`);
  shareFigures('nothing', nothing);
} finally {
  await browser.close();
  await server.stop();
  await referenceServer.stop();
  fs.rmSync(referenceFolder, {recursive: true, force: true});
}
