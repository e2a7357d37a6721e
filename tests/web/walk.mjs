// The web edition in a real browser: build-web/ served on 127.0.0.1 to
// headless Chromium, keys pressed through the page, and after every key
// the emulator's cells (glyph, colours, blink) and cursor compared with
// what the scripted console shows for the same keys (web_screens). Along
// the way: the browser leaves the magazine's keys to the reader, Ctrl-L
// and a new window size draw the screen again, the page blinks what the
// reader sends blinking, F2's download holds the bytes the reader saves,
// the way out leaves the last screen with a button to read again, and the
// page asks for nothing but the site's own files.
//   node walk.mjs --site build-web --screens path/to/web_screens --shots dir
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {SKIPPED, findChromium, readScreen, startBrowser, waitForScreen} from './browser.mjs';
import {serve} from './serve.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const failures = [];
const fail = (what) => { failures.push(what); console.log(`FAILED: ${what}`); };
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const chromium = findChromium();
if (!chromium) {
  console.log('SKIPPED: no Chromium on PATH (nor QUORVALIS_CHROMIUM); tools/deps.sh browser installs Debian\'s');
  process.exit(SKIPPED);
}
for (const file of ['index.html', 'quorvalis.js', 'quorvalis.wasm', 'xterm.js']) {
  if (!fs.existsSync(path.join(options.site, file))) {
    console.log(`FAILED: ${path.join(options.site, file)} is missing; make web builds the site`);
    process.exit(1);
  }
}
const expected = JSON.parse(execFileSync(options.screens, {maxBuffer: 64 << 20}).toString());
const palette = {unicode: expected.unicode, vga: expected.vga};
fs.rmSync(options.shots, {recursive: true, force: true});
fs.mkdirSync(options.shots, {recursive: true});
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-downloads-'));

const site = await serve(options.site);
const WINDOW = {width: 1024, height: 768};

// The keys the browser would act on itself: each keydown as the page saw
// it, whether its default was prevented once every handler had run.
function watchKeys() {
  window.__keys = [];
  window.addEventListener('keydown', (event) => {
    setTimeout(() => window.__keys.push({key: event.key, prevented: event.defaultPrevented}), 0);
  }, true);
}

async function press(page, key) {
  if (key.length === 1) await page.keyboard.type(key);
  else await page.keyboard.press(key);
}

async function shot(page, walk, i, step) {
  const name = `${walk.label || walk.name}-${String(i).padStart(2, '0')}-${step.name}.png`;
  await page.screenshot({path: path.join(options.shots, name)});
}

// Another program wrote over the screen; Ctrl-L brings it back.
async function scribbleThenRedraw(page, walk, i, step) {
  await page.evaluate(() => new Promise((done) => window.quorvalis.terminal.write(
      '\x1b[1;1H\x1b[0;97;41m Message from root: the board goes down at noon \x1b[12;20Hxxxxxxxx', done)));
  if (await waitForScreen(page, step, palette, true, 200) === '') fail(`${walk.name} ${step.name}: the scribble did not show`);
  await page.keyboard.down('Control');
  await page.keyboard.press('l');
  await page.keyboard.up('Control');
  const after = await waitForScreen(page, step, palette, true);
  if (after) fail(`${walk.name} ${step.name}: Ctrl-L did not draw the screen again:\n${after}`);
}

// A window of another shape: the screen fills the room it has at 4:3 and
// still shows what it showed.
async function resizeTwice(page, walk, i, step) {
  for (const size of [{width: 640, height: 900}, {width: 1500, height: 600}, WINDOW]) {
    await page.setViewport(size);
    // The page fits the screen when the browser tells it of the new size.
    let box, fits = false;
    for (const end = Date.now() + 10000; !fits && Date.now() < end; await pause(50)) {
      box = await page.evaluate(() => {
        const r = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
        const stage = document.getElementById('stage').getBoundingClientRect();
        return {width: r.width, height: r.height, left: r.left, top: r.top, roomW: stage.width, roomH: stage.height};
      });
      const shape = box.width / box.height;
      const fills = Math.abs(box.width - box.roomW) < 2 || Math.abs(box.height - box.roomH) < 2;
      const inside = box.left >= -1 && box.top >= -1 && box.width <= box.roomW + 1 && box.height <= box.roomH + 1;
      fits = Math.abs(shape - 4 / 3) < 0.01 && fills && inside && box.roomW === size.width;
    }
    if (!fits) fail(`${walk.name} ${step.name}: at ${size.width}x${size.height} the screen is ${JSON.stringify(box)}`);
    const after = await waitForScreen(page, step, palette, true);
    if (after) fail(`${walk.name} ${step.name}: after a resize to ${size.width}x${size.height}:\n${after}`);
  }
}

