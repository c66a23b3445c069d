// The game in a phone's browser, driven by touch and the page's life cycle,
// each test from a fresh browser profile.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchOptions, phone, siteDir } from './browser.mjs';
import { siteFiles } from '../../platform/web/pwa/finish-site.mjs';
import {
  test, expect, frames, MENU_READY_TICK, recordTexts, open, paints, saved, scene, shows, store, tapText, ticks,
  toLevel1, toMenu, toTick, until, where, winLevel1,
} from './fixtures.mjs';

const NOTICE = 'progress will not be kept in this browser mode';
const repo = fileURLToPath(new URL('../..', import.meta.url));

test('touch: a tap on Play enters level 1, drags win it, and the win is kept over a reload', async ({ page, problems }) => {
  test.setTimeout(180_000);
  await toLevel1(page);
  const won = await winLevel1(page);
  expect(won.orvo_level).toBe(7);
  // The win is in the browser's storage, not only in the game's memory.
  await until(page, saved, (v) => v?.orvo_level_open === 2, 120);
  await open(page);
  expect(await store(page)).toMatchObject({ orvo_level_open: 2, orvo_level: 7 });
  await toTick(page, MENU_READY_TICK);
  await tapText(page, 'Play');
  await until(page, scene, (s) => s === 'Level_2');
  expect(problems).toEqual([]);
});

test('Back (history or Escape) pauses a level, and at the main menu it leaves the page', async ({ page }) => {
  await page.goto('about:blank');
  await toLevel1(page);
  await frames(page, 90);
  expect(await shows(page, 'CONTINUE')).toBe(false);
  await page.goBack();
  await frames(page, 60);
  expect(await scene(page)).toBe('Level_1');
  expect(await shows(page, 'CONTINUE')).toBe(true);
  // Resumed (after its countdown), the level pauses again on a keyboard's Escape.
  await tapText(page, 'CONTINUE');
  await frames(page, 240);
  expect(await shows(page, 'CONTINUE')).toBe(false);
  await page.keyboard.press('Escape');
  await frames(page, 60);
  expect(await shows(page, 'CONTINUE')).toBe(true);
  // MENU on the pause overlay, then Back at the main menu leaves.
  await tapText(page, 'MENU');
  await until(page, scene, (s) => s === 'Menu');
  await frames(page, 30);
  await page.goBack();
  await expect.poll(() => page.url()).toBe('about:blank');
});

test('a hidden page pauses the level, flushes the store and paints nothing', async ({ page }) => {
  await toLevel1(page);
  await frames(page, 90);
  const writes = await page.evaluate(() => window.__writes.tivorra ?? 0);
  await page.evaluate(() => window.__setHidden(true));
  expect(await page.evaluate(() => window.__writes.tivorra ?? 0)).toBe(writes + 1);
  const before = { ticks: await ticks(page), paints: await paints(page) };
  await frames(page, 120);
  expect({ ticks: await ticks(page), paints: await paints(page) }).toEqual(before);
  await page.evaluate(() => window.__setHidden(false));
  await frames(page, 60);
  expect(await ticks(page)).toBeGreaterThan(before.ticks);
  expect(await shows(page, 'CONTINUE')).toBe(true);
});

test.describe('storage', () => {
  const refusals = {
    'no localStorage at all': () => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    },
    'every write over quota': () => {
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    },
  };
  for (const [name, refuse] of Object.entries(refusals)) {
    test(`refused storage (${name}) plays on in memory and says so`, async ({ page, problems }) => {
      await page.addInitScript(refuse);
      await open(page);
      await page.evaluate(() => window.__setHidden(true)); // a flush, at the latest
      await page.evaluate(() => window.__setHidden(false));
      await frames(page, 2);
      expect(await page.evaluate(() => window.tivorra.notice())).toBe(NOTICE);
      // The notice goes after a few seconds; the game goes on, its store in memory.
      await toTick(page, MENU_READY_TICK);
      await tapText(page, 'Play');
      await until(page, scene, (s) => s === 'Level_1');
      await frames(page, 6 * 60);
      expect(await page.evaluate(() => window.tivorra.notice())).toBe('');
      expect((await store(page)).orvo_level_open).toBe(1);
      expect(problems.filter((p) => p.startsWith('exception'))).toEqual([]);
    });
  }

  // What the key holds when the page opens, and what the game must make of it.
  const stored = [
    {
      name: 'a value that does not parse is set aside and the game starts on defaults',
      value: '{"orvo_level_open": 4,',
      corrupt: '{"orvo_level_open": 4,',
      expect: { orvo_level_open: 1, orvo_sound: 1 },
    },
    {
      name: 'entries that are not integers are dropped, the others kept',
      // A returning player's store, so that no first-start default hides a drop.
      value: JSON.stringify({
        tivorra_started: 1, orvo_version: 25, orvo_level_first: 6, orvo_level: 8, orvo_level_open: 3,
        orvo_sound: 'loud', orvo_screen: 0.5, orvo_UpsideDown: null, other: [1],
      }),
      corrupt: null,
      expect: { orvo_level: 8, orvo_level_open: 3 },
      dropped: ['orvo_sound', 'orvo_screen', 'orvo_UpsideDown', 'other'],
    },
  ];
  for (const c of stored) {
    test(`stored: ${c.name}`, async ({ page, problems }) => {
      // Written before the page's script runs, once: a reload's flush may replace it.
      await page.addInitScript((v) => {
        if (!sessionStorage.getItem('seeded')) {
          sessionStorage.setItem('seeded', '1');
          localStorage.setItem('tivorra', v);
        }
      }, c.value);
      await open(page);
      expect(await page.evaluate(() => localStorage.getItem('tivorra.corrupt'))).toBe(c.corrupt);
      const s = await store(page);
      expect(s).toMatchObject(c.expect);
      for (const key of c.dropped ?? []) expect(s).not.toHaveProperty(key);
      expect(problems).toEqual([]);
    });
  }
});

