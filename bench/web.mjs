// The web edition's figures, as lines "name: value unit":
//   web download       every file of the site, each gzipped (-9), added up
//   web first frame    navigation to the cover drawn, in headless Chromium
//                      with an empty cache: the median of five loads
//   web key to frame   a page turn (PgDn, PgUp in turn) from the key's
//                      keydown to the emulator's drawing of the new page,
//                      over 200 turns: the median and the 99th percentile
//   node bench/web.mjs --site build-web
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {findChromium, startBrowser} from '../tests/web/browser.mjs';
import {serve} from '../tests/web/serve.mjs';

const site = process.argv[process.argv.indexOf('--site') + 1] || 'build-web';
const LOADS = 5, TURNS = 200;

let gzipped = 0;
for (const name of fs.readdirSync(site)) {
  gzipped += zlib.gzipSync(fs.readFileSync(path.join(site, name)), {level: 9}).length;
}
console.log(`web download: ${Math.round(gzipped / 1024)} KB gzip`);

const chromium = findChromium();
if (!chromium) {
  console.log('web first frame: not measured (no Chromium on PATH nor QUORVALIS_CHROMIUM)');
  process.exit(0);
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const percentile = (list, p) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
};

function keyClock() {
  window.addEventListener('keydown', () => { window.__keyAt = performance.now(); }, true);
}

const server = await serve(site);
const {browser, close} = await startBrowser(chromium);
try {
  const firsts = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1024, height: 768});
    await page.goto(server.url);
    await page.waitForFunction(() => window.quorvalis && window.quorvalis.firstFrameAt > 0, {timeout: 60000});
    firsts.push(await page.evaluate(() => window.quorvalis.firstFrameAt));
    await context.close();
  }
  console.log(`web first frame: ${Math.round(median(firsts))} ms`);

  const page = await browser.newPage();
  await page.setViewport({width: 1024, height: 768});
  await page.evaluateOnNewDocument(keyClock);
  await page.goto(server.url);
  const frames = () => page.evaluate(() => window.quorvalis.frames);
  const settled = () => page.waitForFunction(() => window.quorvalis && window.quorvalis.settled(), {polling: 5, timeout: 60000});
  // Presses the key and gives the time from its keydown to the frame it brought.
  async function turn(key) {
    await settled();
    const before = await frames();
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.quorvalis.frames > n, {polling: 'raf', timeout: 60000}, before);
    return page.evaluate(() => window.quorvalis.lastFrameAt - window.__keyAt);
  }
  for (const key of ['Space', 'Space', 'e', 'a']) await turn(key);  // the cover, the masthead, to an article
  const times = [];
  for (let i = 0; i < TURNS; i++) times.push(await turn(i % 2 ? 'PageUp' : 'PageDown'));
  const f = (ms) => ms.toFixed(1);
  console.log(`web key to frame p50/p99: ${f(percentile(times, 0.5))}/${f(percentile(times, 0.99))} ms`);
} finally {
  await close();
  await server.close();
}
