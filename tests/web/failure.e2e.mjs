// A file of the site that is missing, cut short, foreign or a sign-in page
// sent in its place: the page shows one line saying so and a Retry button,
// and the stored progress is left as it was. The service worker caches no
// such file, and a site it cached keeps working when the network sends junk.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir } from './browser.mjs';
import { test, expect, frames, MENU_READY_TICK, open, saved, scene, storeAtLevel, tapText, ticks, toTick, until } from './fixtures.mjs';
import { dump, seed } from './storage.mjs';

const PORTAL = '<!doctype html><html><body><form>Sign in to the Wi-Fi</form></body></html>';
const TYPES = { 'tivorra.wasm': 'application/wasm', 'tivorra.data': 'application/octet-stream', 'tivorra.js': 'text/javascript' };
const faults = {
  missing: () => ({ status: 404, body: 'not found', contentType: 'text/plain' }),
  'cut short': (file, body) => ({ body: body.subarray(0, body.length >> 1), contentType: TYPES[file] }),
  empty: (file) => ({ body: '', contentType: TYPES[file] }),
  'a sign-in page with status 200': () => ({ body: PORTAL, contentType: 'text/html' }),
  "a sign-in page sent as the file's type": (file) => ({ body: PORTAL, contentType: TYPES[file] }),
};
const RETURNING = JSON.stringify(storeAtLevel(6, 3));

test.describe('a broken file', () => {
  test.use({ serviceWorkers: 'block' });
  for (const file of Object.keys(TYPES)) {
    for (const [fault, answer] of Object.entries(faults)) {
      test(`${file}, ${fault}: one line and Retry, and the progress kept`, async ({ page }) => {
        const body = readFileSync(join(siteDir, file));
        await seed(page, new Function(`return () => ({ idb: { tivorra: ${JSON.stringify(RETURNING)} } });`)());
        await page.route(`**/${file}`, (route) => route.fulfill(answer(file, body)));
        await page.goto('./');
        const failure = page.locator('#failure');
        await expect(failure).toBeVisible();
        await expect(failure).toHaveAttribute('role', 'alert');
        await expect(page.locator('#loading')).toBeHidden();
        const line = await failure.locator('p').textContent();
        expect(line).toContain(file);
        expect(line).not.toContain('\n');
        await expect(failure.locator('button#retry')).toBeVisible();
        // Leaving the page (a flush, were anything to flush) writes nothing.
        await page.evaluate(() => window.__setHidden(true));
        expect((await dump(page)).idb).toEqual({ tivorra: RETURNING });
      });
    }
  }

  test('Retry loads the game once the file is good again', async ({ page }) => {
    let broken = true;
    await page.route('**/tivorra.wasm', (route) =>
      broken ? route.fulfill({ body: PORTAL, contentType: 'text/html' }) : route.continue());
    await page.goto('./');
    await expect(page.locator('#failure')).toBeVisible();
    broken = false;
    await page.locator('#retry').click();
    await open(page, page.url());
    await toTick(page, MENU_READY_TICK);
    expect(await scene(page)).toBe('Menu');
    await expect(page.locator('#failure')).toBeHidden();
  });
});

test('the page shows the game\'s name and a progress sign before any script runs', async ({ page }) => {
  await page.route('**/tivorra.js', () => {}); // never answered
  await page.goto('./', { waitUntil: 'commit' });
  await expect(page.locator('#loading')).toBeVisible();
  await expect(page.locator('#loading')).toContainText('Tivorra');
  await expect(page.locator('#failure')).toBeHidden();
});

test.describe('the service worker', () => {
  test('caches no file that is not the one it was built with', async ({ context, page }) => {
    await context.route('**/tivorra.data', (route) => route.fulfill({ body: PORTAL, contentType: 'text/html' }));
    await page.goto('./');
    await expect(page.locator('#failure')).toBeVisible();
    const state = await page.evaluate(() =>
      navigator.serviceWorker.register('sw.js').then((r) => new Promise((done) => {
        const w = r.installing || r.waiting || r.active;
        const settle = () => ['redundant', 'installed', 'activated'].includes(w.state) && done(w.state);
        w.addEventListener('statechange', settle);
        settle();
      })));
    expect(state).toBe('redundant');
    expect(await page.evaluate(() => caches.keys())).toEqual([]);
  });

  test('a site cached before keeps working when the network sends sign-in pages', async ({ context, page }) => {
    await open(page);
    await page.evaluate(() => navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready));
    await expect.poll(() => page.evaluate(() => !!navigator.serviceWorker.controller)).toBe(true);
    await context.route('**/*', (route) => route.fulfill({ body: PORTAL, contentType: 'text/html' }));
    await open(page);
    await toTick(page, MENU_READY_TICK);
    expect(await scene(page)).toBe('Menu');
  });
});

