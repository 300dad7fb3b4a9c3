// The web player in Debian's headless chromium, driven by puppeteer-core, against the page
// served on 127.0.0.1: the bundled game starts without a box, a held key walks the player, a
// script's message box waits for a click while the script waits for it, a replayed route
// ends on the native engine's picture, pixel for pixel, F12 offers a screenshot download,
// sound starts at the first gesture, and a gamepad walks the player.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildDir, chromium, missing, route, runNative, serve, tempDir, webDir } from './support.mjs';

const skip = missing({ browser: true }) || false;

describe('the web player in chromium', { skip }, () => {
  let browser;
  before(async () => {
    const puppeteer = (await import('puppeteer-core')).default;
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             `--user-data-dir=${tempDir('chromium')}`],
    });
  });
  after(async () => { if (browser) await browser.close(); });

  // Opens the page at `url`; the engine's log lines (boxes among them) are collected.
  // `beforeLoad` runs in the page before any of its scripts.
  async function open(url, beforeLoad) {
    const page = await browser.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url);
    return { page, log };
  }

  // Serves `root` (and the extra address -> file pairs) while `use(site)` runs.
  async function withSite(root, use, extra = {}) {
    const site = await serve(root, extra);
    try {
      await use(site);
    } finally {
      await site.close();
    }
  }

  const state = (page) => page.evaluate(() => JSON.parse(window.tolvek.UTF8ToString(window.tolvek._tolvek_state_json())));
  const player = (s) => s.Sprites[0];
  async function playing(page) {
    await page.waitForFunction(() => window.tolvekReady === true &&
                               window.tolvek.UTF8ToString(window.tolvek._tolvek_state_json()).includes('"Hero"'),
                               { timeout: 60000, polling: 100 });
  }

  test('the bundled game starts at once, without a box, and a held key walks the player', async () => {
    await withSite(webDir, async (site) => {
      const { page, log } = await open(site.url);
      await playing(page);
      const start = await state(page);
      assert.equal(start.CurrentMap, 'map.txt');
      // Long enough for several frames and both window timers.
      await new Promise((r) => setTimeout(r, 1500));
      assert.deepEqual(log.filter((l) => /box:|page error/.test(l)), []);
      const size = await page.evaluate(() => [document.getElementById('canvas').width,
                                              document.getElementById('canvas').height]);
      assert.ok(size[0] > 300 && size[1] > 300, `canvas ${size}`);

      const before = player(await state(page));
      await page.focus('#canvas');
      await page.keyboard.down('ArrowRight');
      await new Promise((r) => setTimeout(r, 800));   // many frames: a press lasts at least one
      await page.keyboard.up('ArrowRight');
      const moved = player(await state(page));
      assert.ok(moved.X > before.X, `X stayed at ${before.X} (now ${moved.X})`);
      assert.equal(moved.Y, before.Y);
      await page.close();
    });
  });

  test("a script's message box waits for a click, then the script goes on", async () => {
    const dir = tempDir('box');
    const game = path.join(dir, 'game');
    fs.cpSync(path.join(buildDir, 'main'), game, { recursive: true });
    fs.writeFileSync(path.join(game, 'scripts/main.txt'), [
      'The opening piece shows two boxes, one after the other.', '', 'onEnter()', 'begin_script',
      'call msgbox("first", "Box test")', 'n = 2', 'call msgbox("after " & n, "Box test")', 'end_script', ''].join('\n'));
    execFileSync(path.join(buildDir, 'tolvek-tool'), ['web-export', game, path.join(dir, 'site')]);
    await withSite(path.join(dir, 'site'), async (site) => {
      const { page, log } = await open(site.url);
      await waitFor(() => log.some((l) => l.includes('Box test: first')));
      // The box stays while frames go on; the script has not gone on.
      await new Promise((r) => setTimeout(r, 500));
      assert.ok(!log.some((l) => l.includes('after 2')), log.join('\n'));
      await page.click('#canvas');
      await waitFor(() => log.some((l) => l.includes('Box test: after 2')));
      await page.close();
    });
  });

  test('a replayed route ends on the native picture, pixel for pixel', async () => {
    const dir = tempDir('replay');
    const frames = 300, seed = 1000;
    const native = path.join(dir, 'native.png');
    const n = runNative(['--headless', '--mute', '--seed', String(seed), '--frames', String(frames),
                         '--input', route, '--screenshot', native, path.join(buildDir, 'main')], dir);
    assert.equal(n.status, 0, n.stderr);
    await withSite(webDir, async (site) => {
      const { page } = await open(`${site.url}?replay=route.txt&frames=${frames}&seed=${seed}`);
      await page.waitForFunction(() => window.tolvekReplayDone === true, { timeout: 120000 });
      // Both pictures as RGBA in the page: the canvas and the native PNG decoded by the browser.
      const result = await page.evaluate(async () => {
        const canvas = document.getElementById('canvas');
        const mine = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const picture = await createImageBitmap(await (await fetch('native.png')).blob());
        const other = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
        other.drawImage(picture, 0, 0);
        const theirs = other.getImageData(0, 0, picture.width, picture.height).data;
        let differing = 0;
        if (mine.length === theirs.length)
          for (let i = 0; i < mine.length; i += 4)
            if (mine[i] !== theirs[i] || mine[i + 1] !== theirs[i + 1] || mine[i + 2] !== theirs[i + 2]) ++differing;
        return { size: [canvas.width, canvas.height], native: [picture.width, picture.height], differing };
      });
      assert.deepEqual(result.size, result.native);
      assert.equal(result.differing, 0, `${result.differing} pixels differ`);
      await page.close();
    }, { '/route.txt': route, '/native.png': native });
  });

  test('F12 offers the play field as a PNG download', async () => {
    await withSite(webDir, async (site) => {
      // Each download the page starts is read back instead of saved.
      const { page } = await open(`${site.url}?mute`, () => {
        window.downloads = [];
        HTMLAnchorElement.prototype.click = function () {
          const name = this.download;
          window.downloads.push(fetch(this.href).then((r) => r.arrayBuffer())
            .then((b) => ({ name, head: Array.from(new Uint8Array(b, 0, 24)) })));
        };
      });
      await playing(page);
      await page.focus('#canvas');
      await page.keyboard.press('F12');
      await page.waitForFunction(() => window.downloads.length > 0, { timeout: 10000 });
      const file = await page.evaluate(() => window.downloads[0]);
      assert.equal(file.name, 'tolvek-0001.png');
      assert.equal(String.fromCharCode(...file.head.slice(1, 4)), 'PNG');
      const be32 = (at) => ((file.head[at] << 24) | (file.head[at + 1] << 16) | (file.head[at + 2] << 8) |
                            file.head[at + 3]) >>> 0;
      assert.deepEqual([be32(16), be32(20)], [320, 320], 'the play field, 20 tiles of 16 pixels');
      await page.close();
    });
  });

  test('sound waits for the first gesture, then the music plays', async () => {
    await withSite(webDir, async (site) => {
      // Headless chromium lets any page play sound. The rule of the browsers players use is
      // imitated: an audio context starts suspended and resumes only after a real click or
      // key press on the page.
      const { page, log } = await open(site.url, () => {
        let gesture = false;
        for (const type of ['pointerdown', 'mousedown', 'keydown', 'touchstart'])
          window.addEventListener(type, (e) => { if (e.isTrusted) gesture = true; }, true);
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(...args) {
            super(...args);
            if (!gesture) super.suspend();
          }
          resume() { return gesture ? super.resume() : Promise.resolve(); }
        };
      });
      await playing(page);
      const sound = () => page.evaluate(() => ({
        note: getComputedStyle(document.getElementById('sound')).display !== 'none',
        context: window.tolvek.SDL2 && window.tolvek.SDL2.audioContext ? window.tolvek.SDL2.audioContext.state : '',
      }));
      await new Promise((r) => setTimeout(r, 600));
      assert.deepEqual(await sound(), { note: true, context: 'suspended' });
      assert.notEqual((await state(page)).StreamHandle, 0, "the map's music is open");
      await page.click('#canvas');
      await page.waitForFunction(() => window.tolvek.SDL2.audioContext.state === 'running', { timeout: 10000 });
      assert.deepEqual(await sound(), { note: false, context: 'running' });
      assert.deepEqual(log.filter((l) => /box:|page error/.test(l)), []);
      await page.close();
    });
  });

  test('a gamepad plugged in while the game runs walks the player', async () => {
    await withSite(webDir, async (site) => {
      // A made-up pad: browsers show a gamepad only once it is used, here when plugPad runs.
      const { page } = await open(`${site.url}?mute`, () => {
        const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                      axes: [0, 0, 0, 0], buttons: [0, 1, 2, 3].map(() => ({ pressed: false, touched: false, value: 0 })) };
        let pads = [];
        Object.defineProperty(navigator, 'getGamepads', { value: () => pads, configurable: true });
        window.testPad = pad;
        window.plugPad = () => {
          pads = [pad];
          const e = new Event('gamepadconnected');
          Object.defineProperty(e, 'gamepad', { value: pad });
          window.dispatchEvent(e);
        };
      });
      await playing(page);
      await page.focus('#canvas');
      await page.evaluate(() => window.plugPad());
      await new Promise((r) => setTimeout(r, 300));
      const before = player(await state(page));
      await page.evaluate(() => { window.testPad.axes[0] = 1; window.testPad.timestamp = 2; });
      await new Promise((r) => setTimeout(r, 800));
      await page.evaluate(() => { window.testPad.axes[0] = 0; window.testPad.timestamp = 3; });
      const moved = player(await state(page));
      assert.ok(moved.X > before.X, `X stayed at ${before.X} (now ${moved.X})`);
      assert.equal(moved.Y, before.Y);
      await page.close();
    });
  });
});

async function waitFor(condition, ms = 60000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 50));
  }
}
