// The busiest level's tick in the wasm alone, run by Node's V8 (no browser,
// no page): CPU time, so a busy machine's preemption counts far less
// than in the page's wall-clock figure. For comparing builds of the wasm;
// make bench-web's browser figure is the one that counts.
// node bench/wasm-tick.mjs SITE_DIR... (LOADS=n runs of each, in turn).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { storeAtLevel } from '../tests/web/drive.mjs';

const sites = process.argv.slice(2);
if (sites.length === 0) {
  console.error('usage: node bench/wasm-tick.mjs SITE_DIR...');
  process.exit(2);
}
const LOADS = Number(process.env.LOADS ?? 3);
const TICKS = Number(process.env.TICKS ?? 12000); // six rounds of 2,000, as the page's bench
const BATCH = 100;
const NOMINAL = 1 / 60;
// The phone of the browser tests: 412 x 915 CSS pixels at 2.625, and the
// main menu's Play in canvas pixels there.
const WIDTH = 1082;
const HEIGHT = 2402;
const PLAY = { x: 206 * 2.625, y: 448.7 * 2.625 };
const STORE = storeAtLevel(6, 30);

async function run(site) {
  let memory = null;
  const text = (p, n) => new TextDecoder().decode(new Uint8Array(memory.buffer, p, n));
  const env = {
    log: (p, n) => console.error('wasm: ' + text(p, n)),
    store: () => 1,
    clip: () => {},
    play: () => {},
    volume: () => {},
    vibrate: () => {},
    open: () => {},
    orient: () => 0,
    top: () => {},
    measure: (p, n) => 0.55 * Math.max(...text(p, n).split('\n').map((l) => l.length)),
    sin: Math.sin,
    cos: Math.cos,
  };
  const wasi = {
    proc_exit: (c) => {
      throw new Error('exit ' + c);
    },
    environ_sizes_get: (a, b) => {
      new Uint32Array(memory.buffer)[a >> 2] = 0;
      new Uint32Array(memory.buffer)[b >> 2] = 0;
      return 0;
    },
    environ_get: () => 0,
  };
  const { instance } = await WebAssembly.instantiate(readFileSync(join(site, 'tivorra.wasm')), {
    env, wasi_snapshot_preview1: wasi,
  });
  const ex = instance.exports;
  memory = ex.memory;
  if (ex._initialize) ex._initialize();
  const withString = (s, f) => {
    const b = new TextEncoder().encode(s);
    const p = ex.tv_alloc(b.length + 1);
    new Uint8Array(memory.buffer).set(b, p);
    try {
      return f(p, b.length);
    } finally {
      ex.tv_free(p);
    }
  };
  for (const [k, v] of Object.entries(STORE)) withString(k, (p, n) => ex.tv_store_set(p, n, v));
  const pack = readFileSync(join(site, 'tivorra.data'));
  const p = ex.tv_alloc(pack.length);
  new Uint8Array(memory.buffer).set(pack, p);
  if (withString('en', (lp, ln) => ex.tv_start(p, pack.length, lp, ln, 12345, WIDTH, HEIGHT))) {
    throw new Error('the game did not start');
  }
  ex.tv_free(p);
  const scene = () => {
    const q = ex.tv_scene_name();
    const b = new Uint8Array(memory.buffer);
    let e = q;
    while (b[e]) ++e;
    return new TextDecoder().decode(b.subarray(q, e));
  };
  for (let i = 0; i < 150; ++i) ex.tv_frame(NOMINAL, 0); // the menu's opening zoom
  ex.tv_pointer(0, PLAY.x, PLAY.y);
  ex.tv_frame(NOMINAL, 0);
  ex.tv_pointer(2, PLAY.x, PLAY.y);
  for (let i = 0; i < 200 && scene() === 'Menu'; ++i) ex.tv_frame(NOMINAL, 0);
  const name = scene();
  if (!name.startsWith('Level_')) throw new Error(`Play led to ${name}, not a level: has the menu moved?`);
  for (let i = 0; i < 120; ++i) ex.tv_frame(NOMINAL, 0); // the level's title
  const paces = [];
  for (let done = 0; done < TICKS; done += BATCH) {
    const t0 = process.cpuUsage();
    ex.tv_ticks(BATCH, NOMINAL);
    const t1 = process.cpuUsage(t0);
    if (done >= 2000) paces.push((t1.user + t1.system) / BATCH); // after a warm-up round
  }
  paces.sort((a, b) => a - b);
  return { name, median: paces[paces.length >> 1], best: paces[0] };
}

// Each instance in a Node of its own: in one process, later instances ran
// slower and slower.
if (process.env.WASM_TICK_ONE) {
  console.log(JSON.stringify(await run(sites[0])));
  process.exit(0);
}
const figures = sites.map(() => []);
for (let l = 0; l < LOADS; ++l) {
  for (let s = 0; s < sites.length; ++s) {
    const out = execFileSync(process.execPath, [fileURLToPath(import.meta.url), sites[s]], {
      env: { ...process.env, WASM_TICK_ONE: '1' },
    });
    figures[s].push(JSON.parse(out.toString()));
  }
}
sites.forEach((site, s) => {
  const m = figures[s].map((f) => f.median).sort((a, b) => a - b);
  console.log(`${site}: ${figures[s][0].name} tick ${m[m.length >> 1].toFixed(2)} µs CPU (loads: ${m.map((v) => v.toFixed(2)).join(' ')})`);
});
