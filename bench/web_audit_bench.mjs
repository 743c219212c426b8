// The web page audited by Lighthouse, at the version the browser tests' lock file names (not a
// test: run it by hand, after bash scripts/web.sh --build-only):
//   node bench/web_audit_bench.mjs [--tsv]
// Lighthouse loads the page from the page's own server in the system's chromium, once as a
// phone (its default) and once as a desktop (--preset=desktop), and scores its accessibility,
// best practices and search engine optimisation from 0 to 1. Printed as sentences for a person,
// or with --tsv one "key<TAB>value" a line for bench/run.sh: each score, and the audits that
// counted against it.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {CHROMIUM, startServer, webFolder} from '../tests/web/page_driver.mjs';

const tsv = process.argv.includes('--tsv');
const TESTS = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../tests/web');
const LIGHTHOUSE = path.join(TESTS, 'node_modules/.bin/lighthouse');
const CATEGORIES = ['accessibility', 'best-practices', 'seo'];
// The form factors, by their key: the flags that choose each.
const FORM_FACTORS = {mobile: [], desktop: ['--preset=desktop']};

const version = JSON.parse(fs.readFileSync(path.join(TESTS, 'node_modules/lighthouse/package.json'),
                                           'utf8')).version;
const chromeFlags = ['--headless', '--disable-gpu', '--no-first-run', '--mute-audio'];
if (process.getuid && process.getuid() === 0) chromeFlags.push('--no-sandbox');

// Lighthouse's report of `url` with `flags`: {category: {score, failing: [audit ids]}}.
function audit(url, flags) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quendravolik-audit-'));
  try {
    const report = path.join(work, 'report.json');
    execFileSync(LIGHTHOUSE, [url, ...flags, `--only-categories=${CATEGORIES.join(',')}`,
                              `--chrome-path=${CHROMIUM}`, `--chrome-flags=${chromeFlags.join(' ')}`,
                              '--output=json', `--output-path=${report}`, '--quiet'],
                 {stdio: ['ignore', 'ignore', 'inherit'], timeout: 180000});
    const result = JSON.parse(fs.readFileSync(report, 'utf8'));
    if (result.runtimeError) throw new Error(`Lighthouse: ${result.runtimeError.message}`);
    const scores = {};
    for (const category of CATEGORIES) {
      const scored = result.categories[category];
      scores[category] = {
        score: scored.score,
        failing: scored.auditRefs.filter((reference) => reference.weight > 0)
                     .map((reference) => result.audits[reference.id])
                     .filter((each) => each.score !== null && each.score < 1)
                     .map((each) => each.id),
      };
    }
    return scores;
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
}

const server = await startServer(webFolder());
try {
  if (tsv) console.log(`lighthouse\t${version}`);
  for (const [formFactor, flags] of Object.entries(FORM_FACTORS)) {
    const scores = audit(server.url, flags);
    for (const category of CATEGORIES) {
      const {score, failing} = scores[category];
      if (tsv) {
        console.log(`${formFactor}.${category}\t${score}`);
        console.log(`${formFactor}.${category}.failing\t${failing.join(' ') || '-'}`);
      } else {
        console.log(`Lighthouse ${version}, ${formFactor}, ${category}: ${score.toFixed(2)}` +
                    (failing.length ? ` (failing: ${failing.join(', ')})` : ''));
      }
    }
  }
} finally {
  await server.stop();
}
