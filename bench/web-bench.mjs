// Measures the web site in headless Chromium as a phone and prints figures
// against their targets; asserts nothing. node bench/web-bench.mjs SITE_DIR
// (make bench-web). Frames are real animation frames here, not a fake clock.
//
// Chromium runs with its GPU process on SwiftShader (software GL, composited
// there as a phone's GPU would), and the page is made to use WebGL on it
// (?webgl; on a software GL it would pick Canvas 2D). Figures: the busiest
// level's tick alone, main-thread time per frame (tick and paint) in that
// level with a still view and with a finger dragging it, the same at 4x CPU
// throttling and at one device pixel per CSS pixel; the Canvas 2D fallback's
// (?canvas2d) with the canvas rastered on the GPU and with Chromium's software
// raster (--disable-gpu), and WebGL's with that software compositing; the
// first frame from navigation with a warm cache, wasm memory, frames while
// hidden, and the site's weight raw and brotli-compressed. DPR=1 measures at
// one device pixel per CSS pixel instead of the phone's 2.625.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from '@playwright/test';
import { launchOptions, phone } from '../tests/web/browser.mjs';

import { firstFrame, gpuLaunchOptions, noteFirstFrame } from './web-first-frame.mjs';
import { serve } from '../tests/web/serve.mjs';
import { painted, pageControls, recordTexts, storeAtLevel } from '../tests/web/drive.mjs';
import { sizes, TARGET_KB, AIM_KB } from '../platform/web/pwa/finish-site.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node bench/web-bench.mjs SITE_DIR');
  process.exit(2);
}
const BUSIEST = 30; // the level with the most blocks and stars in play
const LEVEL_FIRST = 6; // scene index of level 1
const SAMPLE_FRAMES = Number(process.env.FRAMES ?? 300);
const device = { ...phone, deviceScaleFactor: Number(process.env.DPR ?? phone.deviceScaleFactor) };

// Times every animation frame callback on the main thread: the page's frame
// function ticks the game and paints in it.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frameMs = [];
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      const t0 = performance.now();
      cb(ts);
      window.__frameMs.push(performance.now() - t0);
    });
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: q(0.5), p95: q(0.95), mean: s.reduce((t, v) => t + v, 0) / s.length, n: s.length };
};
const ms = (v) => `${v.toFixed(3)} ms`;

// Initial and maximum pages of the module's own (or imported) memory.
function wasmMemory(bytes) {
  let p = 8;
  const leb = () => {
    let v = 0;
    let shift = 0;
    let b;
    do {
      b = bytes[p++];
      v += (b & 0x7f) * 2 ** shift;
      shift += 7;
    } while (b & 0x80);
    return v;
  };
  const limits = () => {
    const flags = leb();
    const initial = leb();
    return { initial, max: flags & 1 ? leb() : null };
  };
  while (p < bytes.length) {
    const id = bytes[p++];
    const size = leb();
    const end = p + size;
    if (id === 5) {
      leb();
      return limits();
    }
    if (id === 2) {
      for (let n = leb(); n > 0; --n) {
        p += leb(); // module name
        p += leb(); // field name
        const kind = bytes[p++];
        if (kind === 2) return limits();
        if (kind === 0) leb();
        else if (kind === 1) { p++; limits(); }
        else if (kind === 3) p += 2;
        else if (kind === 4) { p++; leb(); }
      }
    }
    p = end;
  }
  return null;
}

