// Headless Chromium for the web edition's tests and benchmark: finding it,
// starting it for a machine with no display and no network, and reading
// the emulator's screen back cell by cell.
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const SKIPPED = 77;  // what CTest takes for a skipped test

// puppeteer-core comes from the web edition's own npm install (npm ci in web/).
export function loadPuppeteer() {
  const require = createRequire(path.join(sourceDir, 'web', 'package.json'));
  try {
    return require('puppeteer-core');
  } catch (error) {
    throw new Error(`puppeteer-core is not installed in web/node_modules (make web runs npm ci): ${error.message}`);
  }
}

// QUORVALIS_CHROMIUM names the browser; otherwise the first on PATH.
export function findChromium() {
  const named = process.env.QUORVALIS_CHROMIUM;
  if (named) return fs.existsSync(named) ? named : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// No display, no network: headless, nothing fetched in the background, a
// profile of its own that is removed at the end. The sandbox needs a user
// other than root. The emulator's WebGL renderer runs on the software
// rasterizer, which Chromium asks to be chosen by name.
export async function startBrowser(executablePath, extraArgs = []) {
  const puppeteer = loadPuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--enable-unsafe-swiftshader', ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({executablePath, args, headless: true, timeout: 120000,
                                      protocolTimeout: 180000});
  } catch (error) {
    fs.rmSync(profile, {recursive: true, force: true});
    throw error;
  }
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Every cell of the emulator's screen: its characters (an emoji form's
// text selector, U+FE0E, left out), colours as #rrggbb and blink; and the
// cursor, 1-based.
export function readScreen(page) {
  return page.evaluate(() => {
    const term = window.quorvalis.terminal;
    const buffer = term.buffer.active;
    const theme = term.options.theme;
    const ansi = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
    const paletteColour = (i) => theme[i < 8 ? ansi[i] : 'bright' + ansi[i - 8][0].toUpperCase() + ansi[i - 8].slice(1)];
    const hex = (n) => '#' + n.toString(16).padStart(6, '0');
    const cells = [];
    let cell;
    for (let y = 0; y < 25; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      for (let x = 0; x < 80; x++) {
        cell = line.getCell(x, cell);
        const fg = cell.isFgRGB() ? hex(cell.getFgColor()) : cell.isFgPalette() ? paletteColour(cell.getFgColor()) : theme.foreground;
        const bg = cell.isBgRGB() ? hex(cell.getBgColor()) : cell.isBgPalette() ? paletteColour(cell.getBgColor()) : theme.background;
        cells.push([cell.getChars().replace(/\uFE0E/g, ''), fg.toLowerCase(), bg.toLowerCase(), cell.isBlink() ? 1 : 0]);
      }
    }
    return {cells, row: buffer.cursorY + 1, column: buffer.cursorX + 1};
  });
}

// What differs between the emulator's screen and a console grid (hex of
// glyph and attribute bytes): the glyph, and the colours and blink where
// they show (a blank shows only its background, the full block only its
// foreground and blink), and the cursor when asked. Empty when they agree.
export function differences(screen, step, palette, withCursor) {
  const out = [];
  let count = 0;
  for (let i = 0; i < 2000; i++) {
    const glyph = parseInt(step.grid.substr(i * 4, 2), 16), attribute = parseInt(step.grid.substr(i * 4 + 2, 2), 16);
    const wantChar = glyph === 0 ? ' ' : String.fromCodePoint(palette.unicode[glyph]);
    const [chars, fg, bg, blink] = screen.cells[i];
    const gotChar = chars === '' ? ' ' : chars;
    const blank = wantChar === ' ' || glyph === 0xff, fullBlock = glyph === 0xdb;
    const wantFg = palette.vga[attribute & 15], wantBg = palette.vga[(attribute >> 4) & 7], wantBlink = attribute >> 7;
    const same = gotChar === wantChar && (fullBlock || bg === wantBg) &&
                 (blank || (fg === wantFg && blink === wantBlink));
    if (same) continue;
    if (++count > 8) continue;
    const code = (s) => 'U+' + s.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
    out.push(`row ${Math.floor(i / 80) + 1} column ${i % 80 + 1}: want ${code(wantChar)} fg ${wantFg} bg ${wantBg} ` +
             `blink ${wantBlink}; got ${code(gotChar)} fg ${fg} bg ${bg} blink ${blink}`);
  }
  if (count > 8) out.push(`${count - 8} more cells differ`);
  if (withCursor && (screen.row !== step.row || screen.column !== step.column)) {
    out.push(`cursor: want ${step.row},${step.column} got ${screen.row},${screen.column}`);
  }
  return out.join('\n');
}

// Waits until the reader waits for a key with none left to take, and the
// emulator shows the step's screen; the differences when time runs out.
export async function waitForScreen(page, step, palette, withCursor, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = '';
  for (;;) {
    try {
      const settled = await page.evaluate(() => window.quorvalis && window.quorvalis.settled());
      if (settled) {
        last = differences(await readScreen(page), step, palette, withCursor);
        if (last === '') return '';
      } else {
        last = 'the reader is still at work';
      }
    } catch (error) {
      // A page being replaced (the reload after the last screen) has no
      // context to ask for a moment; ask the new one.
      if (!/context was destroyed|Cannot find context/.test(String(error))) throw error;
      last = 'the page is loading';
    }
    if (Date.now() > end) return last;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