// A persistent profile, as an installed app has: Chromium counts an
// incognito profile, which every other test uses, as not installable.
test('the site is installable, and its service worker serves all of it offline', async ({ playwright }, info) => {
  const context = await playwright.chromium.launchPersistentContext(info.outputPath('profile'), {
    ...launchOptions(), ...phone, baseURL: process.env.TIVORRA_URL,
  });
  try {
    await context.addInitScript(recordTexts);
    const page = context.pages()[0] ?? (await context.newPage());
    await open(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Every file is cached once the worker controls the page.
    await expect.poll(() => page.evaluate(() => !!navigator.serviceWorker.controller)).toBe(true);
    const cdp = await context.newCDPSession(page);
    expect((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors).toEqual([]);
    expect((await cdp.send('Page.getAppManifest')).errors).toEqual([]);

    await context.setOffline(true);
    await open(page);
    const files = siteFiles(siteDir).filter((f) => f !== 'sw.js');
    const status = await page.evaluate(
      (list) => Promise.all(list.map((f) => fetch(f).then((r) => r.status, () => 'failed'))),
      files);
    expect(Object.fromEntries(files.map((f, i) => [f, status[i]]))).toEqual(
      Object.fromEntries(files.map((f) => [f, 200])));
    await toTick(page, MENU_READY_TICK);
    await tapText(page, 'Play');
    await until(page, scene, (s) => s === 'Level_1');
  } finally {
    await context.close();
  }
});

test('the upside-down setting turns the picture and the touches', async ({ page }) => {
  await toMenu(page);
  await tapText(page, 'Settings');
  await until(page, scene, (s) => s === 'Menu_Settings');
  await frames(page, 30);
  const { width, height } = page.viewportSize();
  const upright = await where(page, 'Upside Down');
  await tapText(page, 'Upside Down');
  await frames(page, 30);
  expect((await store(page)).orvo_UpsideDown).toBe(1);
  const turned = await where(page, 'Upside Down');
  expect(Math.abs(turned.x - (width - upright.x))).toBeLessThan(4);
  expect(Math.abs(turned.y - (height - upright.y))).toBeLessThan(4);
  // A touch where the caption now shows reaches it: the input is turned too.
  await tapText(page, 'Upside Down');
  await frames(page, 30);
  expect((await store(page)).orvo_UpsideDown).toBe(0);
});

test.describe('in German', () => {
  test.use({ locale: 'de-DE' });
  test('the captions follow the browser\'s language', async ({ page }) => {
    await toMenu(page);
    for (const caption of ['Abspielen', 'Ebenen', 'Einstellungen']) expect(await shows(page, caption)).toBe(true);
  });
});

test.describe('a broken scene', () => {
  let pack;
  test.beforeAll(() => {
    // The game's scenes with one field spoilt, packed as the build packs them.
    const dir = mkdtempSync(join(tmpdir(), 'tivorra-broken-'));
    cpSync(join(repo, 'scenes'), join(dir, 'scenes'), { recursive: true });
    const file = join(dir, 'scenes', 'menu_settings.json');
    writeFileSync(file, readFileSync(file, 'utf8').replace('"color": "#111a2b"', '"color": "#11zz2b"'));
    // The packer the site was built with sits beside the site.
    const packer = process.env.TIVORRA_PACK ?? join(siteDir, '..', 'tivorra-pack');
    execFileSync(packer, [join(dir, 'scenes'), join(dir, 'tivorra.data')]);
    pack = readFileSync(join(dir, 'tivorra.data'));
    rmSync(dir, { recursive: true, force: true });
  });
  test.use({ serviceWorkers: 'block' });
  test('is refused with the file, object and field named, and the menu loads instead', async ({ page }) => {
    await page.route('**/tivorra.data', (route) => route.fulfill({ body: pack, contentType: 'application/octet-stream' }));
    await toMenu(page);
    await tapText(page, 'Settings');
    await frames(page, 90);
    expect(await scene(page)).toBe('Menu');
    const log = await page.evaluate(() => window.tivorra.log);
    expect(log.join('\n')).toMatch(/menu_settings\.json: object 'BackShadow': field 'color'/);
    expect(await shows(page, 'Play')).toBe(true);
  });
});
