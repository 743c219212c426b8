// The progress record of the web page in a real browser: a problem answered right and one right
// at the second try become two lines of the record in local storage, and the "Progress" link
// beside the screen opens the parents' page with their report.

import assert from 'node:assert/strict';

import {launchBrowser, problemOn, readCells, readFont, startServer, textAt, waitForCells,
        webFolder} from './page_driver.mjs';

const folder = webFolder();
const font = readFont(folder);
const RECORD_KEY = 'quendravolik:progress.csv';
const HEADER = 'date,time,mode,first_number,operator,second_number,first_answer,second_answer,' +
    'right,first_seconds,second_seconds';

const server = await startServer(folder);
const browser = await launchBrowser();
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await waitForCells(page, font, (cells) => textAt(cells, 20, 1, 10) === 'select ->:', 'the menu');

  // Given addition, one problem right at once and one right at the second try.
  await page.keyboard.press('Digit1');
  let cells = await waitForCells(page, font, (seen) => problemOn(seen, 21) !== null,
                                 'the first problem', 15000);
  const first = problemOn(cells, 21);
  await page.keyboard.press(String(first.answer));
  cells = await waitForCells(page, font, (seen) => problemOn(seen, 19) !== null, 'the next rung');
  const second = problemOn(cells, 19);
  const wrong = (second.answer + 1) % 10;
  await page.keyboard.press(String(wrong));
  await waitForCells(page, font, (seen) => textAt(seen, 19, 24, 1) === String(wrong),
                     'the wrong digit');
  await page.keyboard.press(String(second.answer));
  await waitForCells(page, font, (seen) => problemOn(seen, 17) !== null, 'the third rung');

  const lines = (await page.evaluate((key) => localStorage.getItem(key), RECORD_KEY))
                    .split('\r\n');
  assert.equal(lines.length, 4, lines.join('\n'));
  assert.equal(lines[0], HEADER);
  assert.match(lines[1], new RegExp(`^\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d,add,` +
                                    `${first.first},\\+,${first.second},${first.answer},,yes,` +
                                    `\\d+\\.\\d,$`));
  assert.match(lines[2], new RegExp(`,add,${second.first},\\+,${second.second},${wrong},` +
                                    `${second.answer},yes,\\d+\\.\\d,\\d+\\.\\d$`));
  assert.equal(lines[3], '');
  console.log('ok    two problems answered are two lines of the record in local storage');

  // The link stands beside the screen, not on it, and opens the parents' page.
  const [link, screen] = await Promise.all(['#progress', '#page'].map(
      (selector) => page.$eval(selector, (element) => element.getBoundingClientRect().toJSON())));
  assert.ok(link.bottom <= screen.top || link.top >= screen.bottom || link.right <= screen.left ||
                link.left >= screen.right, 'the link is outside the screen');
  const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
  await page.click('#progress');
  const report = await (await opened).page();
  await report.waitForFunction(() => document.body.dataset.ready === 'yes', {timeout: 10000});
  const text = await report.$eval('#report', (element) => element.textContent);
  assert.match(text, /^Problems +2 +0$/m, text);
  assert.match(text, /^Right at the first try +1 \(50 %\)/m, text);
  assert.match(text, /^Right at the second try +1 \(50 %\)/m, text);
  assert.match(text, new RegExp(`^Missed most at the first try +${second.first} \\+ ` +
                                `${second.second}: 1 of 1 missed`, 'm'), text);
  assert.match(text, /Right at the first try, day by day/);
  console.log('ok    the "Progress" link shows the report of the record');

  // The game went on meanwhile as it was: the count of two problems on its page.
  assert.equal(textAt(await readCells(page, font), 9, 32, 3), '  2');
  assert.deepEqual(errors, []);
} catch (error) {
  failed = true;
  console.log(`FAIL  ${error.stack || error}`);
} finally {
  await browser.close();
  await server.stop();
}
process.exit(failed ? 1 : 0);
