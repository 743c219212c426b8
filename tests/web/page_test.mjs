// The web page in a real browser: the menu, the game started in addition mode, a right and a
// wrong answer, the help pages, the way back to the menu with the mode file emptied in local
// storage, a main thread that only works at blink changes while idle, the screen as text and the
// words said of play for a screen reader, the page and its touch pad at every size of screen,
// the keys of the pad however they are pressed and the names of the controls, the page loading
// on a slow network, the end of the programs and "Play again", a whole climb with its reward, the
// sound switch, the page installed and played offline, random contents of local storage, a
// damaged module or font, and the files as the page's server sends them. QV_SCREENSHOT_DIR names
// a folder for the pictures of the page on a phone and a tablet; QV_STORAGE_SEED repeats one
// run's contents of local storage.

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {BLINK_HALF_PERIOD_MS, countMainThreadWork, fontFileName, launchBrowser, problemOn,
        readCells, readFont, startServer, textAt, waitForCells, webFolder} from './page_driver.mjs';
import {randomStorage, seededRandom, storeInPage} from './stored_values.mjs';

const folder = webFolder();
const font = readFont(folder);
const MODE_FILE_KEY = 'quendravolik:mix.dat';
// How many random contents of local storage the page is started with.
const STORAGE_ROUNDS = 20;
const YELLOW = 0xFFFF55;
const RED = 0xAA0000;
const BLACK = 0x000000;
// The files the game reads its reward tunes from.
const TUNE_FILES = ['sheep', 'farmer', 'humpty', 'jackjill', 'bopeep', 'horner', 'maryhad',
                    'weasel', 'bush', 'sixpence', 'indians', 'mice', 'market', 'baabaa',
                    'london', 'lazymary', 'billyboy'];

const results = [];
async function step(name, body) {
  const start = Date.now();
  try {
    await body();
    results.push({name, ok: true});
    console.log(`ok    ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push({name, ok: false});
    console.log(`FAIL  ${name}\n${error.stack || error}`);
    throw error;
  }
}

function showsMenu(cells) {
  return textAt(cells, 11, 11, 20) === '1..addition problems' &&
      textAt(cells, 17, 11, 7) === '4..quit' && textAt(cells, 20, 1, 10) === 'select ->:';
}

function showsTitle(cells) {
  return textAt(cells, 7, 9, 24) === '      QUENDRAVOLIK      ';
}

function showsFirstHelpPage(cells) {
  return cells.rows[0].startsWith('On the bottom row of the grid is a math');
}

function showsProblemOn(row) {
  return (cells) => problemOn(cells, row) !== null;
}

async function press(page, key) {
  await page.keyboard.press(key);
}

// From the menu, the game in addition mode at its first problem, without waiting out its title
// page: F1 ends the title's first pause and X its second, the game shows the help that F1 asked
// for, and three more F1 page through it back to the game. Returns the game page.
async function startGameQuickly(page) {
  await press(page, 'Digit1');
  await waitForCells(page, font, showsTitle, 'the title page of the game');
  await press(page, 'F1');
  await press(page, 'KeyX');
  await waitForCells(page, font, showsFirstHelpPage, 'the first help page');
  for (let helpPage = 0; helpPage < 3; ++helpPage) await press(page, 'F1');
  return waitForCells(page, font, showsProblemOn(21), 'the first problem');
}

// Answers the problems from the rung at `fromRow` up to `toRow` right, and returns the page with
// the problem posed on that rung.
async function climb(page, cells, fromRow, toRow) {
  for (let row = fromRow; row > toRow; row -= 2) {
    await press(page, String(problemOn(cells, row).answer));
    cells = await waitForCells(page, font, showsProblemOn(row - 2), `the problem on row ${row - 2}`);
  }
  return cells;
}

// Whether the page prevents the browser's own use of F1, F5, Esc and Ctrl+R, as "1" or "0" each.
function pressedKeysPrevented(page) {
  return page.evaluate(() => [
    {code: 'F1', key: 'F1'}, {code: 'F5', key: 'F5'}, {code: 'Escape', key: 'Escape'},
    {code: 'KeyR', key: 'r', ctrlKey: true},
  ].map((init) => window.dispatchEvent(new KeyboardEvent('keydown', {...init, cancelable: true}))
      ? '0' : '1').join(''));
}

// Checks that the page and, where shown, every key and switch lie inside the view and apart
// from one another, the keys large enough for a finger and Esc a finger's width from every other
// key; that a page scaled by a fraction of at least 1 is drawn sharp (its canvas holding each
// page pixel as a square of the nearest whole factor, smoothed from there) and a whole one
// pixel-exact. Returns the page's scale.
async function checkPlacing(page, size) {
  const placed = await page.evaluate(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
              name: element.dataset.code || element.id, key: element.closest('.keys') !== null};
    };
    const canvas = document.getElementById('page');
    return {
      view: {width: window.innerWidth, height: window.innerHeight},
      page: box(canvas),
      canvasWidth: canvas.width,
      smooth: canvas.classList.contains('smooth'),
      scale: Number(document.body.dataset.pageScale),
      ratio: window.devicePixelRatio,
      buttons: Array.from(document.querySelectorAll('#panel button'))
          .filter((button) => button.checkVisibility()).map(box),
    };
  });
  const where = `on the ${size.name} (${size.width} x ${size.height})`;
  const inside = (rect) => rect.left >= -0.5 && rect.top >= -0.5 &&
      rect.right <= placed.view.width + 0.5 && rect.bottom <= placed.view.height + 0.5;
  const gap = (a, b) => Math.max(a.left - b.right, b.left - a.right, a.top - b.bottom,
                                 b.top - a.bottom);
  assert.ok(inside(placed.page), `the page ${where}: ${JSON.stringify(placed.page)}`);
  const pageHeight = placed.page.bottom - placed.page.top;
  assert.ok(Math.abs(pageHeight * placed.ratio - 400 * placed.scale) < 1.5,
            `all 25 rows of the page ${where}`);
  const keys = placed.buttons.filter((button) => button.key);
  assert.equal(keys.length > 0, size.touch, `the pad shows ${where} on a touch screen only`);
  for (const button of placed.buttons) {
    assert.ok(inside(button), `${button.name} ${where}`);
    assert.ok(gap(button, placed.page) >= 0, `${button.name} beside the page ${where}`);
  }
  for (const key of keys) {
    assert.ok(key.bottom - key.top >= 44, `${key.name} a finger can hit ${where}`);
    if (key.name !== 'Escape') continue;
    for (const other of placed.buttons.filter((button) => button !== key)) {
      assert.ok(gap(key, other) >= 40, `Esc a finger's width from ${other.name} ${where}`);
    }
  }
  const whole = Number.isInteger(placed.scale);
  assert.equal(placed.smooth, !whole, `smoothed only at a fractional scale ${where}`);
  const step = whole || placed.scale < 1 ? 1 : Math.max(1, Math.round(placed.scale));
  assert.equal(placed.canvasWidth, 640 * step, `the canvas's own scale ${where}`);
  return placed;
}

