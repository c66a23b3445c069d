/* global readFile, print */
// Plays the same random input into tivorra.wasm again and again, each time
// in a fresh compile of the module, in JavaScriptCore's own shell, and
// prints how many runs trapped and the hash of each run's output (every
// frame's buffer, every clip's samples, every store write). The wasm is
// deterministic: one hash is right, and LLInt alone (--useBBQJIT=false
// --useOMGJIT=false) or --useConcurrentJIT=false gives only that one.
// Not part of make test: it measures WebKit, not the game.
//   jsc tests/web/engines/jsc-determinism.js -- build-web/site [seed] [frames] [runs]
// (jsc is in Debian's libjavascriptcoregtk-4.0-bin.)
const args = globalThis.arguments; // the jsc shell's command line after --
const site = args[0];
const seed = +(args[1] || 127);
const FRAMES = +(args[2] || 30);
const RUNS = +(args[3] || 200);
const W = 1082;
const H = 2402;
const PLAY = [206 * 2.625, 448.7 * 2.625]; // the main menu's Play on the tests' phone

const bytes = readFile(site + '/tivorra.wasm', 'binary');
const pack = readFile(site + '/tivorra.data', 'binary');
let memory = null;
let h = 0;
let rng = 0;
const mix = (v) => (h = Math.imul(h ^ (v >>> 0), 16777619) >>> 0);
const mixBytes = (p, n) => {
    const b = new Uint8Array(memory.buffer, p, n);
    for (let i = 0; i < n; i++) mix(b[i]);
};
const text = (p, n) => String.fromCharCode(...new Uint8Array(memory.buffer, p, n));
const rand = () => (rng = (Math.imul(rng, 1103515245) + 12345) >>> 0) / 4294967296;
const imports = {
    env: {
        log: () => {},
        store: (p, n) => (mixBytes(p, n), 1),
        clip: (i, p, n) => (mix(i), mixBytes(p, n * 2)),
        play: (i) => mix(i),
        volume: () => {},
        vibrate: () => {},
        open: () => {},
        orient: () => 0,
        top: () => {},
        measure: (p, n) => 0.55 * Math.max(...text(p, n).split('\n').map((l) => l.length)),
        sin: Math.sin,
        cos: Math.cos,
    },
    wasi_snapshot_preview1: {
        proc_exit: (c) => {
            throw new Error('exit ' + c);
        },
        environ_sizes_get: (a, b) => {
            new Uint32Array(memory.buffer)[a >> 2] = 0;
            new Uint32Array(memory.buffer)[b >> 2] = 0;
            return 0;
        },
        environ_get: () => 0,
    },
};

function run() {
    h = 2166136261;
    rng = seed >>> 0;
    const ex = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
    memory = ex.memory;
    if (ex._initialize) ex._initialize();
    const p = ex.tv_alloc(pack.length);
    new Uint8Array(memory.buffer).set(pack, p);
    const lang = ex.tv_alloc(2);
    new Uint8Array(memory.buffer).set([101, 110], lang); // "en"
    if (ex.tv_start(p, pack.length, lang, 2, seed, W, H)) throw new Error('the game did not start');
    for (let f = 0; f < FRAMES; ++f) {
        const r = rand();
        if (f % 500 === 200) {
            ex.tv_pointer(0, ...PLAY);
            ex.tv_pointer(2, ...PLAY);
        } else if (r < 0.02) ex.tv_pointer(0, rand() * W, rand() * H);
        else if (r < 0.1) ex.tv_pointer(1, rand() * W, rand() * H);
        else if (r < 0.13) ex.tv_pointer(2, rand() * W, rand() * H);
        else if (r < 0.131) ex.tv_back();
        else if (r < 0.137) (ex.tv_app_paused(), mix(ex.tv_flush()));
        else if (r < 0.14) ex.tv_resize(100 + rand() * 3000, 100 + rand() * 3000);
        const n = ex.tv_frame(1 / 60 + (rand() - 0.5) * 0.004, f % 97 < 50 ? 2 : 0);
        mix(n);
        if (n > 0) mixBytes(ex.tv_buffer(), n * 4);
    }
    return (h >>> 0).toString(16);
}

let traps = 0;
const hashes = {};
for (let k = 0; k < RUNS; ++k) {
    try {
        const key = run();
        hashes[key] = (hashes[key] || 0) + 1;
    } catch (e) {
        if (traps++ < 3) print('trap: ' + e + ' in ' + e.stack.split('\n')[0]);
    }
}
print('runs ' + RUNS + ', traps ' + traps + ', outputs ' + JSON.stringify(hashes));