// In the off half of the blink the layer over the screen covers a blinking
// cell in its background, and nothing else; in the on half nothing.
async function checkBlink(page, walk, step) {
  const blinking = [], steady = [];
  for (let i = 0; i < 2000; i++) {
    const glyph = parseInt(step.grid.substr(i * 4, 2), 16), attribute = parseInt(step.grid.substr(i * 4 + 2, 2), 16);
    if (glyph === 0x20 || glyph === 0 || glyph === 0xff) continue;
    (attribute & 0x80 ? blinking : steady).push({i, bg: palette.vga[(attribute >> 4) & 7]});
  }
  if (!blinking.length || !steady.length) return false;
  const probe = (half, cells) => page.evaluate(async (half, cells) => {
    while (window.quorvalis.blinkOff !== half) await new Promise((r) => setTimeout(r, 20));
    const layer = document.getElementById('blink');
    const g = layer.getContext('2d');
    const w = layer.width / 80, h = layer.height / 25;
    return cells.map(({i}) => Array.from(g.getImageData(Math.floor((i % 80 + 0.5) * w), Math.floor((Math.floor(i / 80) + 0.5) * h), 1, 1).data));
  }, half, cells);
  const hex = (p) => '#' + p.slice(0, 3).map((v) => v.toString(16).padStart(2, '0')).join('');
  const cells = [blinking[0], blinking[blinking.length - 1], steady[0]];
  const off = await probe(true, cells);
  if (off[0][3] !== 255 || hex(off[0]) !== cells[0].bg || off[1][3] !== 255 || hex(off[1]) !== cells[1].bg) {
    fail(`${walk.name} ${step.name}: in the off half a blinking cell shows ${JSON.stringify(off.slice(0, 2))}, want ${cells[0].bg}`);
  }
  if (off[2][3] !== 0) fail(`${walk.name} ${step.name}: a steady cell is covered in the off half`);
  const on = await probe(false, cells);
  if (on.some((p) => p[3] !== 0)) fail(`${walk.name} ${step.name}: the on half covers cells: ${JSON.stringify(on)}`);
  return true;
}

async function saveDownload(cdp) {
  const begun = new Promise((resolve) => cdp.on('Browser.downloadWillBegin', resolve));
  const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed' || e.state === 'canceled') resolve(e);
  }));
  return {begun, done};
}