// The words said of play for a screen reader from the moment this is called, in order.
async function listenToWords(page) {
  await page.evaluate(() => {
    window.qvSaid = [];
    new MutationObserver((changes) => changes.forEach((change) => change.addedNodes.forEach(
        (node) => window.qvSaid.push(node.textContent)))).observe(document.getElementById('said'),
                                                                 {childList: true});
  });
}

// Waits until the words said from `from` on hold `expected` (texts or patterns) in that order;
// returns the index after the last of them.
async function waitForWords(page, from, expected, timeoutMs = 10000) {
  const start = Date.now();
  for (;;) {
    const said = await page.evaluate(() => window.qvSaid);
    let at = from;
    let found = 0;
    for (; at < said.length && found < expected.length; ++at) {
      const wanted = expected[found];
      if (wanted instanceof RegExp ? wanted.test(said[at]) : said[at] === wanted) ++found;
    }
    if (found === expected.length) return at;
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for the words ${expected.join(' / ')}; said from ` +
                      `${from} on: ${JSON.stringify(said.slice(from))}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function modeFile(page) {
  return page.evaluate((key) => localStorage.getItem(key), MODE_FILE_KEY);
}

const server = await startServer(folder);
const browser = await launchBrowser();
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.evaluateOnNewDocument(countMainThreadWork);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);

  await step('the menu appears', async () => {
    await waitForCells(page, font, showsMenu, 'the menu');
    assert.equal(await page.evaluate(() => document.body.dataset.program), 'dovpick');
    const loadMs = await page.evaluate(() => Number(document.body.dataset.firstFrameMs));
    console.log(`      the menu was drawn ${loadMs} ms after the page was asked for`);
    assert.equal(textAt(await readCells(page, font), 2, 15, 12), 'QUENDRAVOLIK');
  });

  let problem;
  await step('1 starts the game in addition mode: the ladder and "  ADD"', async () => {
    await press(page, 'Digit1');
    const cells = await waitForCells(page, font, showsProblemOn(21), 'the first problem', 15000);
    assert.equal(await page.evaluate(() => document.body.dataset.program), 'dovex');
    assert.equal(textAt(cells, 2, 15, 7), '╔═╦═╦═╗');
    assert.ok(cells.rows.some((row) => row.includes('  ADD')), 'the mode label shows');
    assert.ok(!cells.rows.some((row) => row.includes('SUB')));
    problem = problemOn(cells, 21);
    assert.match(problem.text, /\+/);
    assert.notEqual(await modeFile(page), null, 'the menu wrote the mode file');
  });

  await step('a right answer climbs one rung and counts 100 %, with its tune', async () => {
    const audibleBefore = await page.evaluate(() => window.qvWork.audibleBlocks);
    await press(page, String(problem.answer));
    const cells = await waitForCells(page, font, showsProblemOn(19), 'the problem on the next rung');
    assert.equal(textAt(cells, 21, 24, 1), String(problem.answer));
    assert.equal(textAt(cells, 5, 31, 3), '100');
    assert.equal(textAt(cells, 9, 32, 3), '  1');
    // The audio node renders on its own thread, and may come to the tune's blocks only after
    // the next problem is drawn.
    await page.waitForFunction((before) => window.qvWork.audibleBlocks > before,
                               {timeout: 5000}, audibleBefore)
        .catch(() => assert.fail('the climb tune was rendered into the audio node'));
  });

  await step('a wrong answer blinks yellow, and the second try climbs', async () => {
    let cells = await readCells(page, font);
    problem = problemOn(cells, 19);
    const wrong = String((problem.answer + 1) % 10);
    await press(page, wrong);
    cells = await waitForCells(page, font,
        (seen) => textAt(seen, 19, 24, 1) === wrong && seen.colours[18][23] === YELLOW,
        'the wrong digit in yellow');
    await press(page, String(problem.answer));
    cells = await waitForCells(page, font, showsProblemOn(17), 'the problem two rungs up');
    assert.equal(textAt(cells, 19, 24, 1), String(problem.answer));
    assert.equal(textAt(cells, 9, 32, 3), '  2');
    assert.equal(textAt(cells, 5, 31, 3), '100');  // a right second try counts as right
  });

  await step('F1 pages through the three help pages and back to the game', async () => {
    const before = await readCells(page, font);
    await press(page, 'F1');
    const first = await waitForCells(page, font,
        (cells) => cells.rows[0].startsWith('On the bottom row of the grid is a math'),
        'the first help page');
    await press(page, 'F1');
    const second = await waitForCells(page, font,
        (cells) => cells.rows.join('') !== first.rows.join(''), 'the second help page');
    await press(page, 'F1');
    await waitForCells(page, font,
        (cells) => cells.rows.join('') !== second.rows.join('') &&
            cells.rows.join('') !== first.rows.join(''), 'the third help page');
    await press(page, 'F1');
    await waitForCells(page, font, (cells) => textAt(cells, 17, 15, 7) === textAt(before, 17, 15, 7) &&
        showsProblemOn(17)(cells), 'the game page again');
  });

  await step('idle at the key wait, the main thread works only at blink changes', async () => {
    // The audio suspends itself once the sound player has been idle for a second.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const before = await page.evaluate(() => ({...window.qvWork}));
    const measuredMs = 10000;
    await new Promise((resolve) => setTimeout(resolve, measuredMs));
    const after = await page.evaluate(() => ({...window.qvWork}));
    const timers = after.timers - before.timers;
    const blinkChanges = Math.ceil(measuredMs / BLINK_HALF_PERIOD_MS);
    console.log(`      over ${measuredMs / 1000} s: ${timers} timers, ` +
                `${after.frames - before.frames} animation frames, ` +
                `${after.paints - before.paints} canvas updates, ` +
                `${after.audioBlocks - before.audioBlocks} audio blocks`);
    assert.ok(timers <= blinkChanges + 1, `${timers} timers for ${blinkChanges} blink changes`);
    assert.ok(timers >= blinkChanges - 2, 'the page still blinks');
    assert.equal(after.frames - before.frames, 0);
    assert.equal(after.audioBlocks - before.audioBlocks, 0);
  });

  await step('F2 goes back to the menu, with the mode file in local storage empty again', async () => {
    await press(page, 'F2');
    await waitForCells(page, font, showsMenu, 'the menu');
    assert.equal(await page.evaluate(() => document.body.dataset.program), 'dovpick');
    assert.equal(await modeFile(page), '');
  });

  await step('for a screen reader, the screen as text and the words said of play: the menu, a ' +
             'problem, the help pages, the squares, right, try again, the answer, and the score',
             async () => {
    const reader = await browser.newPage();
    reader.on('pageerror', (error) => errors.push(`screen reader: ${error.message}`));
    await reader.setViewport({width: 1280, height: 900});
    await reader.goto(server.url);
    await waitForCells(reader, font, showsMenu, 'the menu');
    const screenText = () => reader.$eval('#screen-text', (element) =>
        Array.from(element.children).map((row) => row.textContent));
    assert.deepEqual(await screenText(), [
      'QUENDRAVOLIK', 'addition &', 'subtraction', '1..addition problems',
      '2..subtraction problems', '3..mixed problems', '4..quit', 'select ->:']);
    assert.equal(await reader.$eval('#said', (element) => element.lastElementChild.textContent),
                 '1, addition problems. 2, subtraction problems. 3, mixed problems. 4, quit. select');
    assert.equal(await reader.$eval('#said', (element) => element.getAttribute('aria-live')),
                 'polite');
    await listenToWords(reader);

    const squares = (count) => count === 0 ? 'no squares' :
        `${count} square${count === 1 ? '' : 's'}`;
    const PROBLEM = /^(\d) plus (\d)$/;
    let problem = null;  // {first, second, answer} of the problem said last
    const noteProblem = async (from) => {
      const said = await reader.evaluate(() => window.qvSaid);
      const words = said.slice(from).reverse().find((each) => PROBLEM.test(each));
      const [, first, second] = PROBLEM.exec(words).map(Number);
      problem = {first, second, answer: first + second, wrong: (first + second + 1) % 10};
    };
    // Each step: what is done, then the words said since, in order, and what the screen text
    // then shows. A key is pressed only once the game has taken in the one before: the words come
    // before what follows an answer (a tune, keys dropped), the next problem's words after it.
    const steps = [
      {what: '1 starts the game and poses a problem; F1 pages through the help and back',
       act: () => startGameQuickly(reader),
       says: () => ['Please wait!', PROBLEM, /^Help page 1 of 3\. On the bottom row of the grid/,
                    /^Help page 2 of 3\. the right number of the problem\./,
                    /^Help page 3 of 3\. .* songs\. F1 to continue$/, /^Back to the game: \d plus \d$/],
       then: noteProblem, shows: () => `${problem.first} + ${problem.second}`},
      {what: 'the count button says the squares of each group',
       act: () => reader.click('#count'),
       says: () => [`${squares(problem.first)} and ${squares(problem.second)}`]},
      {what: 'a right digit', act: () => press(reader, String(problem.answer)),
       says: () => [`${problem.answer}, right`, 'score 100 percent, 1 problem answered', PROBLEM],
       then: noteProblem, shows: () => '100 %'},
      {what: 'a wrong digit', act: () => press(reader, String(problem.wrong)),
       says: () => [`${problem.wrong}, try again`],
       // Keys typed before the wrong digit blinks in yellow are dropped.
       then: () => waitForCells(reader, font, (cells) => textAt(cells, 19, 24, 1) ===
                                String(problem.wrong) && cells.colours[18][23] === YELLOW,
                                'the wrong digit in yellow')},
      {what: 'a second wrong digit', act: () => press(reader, String(problem.wrong)),
       says: () => [`${problem.wrong}, the answer is ${problem.answer}`,
                    'score 50 percent, 2 problems answered', PROBLEM],
       then: noteProblem, shows: () => '50 %'},
    ];
    let from = 0;
    for (const each of steps) {
      try {
        const before = from;
        await each.act();
        from = await waitForWords(reader, before, each.says());
        if (each.then) await each.then(before);
        if (each.shows) {
          const shown = each.shows();
          await reader.waitForFunction((text) => Array.from(
              document.getElementById('screen-text').children).some((row) =>
              row.textContent.includes(text)), {timeout: 5000}, shown);
        }
      } catch (error) {
        error.message = `${each.what}: ${error.message}`;
        throw error;
      }
    }

    // Idle at the key wait, the blinking cells change no text: the screen text stays untouched.
    const changes = await reader.evaluate((waitMs) => new Promise((resolve) => {
      let count = 0;
      const watcher = new MutationObserver((records) => { count += records.length; });
      watcher.observe(document.getElementById('screen-text'),
                      {childList: true, subtree: true, characterData: true});
      setTimeout(() => {
        watcher.disconnect();
        resolve(count);
      }, waitMs);
    }), 4 * BLINK_HALF_PERIOD_MS);
    assert.equal(changes, 0, 'the screen text changes with the blink phase');
    await reader.close();
  });

  await step('at every size, and turned, the page (all 25 rows) and the pad fit the view apart, ' +
             'the page scaled whole where that fills the view well and sharp elsewhere', async () => {
    const sizes = [
      {name: 'desktop', width: 1920, height: 1080, touch: false, scale: 2},
      {name: 'laptop', width: 1366, height: 768, touch: false, scale: 1.92},
      {name: 'tablet', width: 1024, height: 768, touch: true, picture: 'web-tablet.png'},
      {name: 'phone on its side', width: 844, height: 390, touch: true, scale: 0.9203125,
       turned: {width: 390, height: 844}},
      {name: 'phone', width: 390, height: 844, touch: true},
      {name: 'phone of 2 dots a pixel', width: 390, height: 844, touch: true, dots: 2,
       picture: 'web-phone.png'},
      {name: 'phone of 3 dots a pixel', width: 390, height: 844, touch: true, dots: 3},
      {name: 'small phone', width: 360, height: 640, touch: true},
    ];
    for (const size of sizes) {
      const sized = await browser.newPage();
      sized.on('pageerror', (error) => errors.push(`${size.name}: ${error.message}`));
      const viewport = {width: size.width, height: size.height, hasTouch: size.touch,
                        isMobile: size.touch, deviceScaleFactor: size.dots || 1};
      await sized.setViewport(viewport);
      await sized.goto(server.url);
      await waitForCells(sized, font, showsMenu, `the menu on the ${size.name}`);
      const placed = await checkPlacing(sized, size);
      if (size.scale) assert.equal(placed.scale, size.scale, `the scale on the ${size.name}`);
      if (size.turned) {
        await sized.setViewport({...viewport, ...size.turned});
        await sized.waitForFunction(() => document.getElementById('page').getBoundingClientRect()
            .width < window.innerWidth + 1);
        await checkPlacing(sized, {...size, ...size.turned, name: size.name + ', turned'});
        await waitForCells(sized, font, showsMenu, `the menu on the ${size.name}, turned`);
      }
      if (size.picture && process.env.QV_SCREENSHOT_DIR) {
        // The game's first problem, in the blink phase in which the squares and the answer
        // box's block show.
        await startGameQuickly(sized);
        await waitForCells(sized, font, (seen) => seen.colours[20][23] !== BLACK,
                           'the answer box\'s block showing');
        await sized.screenshot({path: `${process.env.QV_SCREENSHOT_DIR}/${size.picture}`});
      }
      await sized.close();
    }
  });

  await step('a tap on the pad starts the game and answers a problem', async () => {
    const touch = await browser.newPage();
    await touch.setViewport({width: 800, height: 900, hasTouch: true, isMobile: true});
    await touch.goto(server.url + '?pad=show');
    await waitForCells(touch, font, showsMenu, 'the menu');
    assert.ok(await touch.$eval('#digits', (keys) => keys.checkVisibility()));
    const tap = async (code) => {
      const button = await touch.$(`#panel button[data-code="${code}"]`);
      const box = await button.boundingBox();
      assert.ok(box.width >= 48 && box.height >= 48, 'a button a finger can hit');
      await touch.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    await tap('Digit1');
    let cells = await waitForCells(touch, font, showsProblemOn(21), 'the first problem', 15000);
    const first = problemOn(cells, 21);
    await tap('Digit' + first.answer);
    cells = await waitForCells(touch, font, showsProblemOn(19), 'the next rung');
    assert.equal(textAt(cells, 5, 31, 3), '100');
    await touch.close();
  });

  await step('a key of the pad presses once however it is pressed: a tap, a click of the ' +
             'mouse, a click with no pointer, Enter or Space on the focused key; a pointer that ' +
             'leaves the key before it comes up presses it once too; every control is named',
             async () => {
    const pad = await browser.newPage();
    pad.on('pageerror', (error) => errors.push(`pad: ${error.message}`));
    await pad.setViewport({width: 800, height: 900, hasTouch: true, isMobile: true});
    await pad.goto(server.url + '?pad=show');
    await waitForCells(pad, font, showsMenu, 'the menu');
    // The keys that reach the program, in order; the menu refuses them all but 1 to 4.
    await pad.evaluate(() => {
      window.qvPressed = [];
      const keyDown = Module.qvKeyDown;
      Module.qvKeyDown = (code, key, modifiers) => {
        window.qvPressed.push(code);
        return keyDown(code, key, modifiers);
      };
    });
    const key = (code) => pad.$(`#panel button[data-code="${code}"]`);
    const middle = async (code) => {
      const box = await (await key(code)).boundingBox();
      return {x: box.x + box.width / 2, y: box.y + box.height / 2};
    };
    const cases = [
      ['Digit5', 'a tap', async () => {
        const at = await middle('Digit5');
        await pad.touchscreen.tap(at.x, at.y);
      }],
      ['Digit6', 'a click of the mouse', async () => {
        const at = await middle('Digit6');
        await pad.mouse.click(at.x, at.y);
      }],
      ['Digit7', 'a click with no pointer', () => pad.$eval('#panel button[data-code="Digit7"]',
                                                            (button) => button.click())],
      ['Digit8', 'Enter on the focused key', async () => {
        await (await key('Digit8')).focus();
        await pad.keyboard.press('Enter');
      }],
      ['Digit9', 'Space on the focused key', async () => {
        await (await key('Digit9')).focus();
        await pad.keyboard.press('Space');
      }],
      ['Digit0', 'the mouse down on the key and up away from it', async () => {
        const at = await middle('Digit0');
        await pad.mouse.move(at.x, at.y);
        await pad.mouse.down();
        await pad.mouse.move(5, 5);
        await pad.mouse.up();
      }],
      ['Digit0', 'then a click with no pointer on that key', () => pad.$eval(
          '#panel button[data-code="Digit0"]', (button) => button.click())],
    ];
    for (const [code, how, press] of cases) {
      await press();
      // A second press would have come with the first.
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.deepEqual(await pad.evaluate(() => window.qvPressed.splice(0)), [code], how);
    }

    const unnamed = await pad.evaluate(() => Array.from(
        document.querySelectorAll('button, a, [role="group"]'))
        .filter((control) => !(control.getAttribute('aria-label') || control.textContent.trim()))
        .map((control) => control.outerHTML.slice(0, 60)));
    assert.deepEqual(unnamed, [], 'every control and group has a name');
    const snapshot = await pad.accessibility.snapshot();
    const controls = [];
    const walk = (node) => {
      if (['button', 'link'].includes(node.role)) controls.push(node);
      (node.children || []).forEach(walk);
    };
    walk(snapshot);
    assert.ok(controls.length >= 16, `the pad's keys, the switches and the link: ${controls.length}`);
    assert.deepEqual(controls.filter((control) => !control.name), [], 'named as read aloud');
    await pad.close();
  });

  await step('on a slow network the page says that it loads, with a bar of what has come, ' +
             'fetches its module and the module\'s script at once, and stops saying it once the ' +
             'menu is drawn', async () => {
    const slow = await browser.newPage();
    slow.on('pageerror', (error) => errors.push(`slow: ${error.message}`));
    await slow.setBypassServiceWorker(true);
    await slow.setCacheEnabled(false);
    const session = await slow.target().createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.5e6 / 8, uploadThroughput: 0.75e6 / 8});
    const requested = new Map();
    const answered = new Map();
    const fileOf = (request) => path.basename(new URL(request.url()).pathname);
    slow.on('request', (request) => requested.set(fileOf(request), Date.now()));
    slow.on('requestfinished', (request) => answered.set(fileOf(request), Date.now()));
    await slow.goto(server.url, {waitUntil: 'domcontentloaded'});
    const loading = () => slow.evaluate(() => ({
      shown: document.getElementById('loading').checkVisibility(),
      text: document.getElementById('loading').textContent.trim(),
      bar: document.getElementById('loading-bar').value,
      drawn: document.body.dataset.firstFrameMs !== undefined,
    }));
    const early = await loading();
    assert.equal(early.drawn, false, 'the menu is not there yet');
    assert.ok(early.shown, 'the page says that it loads');
    assert.match(early.text, /^Loading…/);
    assert.ok(early.bar < 1, `the bar has not filled yet (${early.bar})`);
    await waitForCells(slow, font, showsMenu, 'the menu');
    const late = await loading();
    assert.ok(!late.shown, 'the loading words are gone');
    assert.equal(late.bar, 1, 'the bar filled');
    const module = 'quendravolik.wasm';
    const script = 'quendravolik.js';
    assert.ok(requested.get(module) < answered.get(script) &&
              requested.get(script) < answered.get(module),
              `the module and its script fetched at once: ${JSON.stringify(
                  {requested: Object.fromEntries(requested), answered: Object.fromEntries(answered)})}`);
    await slow.close();
  });

  let quick;
  await step('keys typed during the hand-over reach the game; once the programs end, the audio ' +
             'stops', async () => {
    // Given the menu, 1 and at once Esc: the Esc is typed before the game has started. The game
    // takes it during its title page (a key ends that pause) and then as its first answer key,
    // which ends the game.
    quick = await browser.newPage();
    quick.on('pageerror', (error) => errors.push(error.message));
    await quick.evaluateOnNewDocument(countMainThreadWork);
    await quick.goto(server.url);
    await waitForCells(quick, font, showsMenu, 'the menu');
    await quick.keyboard.press('Digit1');
    await quick.keyboard.press('Escape');
    await quick.waitForFunction(() => document.body.classList.contains('ended'), {timeout: 15000});
    assert.equal(await quick.evaluate(() => document.body.dataset.exitCode), '0');
    const cells = await readCells(quick, font);
    assert.ok(cells.rows.every((row) => row.trim() === ''), 'the screen is cleared');
    // The keys started the page's audio; its node pulls no block from the ended programs.
    const blocksAtEnd = await quick.evaluate(() => window.qvWork.audioBlocks);
    assert.ok(blocksAtEnd > 0, 'the audio ran while the programs did');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await quick.evaluate(() => window.qvWork.audioBlocks), blocksAtEnd);

  });

  await step('after the end a large "Play again", or any key, starts the menu afresh with its ' +
             'audio; the browser has its keys back meanwhile', async () => {
    const again = await quick.$('#again');
    const box = await again.boundingBox();
    assert.ok(box && box.height >= 64 && box.width >= 200, 'a control a child sees and hits');
    assert.equal(await pressedKeysPrevented(quick), '0000', 'F1, F5, Esc and Ctrl+R are the browser\'s');

    const blocksAtTap = await quick.evaluate(() => window.qvWork.audioBlocks);
    await again.click();
    await waitForCells(quick, font, showsMenu, 'the menu again');
    assert.equal(await quick.evaluate(() => document.body.dataset.program), 'dovpick');
    assert.ok(!await quick.$eval('#ended', (overlay) => overlay.checkVisibility()));
    // While the programs run, the browser's F1, F5 and Esc are the page's; Ctrl+R stays the
    // browser's. The menu refuses them for a moment, and then drops what was typed meanwhile.
    assert.equal(await pressedKeysPrevented(quick), '1110');
    const refusal = (cells) => textAt(cells, 20, 11, 25) === 'SELECT 1, 2 , 3 OR 4 ONLY';
    await waitForCells(quick, font, refusal, 'the menu refusing the keys');
    await waitForCells(quick, font, (cells) => !refusal(cells), 'the menu taking keys again',
                       5000, 2 * BLINK_HALF_PERIOD_MS);

    // The new run plays its tunes: the tap that started it started a new audio context, which
    // keeps the time of the sound once it pulls.
    await quick.waitForFunction((before) => window.qvWork.audioBlocks > before, {}, blocksAtTap);
    const cells = await startGameQuickly(quick);
    const audibleBefore = await quick.evaluate(() => window.qvWork.audibleBlocks);
    await press(quick, String(problemOn(cells, 21).answer));
    await waitForCells(quick, font, showsProblemOn(19), 'the problem on the next rung');
    // The climb tune plays on while the next problem is posed.
    await quick.waitForFunction((before) => window.qvWork.audibleBlocks > before,
                                {timeout: 5000}, audibleBefore);

    // Any key but the browser's own starts them again too.
    await press(quick, 'Escape');
    await quick.waitForFunction(() => document.body.classList.contains('ended'));
    await press(quick, 'F5');  // the browser's: here, in a page driven by the test, nothing
    assert.ok(await quick.evaluate(() => document.body.classList.contains('ended')));
    await press(quick, 'KeyA');
    await waitForCells(quick, font, showsMenu, 'the menu after a letter key');
    await quick.close();
  });

  await step('the tenth right answer plays the reward whole, then "Working!", then a new climb; ' +
             'F1 typed during the tune is kept for it', async () => {
    // Every tune file is served as one short tune in background mode, eight eighths at tempo
    // 240: its last note starts 0.875 s after the first, so the reward takes a known time. On the
    // page no tune is played at once: the clock times it until the audio node first pulls, then
    // the node (which still pulls in this browser with its audio muted).
    const reward = await browser.newPage();
    reward.on('pageerror', (error) => errors.push(error.message));
    await reward.evaluateOnNewDocument(countMainThreadWork);
    // The page's requests reach the network, past the cache of its service worker.
    await reward.setBypassServiceWorker(true);
    await reward.setRequestInterception(true);
    reward.on('request', (request) => {
      const file = new URL(request.url()).pathname.slice(1);
      if (TUNE_FILES.includes(file)) {
        request.respond({status: 200, contentType: 'application/octet-stream',
                         body: 'T240L8MBO3CDEF\nGABO4C\n'});
      } else {
        request.continue();
      }
    });
    await reward.goto(server.url);
    await waitForCells(reward, font, showsMenu, 'the menu');
    await press(reward, 'Digit1');
    let cells = await waitForCells(reward, font, showsProblemOn(21), 'the first problem', 15000);
    for (let row = 21; row > 3; row -= 2) {
      await press(reward, String(problemOn(cells, row).answer));
      cells = await waitForCells(reward, font, showsProblemOn(row - 2), `the problem on row ${row - 2}`);
    }
    assert.equal(textAt(cells, 9, 32, 3), '  9');

    const audibleBefore = await reward.evaluate(() => window.qvWork.audibleBlocks);
    const top = problemOn(cells, 3);
    const answeredAt = Date.now();
    await press(reward, String(top.answer));
    cells = await waitForCells(reward, font, (seen) => textAt(seen, 3, 24, 1) === String(top.answer),
                               'the answer on the top rung');
    assert.notEqual(textAt(cells, 17, 30, 8), 'Working!', 'the tune plays first');
    await press(reward, 'F1');

    // "Working!" blinks in red once the tune's last note has started; the ladder still stands.
    cells = await waitForCells(reward, font, (seen) => textAt(seen, 17, 30, 8) === 'Working!',
                               '"Working!"');
    const workingMs = Date.now() - answeredAt;
    console.log(`      "Working!" came ${workingMs} ms after the answer`);
    assert.ok(workingMs >= 700, `the tune took its time (${workingMs} ms)`);
    assert.equal(cells.colours[16][29], RED);
    assert.equal(textAt(cells, 9, 32, 3), ' 10', 'the top-rung problem is counted once');
    assert.ok(showsProblemOn(3)(cells) && showsProblemOn(21)(cells), 'the ladder still stands');
    assert.ok(!cells.rows[0].startsWith('On the bottom row'), 'F1 waits in the type-ahead');
    assert.ok(await reward.evaluate(() => window.qvWork.audibleBlocks) > audibleBefore,
              'the tune was rendered into the audio node');

    // The F1 typed during the tune does not cut the one-second pause short; the new climb's
    // key wait takes it and shows the help.
    await waitForCells(reward, font,
        (seen) => seen.rows[0].startsWith('On the bottom row of the grid is a math'),
        'the help page that F1 asked for');
    const helpMs = Date.now() - answeredAt;
    console.log(`      the help came ${helpMs} ms after the answer`);
    assert.ok(helpMs >= 1600, `the tune and then the pause of a second (${helpMs} ms)`);

    // Back on the game page: a new problem on the bottom rung of a cleared ladder, the notice
    // gone (seen while the answer box's block shows, in the phase in which blinking cells show;
    // a cell all in its colour reads as a space in that colour),
    // the count and the score as the reward left them.
    for (let page = 0; page < 3; ++page) await press(reward, 'F1');
    cells = await waitForCells(reward, font,
        (seen) => showsProblemOn(21)(seen) && seen.colours[20][23] !== BLACK,
        'the new climb with the answer box\'s block showing');
    for (let row = 3; row < 21; row += 2) {
      assert.equal(problemOn(cells, row), null, `rung row ${row} is cleared`);
    }
    assert.equal(textAt(cells, 17, 30, 9), ' '.repeat(9), 'the notice is erased');
    assert.equal(textAt(cells, 9, 32, 3), ' 10');
    assert.equal(textAt(cells, 5, 31, 3), '100');
    await reward.close();
  });

  await step('the sound switch: off, from the address or its button, nothing is heard and the ' +
             'reward goes straight on; on, the tunes are heard; the button\'s choice is kept',
             async () => {
    const quiet = await browser.newPage();
    quiet.on('pageerror', (error) => errors.push(error.message));
    await quiet.evaluateOnNewDocument(countMainThreadWork);
    await quiet.goto(server.url + '?sound=off');
    await waitForCells(quiet, font, showsMenu, 'the menu');
    const soundOn = () => quiet.$eval('#sound', (button) => button.getAttribute('aria-pressed'));
    assert.equal(await soundOn(), 'false');
    let cells = await climb(quiet, await startGameQuickly(quiet), 21, 3);
    const top = problemOn(cells, 3);
    const answeredAt = Date.now();
    await press(quiet, String(top.answer));
    await waitForCells(quiet, font, (seen) => textAt(seen, 17, 30, 8) === 'Working!', '"Working!"');
    const workingMs = Date.now() - answeredAt;
    console.log(`      muted, "Working!" came ${workingMs} ms after the answer`);
    assert.ok(workingMs < 500, `the reward tune took no time (${workingMs} ms)`);
    assert.equal(await quiet.evaluate(() => window.qvWork.audibleBlocks), 0, 'nothing was heard');

    // Switched on, the next climb is heard.
    cells = await waitForCells(quiet, font, (seen) => showsProblemOn(21)(seen) &&
        problemOn(seen, 19) === null, 'the new climb');
    await quiet.click('#sound');
    assert.equal(await soundOn(), 'true');
    // The switch starts the audio again; once it pulls, it keeps the time of the sound.
    await quiet.waitForFunction((before) => window.qvWork.audioBlocks > before, {},
                                await quiet.evaluate(() => window.qvWork.audioBlocks));
    await press(quiet, String(problemOn(cells, 21).answer));
    cells = await waitForCells(quiet, font, showsProblemOn(19), 'the problem on the next rung');
    await quiet.waitForFunction(() => window.qvWork.audibleBlocks > 0);

    // Switched off while the reward tune plays, the tune ends at once.
    cells = await climb(quiet, cells, 19, 3);
    await press(quiet, String(problemOn(cells, 3).answer));
    await quiet.waitForFunction((before) => window.qvWork.audibleBlocks > before + 5, {},
                                await quiet.evaluate(() => window.qvWork.audibleBlocks));
    assert.notEqual(textAt(await readCells(quiet, font), 17, 30, 8), 'Working!', 'the tune plays');
    const switchedAt = Date.now();
    await quiet.click('#sound');
    await waitForCells(quiet, font, (seen) => textAt(seen, 17, 30, 8) === 'Working!', '"Working!"');
    const stoppedMs = Date.now() - switchedAt;
    console.log(`      switched off during the reward tune, "Working!" came ${stoppedMs} ms later`);
    assert.ok(stoppedMs < 500, `the tune ended at once (${stoppedMs} ms)`);

    // The choice holds after a reload without the address's setting.
    assert.equal(await soundOn(), 'false');
    await quiet.goto(server.url);
    await waitForCells(quiet, font, showsMenu, 'the menu');
    assert.equal(await soundOn(), 'false');
    await quiet.click('#sound');
    await quiet.close();
  });

  await step('installable: a manifest with its icons drawn from the game, and a favicon; ' +
             'offline: a reload with the server gone plays; a new build replaces the cache',
             async () => {
    // A copy of the folder on a server of its own, which the step stops and starts again on the
    // same port (the same origin, so the same service worker and cache).
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'quendravolik-page-'));
    fs.cpSync(folder, copy, {recursive: true, preserveTimestamps: true});
    let copyServer = await startServer(copy);
    const offline = await browser.newPage();
    offline.on('pageerror', (error) => errors.push(`offline: ${error.message}`));

    try {
      await offline.goto(copyServer.url);
      await waitForCells(offline, font, showsMenu, 'the menu');
      const installable = await offline.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href))
            .json();
        const sizeOf = async (source) => {
          const picture = await createImageBitmap(await (await fetch(source)).blob());
          return `${picture.width}x${picture.height}`;
        };
        // Of a maskable icon, the dots outside the circle that every mask keeps, and those
        // inside it, that are not black.
        const outsideAndInside = async (source) => {
          const picture = await createImageBitmap(await (await fetch(source)).blob());
          const canvas = new OffscreenCanvas(picture.width, picture.height);
          const context = canvas.getContext('2d');
          context.drawImage(picture, 0, 0);
          const dots = context.getImageData(0, 0, picture.width, picture.height).data;
          const counts = {outside: 0, inside: 0};
          const centre = picture.width / 2;
          for (let y = 0; y < picture.height; ++y) {
            for (let x = 0; x < picture.width; ++x) {
              const i = (y * picture.width + x) * 4;
              if (dots[i] + dots[i + 1] + dots[i + 2] === 0) continue;
              const inside = Math.hypot(x + 0.5 - centre, y + 0.5 - centre) <= 0.4 * picture.width;
              ++counts[inside ? 'inside' : 'outside'];
            }
          }
          return counts;
        };
        return {
          manifest,
          icons: await Promise.all(manifest.icons.map(async (icon) => {
            const source = new URL(icon.src, document.baseURI).href;
            return {...icon, drawn: await sizeOf(source),
                    dots: icon.purpose === 'maskable' ? await outsideAndInside(source) : null};
          })),
          favicon: await sizeOf(document.querySelector('link[rel=icon]').href),
        };
      });
      const {manifest} = installable;
      assert.equal(manifest.name, 'Quendravolik');
      assert.ok(manifest.short_name && manifest.start_url);
      assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
      assert.equal(manifest.theme_color, '#000000');
      assert.equal(manifest.background_color, '#000000');
      for (const [sizes, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
        const icon = installable.icons.find((each) => each.sizes === sizes && each.purpose === purpose);
        assert.ok(icon, `an icon of ${sizes} for ${purpose}`);
        assert.equal(icon.drawn, sizes, `${icon.src} is drawn ${sizes}`);
        if (purpose !== 'maskable') continue;
        assert.equal(icon.dots.outside, 0, 'the maskable icon is drawn inside its safe zone');
        assert.ok(icon.dots.inside > 0, 'the maskable icon shows the game');
      }
      assert.equal(installable.favicon, '32x32');

      // The service worker has cached every file of the folder.
      const cachedFiles = () => offline.evaluate(async () => {
        const names = await caches.keys();
        return Promise.all(names.map(async (name) => ({
          name, files: (await (await caches.open(name)).keys()).length})));
      });
      // All but the worker itself and the compressed copies that the server sends for files.
      const files = fs.readdirSync(copy).filter((name) => name !== 'service_worker.js' &&
          !(/\.(gz|br)$/.test(name) && fs.existsSync(path.join(copy, name.slice(0, -3))))).length;
      await offline.waitForFunction(async (count) => {
        const names = await caches.keys();
        return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
      }, {}, files);
      const [first] = await cachedFiles();
      // The worker keeps what the server sent: the module as the server compressed it.
      assert.match(await offline.evaluate(async () => (await caches.match('quendravolik.wasm'))
          .headers.get('Content-Encoding')), /^(br|gzip)$/, 'the module kept as it came, compressed');

      // With the server gone, a reload plays: the menu, the game, a right answer.
      await copyServer.stop();
      await offline.reload();
      await waitForCells(offline, font, showsMenu, 'the menu, offline');
      const cells = await startGameQuickly(offline);
      await press(offline, String(problemOn(cells, 21).answer));
      await waitForCells(offline, font, showsProblemOn(19), 'the next rung, offline');

      // A new build, its page changed: the worker of the new version replaces the cache, and the
      // next load shows the new page.
      const html = path.join(copy, 'index.html');
      fs.writeFileSync(html, fs.readFileSync(html, 'utf8')
          .replace('<title>Quendravolik</title>', '<title>Quendravolik, built anew</title>'));
      execFileSync('cmake', [`-DFOLDER=${copy}`, `-DTEMPLATE=${path.resolve('web/service_worker.js')}`,
                             '-P', path.resolve('web/service_worker.cmake')]);
      // The server tells a changed file by its time to the second, which may still be that of
      // the copy: the new files are given a later one.
      const later = new Date(Date.now() + 5000);
      for (const file of ['index.html', 'service_worker.js']) {
        fs.utimesSync(path.join(copy, file), later, later);
      }
      copyServer = await startServer(copy, copyServer.port);
      await offline.reload();
      await offline.waitForFunction(async (old) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] !== old;
      }, {polling: 100, timeout: 15000}, first.name).catch(async (error) => {
        error.message += '\nthe caches: ' + JSON.stringify(await cachedFiles());
        throw error;
      });
      const [replaced] = await cachedFiles();
      assert.equal(replaced.files, files, 'the new cache holds every file');
      await offline.reload();
      await waitForCells(offline, font, showsMenu, 'the menu of the new build');
      assert.equal(await offline.title(), 'Quendravolik, built anew');
    } finally {
      await offline.close();
      await copyServer.stop();
      fs.rmSync(copy, {recursive: true, force: true});
    }
  });

  await step('the page starts and plays whatever its local storage holds', async () => {
    const seed = Number(process.env.QV_STORAGE_SEED || Date.now() % 2 ** 31);
    console.log(`      local storage from seed ${seed} (QV_STORAGE_SEED=${seed} repeats it)`);
    const random = seededRandom(seed);
    const stored = await browser.newPage();
    stored.on('pageerror', (error) => errors.push(error.message));
    await stored.goto(server.url);
    await waitForCells(stored, font, showsMenu, 'the menu');
    for (let round = 0; round < STORAGE_ROUNDS; ++round) {
      const entries = randomStorage(random, TUNE_FILES, fontFileName(folder));
      try {
        await stored.evaluate(storeInPage, entries);
        await stored.reload();
        await waitForCells(stored, font, showsMenu, 'the menu');
        await press(stored, 'Digit1');
        await waitForCells(stored, font, showsTitle, 'the title page of the game');
        // F1 ends the title page's first pause and X its second; then the game, which has posed
        // its first problem and waits for its answer, takes the F1 and shows the help.
        await press(stored, 'F1');
        await press(stored, 'KeyX');
        await waitForCells(stored, font, showsFirstHelpPage, 'the first help page');
      } catch (error) {
        const shown = JSON.stringify(entries, (key, value) =>
            typeof value === 'string' && value.length > 40 ? value.slice(0, 40) + '…' : value);
        error.message += `\nwith local storage holding ${shown} (round ${round})`;
        throw error;
      }
    }
    await stored.close();
  });

  await step('a page whose module or font is damaged or missing says so in its own words',
             async () => {
    const couldNotLoad = (what) => `The page could not load ${what}. Reload to try again.`;
    const cases = [
      {what: 'the module damaged', file: '.wasm',
       reply: {status: 200, contentType: 'application/wasm', body: 'not a module'},
       says: couldNotLoad('the game (quendravolik.wasm is damaged)')},
      {what: 'the module missing', file: '.wasm', reply: {status: 404, body: ''},
       says: couldNotLoad('the game (quendravolik.wasm: 404)')},
      {what: 'the font damaged', file: '.psf.gz',
       reply: {status: 200, body: zlib.gzipSync(Buffer.from('not a font'))},
       says: 'quendravolik: the console font cannot be used: not a console font (PSF version 1 ' +
             'or 2)'},
      {what: 'the font missing', file: '.psf.gz', reply: {status: 404, body: ''},
       says: couldNotLoad(`its files (${fontFileName(folder)}: 404)`)},
    ];
    for (const {what, file, reply, says} of cases) {
      const broken = await browser.newPage();
      broken.on('pageerror', (error) => errors.push(`${what}: ${error.message}`));
      await broken.setBypassServiceWorker(true);
      await broken.setRequestInterception(true);
      broken.on('request', (request) => {
        if (new URL(request.url()).pathname.endsWith(file)) return request.respond(reply);
        request.continue();
      });
      await broken.goto(server.url);
      await broken.waitForFunction(() => document.getElementById('message').textContent !== '');
      assert.equal(await broken.$eval('#message', (element) => element.textContent), says, what);
      await broken.close();
    }
  });

  await step('the server sends each file with its type, compressed where the request allows ' +
             'that coding, as it is elsewhere, and says that its answers vary so', async () => {
    // Each answer's type, coding and the bytes it unpacks to, against the file.
    const answer = (file, acceptEncoding) => new Promise((resolve, reject) => {
      http.get(server.url + file, {headers: acceptEncoding === null ? {} :
                                    {'Accept-Encoding': acceptEncoding}}, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => {
          const body = Buffer.concat(chunks);
          const coding = response.headers['content-encoding'] || null;
          const unpacked = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync}[coding];
          resolve({type: response.headers['content-type'], coding,
                   vary: response.headers.vary, size: body.length,
                   body: unpacked ? unpacked(body) : body});
        });
      }).on('error', reject);
    });
    const fontFile = fontFileName(folder);
    const cases = [
      ['quendravolik.wasm', 'gzip, deflate, br', 'br', 'application/wasm'],
      ['quendravolik.wasm', 'gzip', 'gzip', 'application/wasm'],
      ['quendravolik.wasm', 'br;q=0, gzip;q=0.5', 'gzip', 'application/wasm'],
      ['quendravolik.wasm', 'gzip;q=0, br;q=0', null, 'application/wasm'],
      ['quendravolik.wasm', 'identity', null, 'application/wasm'],
      ['quendravolik.wasm', null, null, 'application/wasm'],
      ['quendravolik.js', 'br', 'br', 'text/javascript'],
      ['', 'gzip', 'gzip', 'text/html; charset=utf-8'],
      ['manifest.webmanifest', 'gzip', 'gzip', 'application/manifest+json'],
      // The font is a packed file of its own, which the page unpacks itself.
      [fontFile, 'gzip, br', null, 'application/gzip'],
      ['sheep', 'gzip, br', null, 'application/octet-stream'],
    ];
    for (const [file, acceptEncoding, coding, type] of cases) {
      const what = `${file || '/'} for Accept-Encoding ${acceptEncoding}`;
      const got = await answer(file, acceptEncoding);
      assert.equal(got.coding, coding, what);
      assert.equal(got.type, type, what);
      assert.equal(got.vary, 'Accept-Encoding', what);
      const stored = fs.readFileSync(path.join(folder, file || 'index.html'));
      assert.ok(got.body.equals(stored), `${what}: the file's own bytes`);
      if (coding) assert.ok(got.size < stored.length / 2, `${what}: ${got.size} bytes sent`);
    }
  });

  await step('the page reported no errors', async () => {
    assert.deepEqual(errors, []);
  });
} catch (error) {
  failed = true;
} finally {
  await browser.close();
  await server.stop();
}
const passed = results.filter((result) => result.ok).length;
console.log(`${passed} of ${results.length} steps passed${failed ? ', the rest not run' : ''}`);
process.exit(failed ? 1 : 0);
