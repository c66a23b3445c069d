// The busiest level's tick alone, measured as make bench-web does it (median
// of 5 rounds of 2,000 ticks after a warm-up), without the bench's other
// figures: for trying build flags quickly. node bench/web-tick.mjs SITE_DIR...;
// LOADS=n (default 3) page loads of each site, taken in turn so that a change
// of the machine's load falls on every site alike, then each site's median.
// PROFILE=FILE also writes a Chromium CPU profile of one round of ticks
// (open it in DevTools; the wasm's functions are named when it was built
// with a name section, e.g. em++ --profiling-funcs).
import { writeFileSync } from 'node:fs';
import { chromium } from '@playwright/test';
import { launchOptions, phone } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/serve.mjs';
import { painted, pageControls, recordTexts, storeAtLevel } from '../tests/web/drive.mjs';

const sites = process.argv.slice(2);
if (sites.length === 0) {
  console.error('usage: node bench/web-tick.mjs SITE_DIR...');
  process.exit(2);
}
const loads = Number(process.env.LOADS ?? 3);
const BUSIEST = 30;
const LEVEL_FIRST = 6;
const N = 2000;

const servers = await Promise.all(sites.map((s) => serve(s)));
// JS_FLAGS=... passes V8 flags (say --no-liftoff, to see the optimised code alone).
const options = launchOptions();
if (process.env.JS_FLAGS) options.args.push(`--js-flags=${process.env.JS_FLAGS}`);
const browser = await chromium.launch(options);
const figures = sites.map(() => []);
const bests = sites.map(() => []);
try {
  for (let l = 0; l < loads * sites.length; ++l) {
    const si = l % sites.length;
    const { url } = servers[si];
    const ctx = await browser.newContext({ ...phone, baseURL: url, serviceWorkers: 'block' });
    await ctx.addInitScript(pageControls);
    await ctx.addInitScript(recordTexts);
    await ctx.addInitScript((store) => localStorage.setItem('tivorra', JSON.stringify(store)),
      storeAtLevel(LEVEL_FIRST, BUSIEST));
    const page = await ctx.newPage();
    await page.goto('./');
    await page.evaluate(() => window.tivorra.ready);
    await page.waitForTimeout(2500);
    const play = await painted(page, 'Play');
    await page.touchscreen.tap(play.x, play.y);
    await page.waitForFunction(() => window.tivorra.scene().name !== 'Menu', null, { timeout: 10_000 });
    await page.waitForTimeout(2000);
    const rounds = [];
    for (let r = 0; r < 6; ++r) rounds.push((await page.evaluate((k) => window.tivorra.timeTicks(k), N)) * 1000 / N);
    const warm = rounds.slice(1).sort((a, b) => a - b);
    figures[si].push(warm[2]);
    bests[si].push(warm[0]);
    console.log(`${sites[si]} load ${Math.floor(l / sites.length) + 1}: ${warm[2].toFixed(2)} µs (best ${warm[0].toFixed(2)}; rounds ${rounds.map((v) => v.toFixed(1)).join(' ')})`);
    if (process.env.PROFILE && l < sites.length) {
      const cdp = await ctx.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
      await cdp.send('Profiler.start');
      await page.evaluate((k) => window.tivorra.timeTicks(k), 20000);
      const { profile } = await cdp.send('Profiler.stop');
      writeFileSync(sites.length > 1 ? `${process.env.PROFILE}.${si}` : process.env.PROFILE, JSON.stringify(profile));
    }
    await ctx.close();
  }
} finally {
  await browser.close();
  for (const { server } of servers) server.close();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
sites.forEach((site, i) =>
  console.log(`${site}: tick alone, level 30: median of ${loads} loads ${median(figures[i]).toFixed(2)} µs, ` +
    `best ${Math.min(...bests[i]).toFixed(2)} µs`));
