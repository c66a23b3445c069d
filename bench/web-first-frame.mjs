// The first frame from navigation with a warm cache, alone and quickly, with
// where its time goes: node bench/web-first-frame.mjs SITE_DIR [N] (median
// of N navigations, default 7). Two kinds of navigation, each for the WebGL
// page (?webgl) and the default page (what a player gets; on this machine
// it finds SwiftShader and paints with Canvas 2D): the page opened afresh in
// a new tab, the last one closed (a player opening the game from its icon or
// a link), and the page reloaded. Both after one visit that installed the
// service worker and filled its cache. The same Chromium as web-bench.mjs
// (GPU process on SwiftShader). The breakdown comes from wrappers the bench
// puts around the browser's functions before the page runs (the page itself
// carries no timing code): when each step started and ended, in ms from
// navigation start, as medians over the navigations. MODES=fresh or
// MODES=reload runs one kind, PATHS=./?canvas2d,... other pages; SETTLE_MS
// waits before each navigation (default none).
import { pathToFileURL } from 'node:url';
import { chromium } from '@playwright/test';
import { launchOptions, phone } from '../tests/web/browser.mjs';
import { serve } from '../tests/web/serve.mjs';

// Chromium with its GPU process drawing through SwiftShader (software GL), so
// WebGL, compositing and canvas raster leave the main thread as on a phone.
export const gpuLaunchOptions = () => {
  const o = launchOptions();
  return {
    ...o,
    args: [...o.args.filter((a) => a !== '--disable-gpu'), '--enable-gpu-rasterization', '--ignore-gpu-blocklist',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  };
};

// Notes the time the page's first frame was painted, taken in the page as
// its `ready` settles, and says so on the console: the bench waits for that
// line rather than asking the page, since its first question would load
// Playwright's own script into the page (tens of ms) while it starts.
export function noteFirstFrame() {
  let hook;
  Object.defineProperty(window, 'tivorra', {
    configurable: true,
    get: () => hook,
    set: (v) => {
      hook = v;
      v.ready.then(() => console.debug('first frame ' + (window.__firstFrame = performance.now())));
    },
  });
}
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 0);
const FIRST = /^first frame ([0-9.]+)$/;
const firstLine = (p) => p.waitForEvent('console', { predicate: (m) => FIRST.test(m.text()), timeout: 30_000 });

// The page at `path` (loaded once, then reloaded n times from the warm cache):
// ms from navigation start to each reload's first frame, and, with the steps
// recorded, each reload's steps. The context must carry noteFirstFrame.
export async function firstFrame(page, path, n, withSteps = false, fresh = false) {
  const line = firstLine(page);
  await page.goto(path);
  await line;
  const firsts = [];
  const steps = [];
  for (let i = 0; i < n; ++i) {
    // SETTLE_MS=1000 reloads a page that has drawn for a second (the GPU
    // busy with its frames) rather than one just shown.
    await page.waitForTimeout(SETTLE_MS);
    // A reload first tears the page down; a fresh tab has nothing to undo.
    if (fresh) await page.close();
    const p = fresh ? (page = await page.context().newPage()) : page;
    const shown = firstLine(p);
    if (fresh) await p.goto(path, { waitUntil: 'commit' });
    else await p.reload({ waitUntil: 'commit' });
    firsts.push(Number(FIRST.exec((await shown).text())[1]));
    if (withSteps)
      steps.push(await p.evaluate(() => {
        // The navigation's and each file's fetch: worker start, request, response end.
        const out = { ...window.__steps };
        for (const e of performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))) {
          const name = e.name.replace(/^.*\//, '').replace(/\?.*/, '') || 'index.html';
          if (e.workerStart) out['sw ' + name] = [e.workerStart, e.requestStart || e.fetchStart, 0, 1];
          out['fetch ' + name] = [e.fetchStart, e.responseEnd, e.responseEnd - e.fetchStart, 1];
          if (e.domInteractive) out['html parsed'] = [e.responseEnd, e.domInteractive, 0, 1];
        }
        return out;
      }));
  }
  return { firsts, steps, page };
}