// A trap in the wasm (an out-of-bounds access, say) in the middle of play
// leaves its memory in doubt: nothing it holds is written over the stored
// progress afterwards. The first trap starts the game again by itself, from
// the stored progress, in a new instance; a second stops it with its line
// and Retry.
// tv_frame throws window.__traps times, as a trapping wasm does; every
// instance made is counted in window.__instances.
async function trapOnDemand(page) {
  await page.addInitScript(() => {
    const trapping = (instance) => {
      const exports = { ...instance.exports };
      const frame = exports.tv_frame;
      exports.tv_frame = (...args) => {
        if (window.__traps > 0) {
          window.__traps--;
          throw new WebAssembly.RuntimeError('Out of bounds memory access');
        }
        return frame(...args);
      };
      window.__instances = (window.__instances ?? 0) + 1;
      return { exports };
    };
    // instantiate(bytes) and instantiateStreaming answer {module, instance};
    // instantiate(module), as the restart calls it, the instance alone.
    const wrap = (r) => (r instanceof WebAssembly.Instance ? trapping(r) : { ...r, instance: trapping(r.instance) });
    const streaming = WebAssembly.instantiateStreaming;
    WebAssembly.instantiateStreaming = (...args) => streaming(...args).then(wrap);
    const whole = WebAssembly.instantiate;
    WebAssembly.instantiate = (...args) => whole(...args).then(wrap);
  });
}

test('a trap starts the game again from the stored progress; a second stops it with one line and Retry', async ({ page }) => {
  await trapOnDemand(page);
  await seed(page, new Function(`return () => ({ idb: { tivorra: ${JSON.stringify(RETURNING)} } });`)());
  await open(page);
  await toTick(page, MENU_READY_TICK);
  const before = await saved(page);
  const failure = page.locator('#failure');

  // One trap: a new instance, back on the main menu, taking touches.
  await page.evaluate(() => (window.__traps = 1));
  await until(page, () => page.evaluate(() => window.__instances), (n) => n === 2);
  const restartedAt = await ticks(page);
  await toTick(page, restartedAt + MENU_READY_TICK);
  expect(await scene(page)).toBe('Menu');
  await expect(failure).toBeHidden();
  expect(await saved(page)).toEqual(before);
  expect((await page.evaluate(() => window.tivorra.log)).join('\n')).toContain('the game starts again from the stored progress');
  await tapText(page, 'Levels');
  await until(page, scene, (name) => name === 'Menu_levels');

  // A second trap: the failure line, no more ticks, no more writes.
  await page.evaluate(() => (window.__traps = 1));
  await frames(page, 5);
  await expect(failure).toBeVisible();
  const line = await failure.locator('p').textContent();
  expect(line).toContain('Out of bounds memory access');
  expect(line).not.toContain('\n');
  await expect(failure.locator('button#retry')).toBeVisible();
  const stoppedAt = await ticks(page);
  await frames(page, 30);
  expect(await ticks(page)).toBe(stoppedAt);
  expect(await page.evaluate(() => window.__instances)).toBe(2);
  // Hiding the page flushes the store, were the game still running.
  await page.evaluate(() => window.__setHidden(true));
  expect(await saved(page)).toEqual(before);
});

test('a trap in the tick run as the page hides starts the game again, with nothing written', async ({ page }) => {
  await trapOnDemand(page);
  await seed(page, new Function(`return () => ({ idb: { tivorra: ${JSON.stringify(RETURNING)} } });`)());
  await open(page);
  await toTick(page, MENU_READY_TICK);
  const before = await saved(page);
  await page.evaluate(() => (window.__traps = 1));
  await page.evaluate(() => window.__setHidden(true));
  await until(page, () => page.evaluate(() => window.__instances), (n) => n === 2);
  expect(await saved(page)).toEqual(before);
  await page.evaluate(() => window.__setHidden(false));
  const shownAt = await ticks(page);
  await toTick(page, shownAt + MENU_READY_TICK);
  expect(await scene(page)).toBe('Menu');
  await expect(page.locator('#failure')).toBeHidden();
});