const { server, url } = await serve(site);
const browser = await chromium.launch(gpuLaunchOptions());
const rows = [];
const row = (what, figure, target, ok) => rows.push({ what, figure, target, ok });
try {
  const context = await browser.newContext({ ...device, baseURL: url });
  await context.addInitScript(noteFirstFrame);
  const warm = await context.newPage();

  // Warm the cache: one visit installs the service worker and fills its cache.
  await warm.goto('./?webgl');
  await warm.evaluate(() => window.tivorra.ready);
  await warm.evaluate(() => navigator.serviceWorker?.ready);
  await warm.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 10_000 }).catch(() => {});
  // WebGL's, then the default page's (here it finds SwiftShader and paints
  // with Canvas 2D); opened in a new tab, then reloaded. The time is taken in
  // the page as its first frame is painted.
  let tab = warm;
  for (const [kind, fresh] of [['in a new tab', true], ['reloaded', false]])
    for (const [name, path] of [['WebGL', './?webgl'], ['default page', './']]) {
      const r = await firstFrame(tab, path, 7, false, fresh);
      tab = r.page;
      const first = stats(r.firsts);
      row(`first frame from navigation, warm cache, ${kind}: ${name} (median of 7; best ${ms(Math.min(...r.firsts))})`,
        ms(first.median), '< 300 ms', first.median < 300);
    }

  // The busiest level, reached as a player would, through Play, from a store
  // that has it as the current level (written before the page's script runs).
  await context.close();
  const openLevel = async (b, dev, path = './?webgl') => {
    const busy = await b.newContext({ ...dev, baseURL: url, serviceWorkers: 'block' });
    await busy.addInitScript(pageControls);
    await busy.addInitScript(recordTexts);
    await busy.addInitScript(timeFrames);
    await busy.addInitScript((store) => localStorage.setItem('tivorra', JSON.stringify(store)),
      storeAtLevel(LEVEL_FIRST, BUSIEST));
    const page = await busy.newPage();
    const cdp = await busy.newCDPSession(page);
    await page.goto(path);
    await page.evaluate(() => window.tivorra.ready);
    await page.waitForTimeout(2500); // the menu's opening zoom
    const play = await painted(page, 'Play');
    await page.touchscreen.tap(play.x, play.y);
    await page.waitForFunction(() => window.tivorra.scene().name !== 'Menu', null, { timeout: 10_000 });
    const levelName = await page.evaluate(() => window.tivorra.scene().name);
    await page.waitForTimeout(2000); // the level's title, then play
    // The frame callbacks' own time, all the main thread's work (Chromium's
    // TaskDuration: script, canvas, style, the frame's commit) per frame, and
    // the share of the canvas repainted.
    await cdp.send('Performance.enable');
    const taskSeconds = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const sampleFrames = async () => {
      await page.evaluate(() => (window.__frameMs = []));
      const d0 = await page.evaluate(() => ({ px: window.tivorra.dirtyPixels ?? 0, frames: window.tivorra.frames }));
      const t0 = await taskSeconds();
      await page.waitForFunction((n) => window.__frameMs.length >= n, SAMPLE_FRAMES, { timeout: 120_000 });
      const t1 = await taskSeconds();
      const times = await page.evaluate(() => window.__frameMs);
      const d1 = await page.evaluate(() => ({ px: window.tivorra.dirtyPixels ?? 0, frames: window.tivorra.frames,
        canvas: document.getElementById('c').width * document.getElementById('c').height }));
      const dirty = (d1.px - d0.px) / Math.max(1, times.length) / d1.canvas;
      return { ...stats(times), task: ((t1 - t0) * 1000) / times.length, dirty };
    };
    // A finger dragging the view up and down over the field, one move a
    // frame, until stop() is called.
    const drag = (sh) => {
      let going = true;
      const done = (async () => {
        const at = (k) => ({ x: dev.viewport.width / 2, y: sh * (0.3 + 0.15 * Math.sin(k / 20)), id: 1 });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(0)] });
        for (let k = 1; going; ++k) {
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at(k)] });
          await new Promise((r) => setTimeout(r, 16));
        }
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      })();
      return async () => {
        going = false;
        await done;
      };
    };
    const renderer = await page.evaluate(() => (window.tivorra.labels() ? 'WebGL' : 'Canvas 2D'));
    return { busy, page, cdp, levelName: `${levelName}, ${renderer}`, sampleFrames, drag };
  };
  const shareOf = (f) => `${(100 * f.dirty).toFixed(0)}% of the canvas repainted`;

  const level = await openLevel(browser, device);
  const { page, cdp, levelName, sampleFrames } = level;
  const frame = await sampleFrames();
  row(`frame callback, tick + paint, ${levelName}, still view (mean; median ${ms(frame.median)}, p95 ${ms(frame.p95)})`,
    ms(frame.mean), '< 2 ms', frame.mean < 2);
  row(`main thread's whole work per frame, ${levelName}, still view (TaskDuration / frames; ${shareOf(frame)})`,
    ms(frame.task), '< 2 ms', frame.task < 2);
  let stop = level.drag(device.viewport.height);
  const dragged = await sampleFrames();
  await stop();
  row(`frame callback, ${levelName}, a finger dragging the view (mean; p95 ${ms(dragged.p95)})`,
    ms(dragged.mean), '< 2 ms', dragged.mean < 2);
  row(`main thread's whole work per frame, dragging (${shareOf(dragged)})`, ms(dragged.task), '< 2 ms',
    dragged.task < 2);
  const timeTicks = await page.evaluate(() => typeof window.tivorra.timeTicks === 'function');
  if (timeTicks) {
    // The first rounds after a load run before the browser has optimised
    // the wasm: one warm-up round, then the median of five.
    const n = 2000;
    const rounds = [];
    for (let r = 0; r < 6; ++r) {
      rounds.push((await page.evaluate((k) => window.tivorra.timeTicks(k), n)) * 1000 / n);
    }
    const warm = rounds.slice(1).sort((a, b) => a - b);
    const us = warm[2];
    row(`tick alone, ${levelName} (median of 5 rounds of ${n} after a warm-up; best ${warm[0].toFixed(2)} µs)`,
      `${us.toFixed(2)} µs`, '< 15 µs', us < 15);
  } else {
    row('tick alone', 'not measured: the page has no tivorra.timeTicks(n)', '< 15 µs', null);
  }

  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const slow = await sampleFrames();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  row(`frame callback at 4x CPU throttling, still view (mean; median ${ms(slow.median)}, p95 ${ms(slow.p95)})`,
    ms(slow.mean), 'fits a 16.7 ms frame', slow.p95 < 16.7);
  row('main thread\'s whole work per frame at 4x CPU throttling, still view', ms(slow.task), 'fits a 16.7 ms frame',
    slow.task < 16.7);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  stop = level.drag(device.viewport.height);
  const slowDrag = await sampleFrames();
  await stop();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  row('main thread\'s whole work per frame at 4x CPU throttling, dragging', ms(slowDrag.task), 'fits a 16.7 ms frame',
    slowDrag.task < 16.7);

  // Read and hidden in one evaluate, so that no frame comes in between.
  const before = await page.evaluate(() => {
    window.__setHidden(true);
    return { paints: window.tivorra.frames, ticks: window.tivorra.ticks };
  });
  await page.waitForTimeout(2000);
  const after = await page.evaluate(() => ({ paints: window.tivorra.frames, ticks: window.tivorra.ticks }));
  await page.evaluate(() => window.__setHidden(false));
  const hidden = after.paints - before.paints;
  row('frames while hidden (2 s)', `${hidden} paints, ${after.ticks - before.ticks} ticks`, '0', hidden === 0);

  const mem = wasmMemory(readFileSync(join(site, 'tivorra.wasm')));
  const live = await page.evaluate(() => window.tivorra.memoryBytes?.() ?? null);
  const mb = (pages) => (pages * 65536) / 2 ** 20;
  const memBytes = live ?? (mem ? mem.initial * 65536 : NaN);
  row('wasm memory' + (mem ? ` (module: ${mb(mem.initial)} MB initial, ${mem.max === null ? 'no maximum' : mb(mem.max) + ' MB max'})` : ''),
    `${(memBytes / 2 ** 20).toFixed(1)} MB`, '<= 16 MB', memBytes <= 16 * 2 ** 20 && (mem?.max ?? Infinity) <= 256);
  await level.busy.close();

  // WebGL at one device pixel per CSS pixel; the Canvas 2D fallback with the
  // canvas rastered on the GPU and with Chromium's software raster on the
  // main thread; and WebGL with software compositing, which reads every frame
  // back (why the page takes Canvas 2D on a software GL).
  const others = [
    { name: 'WebGL, DPR 1', launch: null, dev: { ...device, deviceScaleFactor: 1 }, path: './?webgl' },
    { name: 'Canvas 2D fallback, GPU raster', launch: null, dev: device, path: './?canvas2d' },
    { name: 'Canvas 2D fallback, software raster', launch: launchOptions(), dev: device, path: './?canvas2d' },
    { name: 'WebGL, software compositing', launch: launchOptions(), dev: device, path: './?webgl' },
  ];
  for (const o of others) {
    const b = o.launch ? await chromium.launch(o.launch) : browser;
    try {
      const l = await openLevel(b, o.dev, o.path);
      const still = await l.sampleFrames();
      const halt = l.drag(o.dev.viewport.height);
      const moving = await l.sampleFrames();
      await halt();
      row(`${o.name}: main thread's whole work per frame, still view (callback ${ms(still.mean)}; ${shareOf(still)})`,
        ms(still.task), '< 2 ms', still.task < 2);
      row(`${o.name}: main thread's whole work per frame, dragging (callback ${ms(moving.mean)}; ${shareOf(moving)})`,
        ms(moving.task), '< 2 ms', moving.task < 2);
      await l.busy.close();
    } finally {
      if (o.launch) await b.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}

const { rows: files, total } = sizes(site);
for (const f of files) console.log(`  ${f.file.padEnd(24)} ${String(f.raw).padStart(8)} B  ${String(f.brotli).padStart(8)} B brotli`);
row('site weight, brotli q11 (raw ' + (total.raw / 1024).toFixed(1) + ' KB)', `${(total.brotli / 1024).toFixed(1)} KB`,
  `<= ${TARGET_KB} KB (aim < ${AIM_KB})`, total.brotli <= TARGET_KB * 1024);

const w = Math.max(...rows.map((r) => r.what.length));
console.log('');
for (const r of rows)
  console.log(`${r.what.padEnd(w)}  ${String(r.figure).padStart(12)}   target ${r.target}  ${r.ok === null ? '' : r.ok ? 'ok' : 'MISSED'}`);