// Times steps of the start-up: [first start, last end, summed ms, calls] per name.
function instrument() {
  const t = (window.__steps = {});
  const now = () => performance.now();
  const note = (name, a, b) => {
    const s = (t[name] ??= [a, b, 0, 0]);
    s[1] = b;
    s[2] += b - a;
    s[3]++;
  };
  const wrap = (obj, key, name = key) => {
    const f = obj?.[key];
    if (typeof f !== 'function') return;
    obj[key] = function (...args) {
      const a = now();
      const r = f.apply(this, args);
      if (r && typeof r.then === 'function') {
        r.then(() => note(name, a, now()), () => {});
      } else note(name, a, now());
      return r;
    };
  };
  wrap(WebAssembly, 'instantiateStreaming', 'wasm instantiateStreaming');
  wrap(WebAssembly, 'instantiate', 'wasm instantiate');
  wrap(WebAssembly, 'compileStreaming', 'wasm compileStreaming');
  wrap(HTMLCanvasElement.prototype, 'getContext', 'canvas getContext');
  for (const P of [window.WebGLRenderingContext?.prototype, window.WebGL2RenderingContext?.prototype]) {
    for (const k of ['getParameter', 'getExtension', 'compileShader', 'linkProgram', 'getProgramParameter',
      'getShaderParameter', 'texImage2D', 'texSubImage2D', 'bufferData', 'bufferSubData', 'drawArrays', 'clear', 'useProgram'])
      wrap(P, k, 'gl ' + k);
  }
  wrap(CanvasRenderingContext2D.prototype, 'fillText', '2d fillText');
  wrap(CanvasRenderingContext2D.prototype, 'fill', '2d fill');
  // The game's own start-up and first frame, in the wasm.
  const inst = WebAssembly.instantiateStreaming;
  const wrapExports = (r) => {
    const ex = { ...r.instance.exports };
    for (const k of ['tv_start', 'tv_frame', '_initialize']) {
      const f = ex[k];
      if (f) ex[k] = (...a) => {
        const s = now();
        const v = f(...a);
        note('wasm ' + k, s, now());
        return v;
      };
    }
    return { module: r.module, instance: { exports: ex } };
  };
  // And the page's imports the wasm calls (measure, store, clip, ...); not
  // Math.sin and Math.cos, called for every sample of the sounds.
  const wrapImports = (imports) => {
    const env = { ...imports.env };
    for (const k of Object.keys(env)) {
      const f = env[k];
      if (f === Math.sin || f === Math.cos) continue;
      env[k] = (...a) => {
        const s = now();
        const v = f(...a);
        note('import ' + k, s, now());
        return v;
      };
    }
    return { ...imports, env };
  };
  WebAssembly.instantiateStreaming = (src, imports) => inst(src, wrapImports(imports)).then(wrapExports);
  const plain = WebAssembly.instantiate;
  WebAssembly.instantiate = (b, imports) => plain(b, wrapImports(imports)).then((r) => (r.instance ? wrapExports(r) : r));
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      const a = now();
      cb(ts);
      if (!t['frame callback']) note('frame callback', a, now());
    });
  document.addEventListener('DOMContentLoaded', () => note('DOMContentLoaded', now(), now()));
}

async function main(site, N) {
const { server, url } = await serve(site);
const browser = await chromium.launch(gpuLaunchOptions());
try {
  const context = await browser.newContext({ ...phone, baseURL: url });
  await context.addInitScript(noteFirstFrame);
  await context.addInitScript(instrument);
  // The first visit installs the service worker and fills its cache.
  const warm = await context.newPage();
  await warm.goto('./?webgl');
  await warm.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 10_000 }).catch(() => {});
  await warm.close();
  const modes = (process.env.MODES ?? 'fresh,reload').split(',').map((m) => m === 'fresh');
  const paths = (process.env.PATHS ?? './?webgl,./').split(',');
  const summary = [];
  for (const [path, fresh] of modes.flatMap((f) => paths.map((p) => [p, f]))) {
    const r = await firstFrame(await context.newPage(), path, N, true, fresh);
    await r.page.close();
    const { firsts, steps } = r;
    const s = [...firsts].sort((a, b) => a - b);
    const line = `${path}${fresh ? ' in a new tab' : ' reloaded'}: first frame median ${s[s.length >> 1].toFixed(1)} ms (best ${s[0].toFixed(1)}; ${s.map((v) => v.toFixed(0)).join(' ')})`;
    summary.push(line);
    console.log(line);
    const med = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
    const names = [...new Set(steps.flatMap((x) => Object.keys(x)))];
    const rows = names.map((k) => {
      const got = steps.map((x) => x[k]).filter(Boolean);
      return { k, from: med(got.map((v) => v[0])), to: med(got.map((v) => v[1])), sum: med(got.map((v) => v[2])), n: med(got.map((v) => v[3])) };
    });
    for (const r of rows.sort((a, b) => a.from - b.from))
      console.log(`  ${r.k.padEnd(30)} ${r.from.toFixed(1).padStart(7)} .. ${r.to.toFixed(1).padStart(7)}  ${r.sum.toFixed(1).padStart(6)} ms in ${r.n}`);
  }
  console.log(summary.join('\n'));
} finally {
  await browser.close();
  server.close();
}
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const site = process.argv[2];
  if (!site) {
    console.error('usage: node bench/web-first-frame.mjs SITE_DIR [N]');
    process.exit(2);
  }
  await main(site, Number(process.argv[3] ?? 7));
}