async function runWalk(browser, walk, renderer) {
  const page = await browser.newPage();
  await page.setViewport(WINDOW);
  await page.evaluateOnNewDocument(watchKeys);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => {
    if (!r.url().startsWith(site.url) && !/^(blob|data):/.test(r.url())) errors.push(`asked for ${r.url()}`);
  });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
  let download = null;
  await page.goto(site.url + walk.query);
  await page.waitForFunction(() => window.quorvalis, {timeout: 60000});
  const drawnBy = await page.evaluate(() => window.quorvalis.renderer);
  if (drawnBy !== renderer) fail(`${walk.name}: the emulator draws with its ${drawnBy} renderer, want ${renderer}`);
  let blinkChecked = false;
  for (let i = 0; i < walk.steps.length; i++) {
    const step = walk.steps[i], last = i === walk.steps.length - 1;
    const differ = await waitForScreen(page, step, palette, !last);
    await shot(page, walk, i, step);
    if (differ) {
      fail(`${walk.name}: at step ${i} (${step.name}) the browser shows another screen:\n${differ}`);
      break;
    }
    if (step.name === 'editorial-page-2') await scribbleThenRedraw(page, walk, i, step);
    if (step.name === 'gallery-picture') await resizeTwice(page, walk, i, step);
    if (!blinkChecked) blinkChecked = await checkBlink(page, walk, step);
    if (step.name === 'save-dialog') download = await saveDownload(cdp);
    for (const key of step.keys) await press(page, key);
  }
  if (walk.name === 'reading' && !blinkChecked) fail('reading: no screen of the walk blinks, so blinking went untested');
  const end = await page.evaluate(() => ({ended: window.quorvalis.ended, button: getComputedStyle(document.getElementById('again')).display,
                                          focused: document.activeElement && document.activeElement.id}));
  if (end.ended !== 0 || end.button === 'none' || end.focused !== 'again') {
    fail(`${walk.name}: at the end ${JSON.stringify(end)}; want ended 0 and the button shown with the focus`);
  }
  const keys = await page.evaluate(() => window.__keys);
  for (const k of keys) {
    if (['F1', 'F2', 'PageUp', 'PageDown', 'Escape'].includes(k.key) && !k.prevented) {
      fail(`${walk.name}: the browser was left to act on ${k.key}`);
    }
  }
  if (download) {
    const begun = await Promise.race([download.begun, pause(15000)]);
    const done = await Promise.race([download.done, pause(15000)]);
    const file = path.join(downloads, expected.saved.name);
    if (!begun || begun.suggestedFilename !== expected.saved.name) {
      fail(`reading: the download was named ${begun && begun.suggestedFilename}, want ${expected.saved.name}`);
    } else if (!done || done.state !== 'completed' || !fs.existsSync(file)) {
      fail(`reading: the download did not complete (${done && done.state})`);
    } else if (fs.readFileSync(file).toString('hex') !== expected.saved.bytes) {
      fail(`reading: the download holds ${fs.statSync(file).size} bytes other than the ${expected.saved.bytes.length / 2} the reader saves`);
    }
  } else if (walk.name === 'reading') {
    fail('reading: the walk never reached the save dialog');
  }
  // Read again: the page starts over, as it started.
  if (end.button !== 'none') {
    // The button reloads the page: wait for the new page before reading it.
    await Promise.all([page.waitForNavigation({waitUntil: 'load', timeout: 60000}), page.click('#again')]);
    await page.waitForFunction(() => window.quorvalis, {timeout: 60000});
    const again = await waitForScreen(page, walk.steps[0], palette, true);
    if (again) fail(`${walk.name}: after the button the first screen is not shown:\n${again}`);
  }
  if (errors.length) fail(`${walk.name}: errors in the page: ${errors.join('; ')}`);
  await page.close();
}

// The walks with the emulator's WebGL renderer (its own lines and blocks),
// then express mode once more in a browser without WebGL, where the page
// falls back on the emulator's DOM renderer.
try {
  const webgl = await startBrowser(chromium);
  try {
    for (const walk of expected.walks) await runWalk(webgl.browser, walk, 'webgl');
  } finally {
    await webgl.close();
  }
  const plain = await startBrowser(chromium, ['--disable-3d-apis']);
  try {
    const express = expected.walks.find((w) => w.name === 'express');
    await runWalk(plain.browser, {...express, label: 'express-without-webgl'}, 'dom');
  } finally {
    await plain.close();
  }
  const foreign = site.asked.filter((r) => r.method !== 'GET' ||
      !/^\/(\?express)?$|^\/(index\.html|quorvalis\.js|quorvalis\.wasm|xterm\.js|xterm\.css|addon-webgl\.js)$/.test(r.url));
  if (foreign.length) fail(`the page asked for more than the site: ${JSON.stringify(foreign)}`);
} catch (error) {
  fail(`the walk stopped: ${error.stack || error}`);
} finally {
  await site.close();
  fs.rmSync(downloads, {recursive: true, force: true});
}
console.log(`screenshots in ${options.shots}`);
if (failures.length) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log('the browser showed every screen the scripted console showed');
