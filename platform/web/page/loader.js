// The loader: fetches tivorra.wasm and the scene pack, compiles the wasm
// with the page's imports while the canvas and its renderer are made, reads
// the store, and starts the game; then the page's listeners and the frames.
// Whatever cannot be used throws one line for the failure screen.
import { bytes, cstring, decoder, height, hook, log, memory, setWasm, text, width, withString } from './shared.js';
import { addClip, playClip, setVolume } from './audio.js';
import { guardHistory, language, openLink, orient, setTop, sideways, turned, vibrate } from './device.js';
import { listenInput } from './input.js';
import { layout } from './layout.js';
import { leaving, listenLifeCycle, resume } from './loop.js';
import { measure } from './paint2d.js';
import { startPaint } from './paint.js';
import { PLAY } from './play.js';
import { forbidWrites, readRaw, readStore, writeStore } from './store.js';

// A fetch whose answer is the file asked for, else one line saying why.
const get = (f) =>
    fetch(f).then(
        (r) => {
            if (!r.ok) throw new Error(f + ' could not be loaded (' + r.status + ')');
            // A Wi-Fi sign-in page answers every address with itself.
            if (/html/.test(r.headers.get('content-type'))) throw new Error('the network sent a web page instead of ' + f);
            return r;
        },
        () => {
            throw new Error(f + ' could not be loaded: no connection');
        }
    );
// What the wasm imports: the js_* functions of JsImports.h and the few
// WASI calls its C library makes.
function imports() {
    const u32 = () => new Uint32Array(memory.buffer);
    const env = {
        log: (p, n) => log(text(p, n)),
        store: writeStore,
        clip: addClip,
        play: playClip,
        volume: setVolume,
        vibrate,
        open: openLink,
        orient,
        top: setTop,
        measure,
        sin: Math.sin,
        cos: Math.cos,
    };
    const wasi = {
        proc_exit: (c) => {
            throw new Error('tivorra.wasm exited (' + c + ')');
        },
        environ_sizes_get: (a, b) => {
            u32()[a >> 2] = 0;
            u32()[b >> 2] = 0;
            return 0;
        },
        environ_get: () => 0,
    };
    return { env, wasi_snapshot_preview1: wasi };
}
// Streaming compiles while the bytes arrive, off this thread, while the
// WebGL context is made, and lets the browser keep the compiled code for
// the next visit; it needs the wasm MIME type, else the bytes are fetched
// again and compiled whole.
function compile(imports) {
    return (
        WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(get('tivorra.wasm'), imports) : Promise.reject()
    )
        .catch(() =>
            get('tivorra.wasm')
                .then((r) => r.arrayBuffer())
                .then((b) => WebAssembly.instantiate(b, imports))
        )
        .catch((e) => {
            throw e instanceof WebAssembly.CompileError || e instanceof WebAssembly.LinkError
                ? new Error('tivorra.wasm is damaged or not this game\'s')
                : e;
        });
}
// The game's values handed to the wasm: its own keys, and while the
// editor's level plays, that level's two.
async function loadStore(ex, rawRead) {
    const names = new Set(cstring(ex.tv_store_keys()).split('\n').filter(Boolean));
    const made = PLAY ? ['last', 'best'].map((w) => 'tivorra_made_' + PLAY.id + '_' + w) : [];
    for (const k of made) names.add(k); // the game's while it plays, so written once, its own
    const stored = await readStore(rawRead, names);
    for (const key of Object.keys(stored)) withString(key, (p, n) => ex.tv_store_set(p, n, stored[key]));
    return { stored, made };
}
function startGame(ex, pack, lang) {
    const seed = crypto.getRandomValues(new Uint32Array(1))[0];
    const p = ex.tv_alloc(pack.length);
    bytes().set(pack, p);
    const failed = withString(lang, (lp, ln) => ex.tv_start(p, pack.length, lp, ln, seed, width, height));
    ex.tv_free(p);
    if (failed) {
        forbidWrites();
        throw new Error(failed === 2 ? 'tivorra.data is cut short or damaged' : 'the game cannot start: ' + hook.log[hook.log.length - 1]);
    }
}
// Kept for a fresh start (restart): the compiled module and the pack.
let compiledModule = null;
let packBytes = null;
function startInstance(ex, stored, made) {
    layout();
    startGame(ex, packBytes, language());
    if (PLAY && withString(PLAY.scene, (p, n) => withString(PLAY.id, (q, m) => ex.tv_play_scene(p, n, q, m, stored[made[0]] | 0, stored[made[1]] | 0))))
        location.replace('editor/' + PLAY.back);
    // The system's reduced-motion wish, read as scenes start: no flashes, bursts, trails or shakes.
    ex.tv_motion(window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0);
}
// The game once more, in a new instance of the same compiled module, from
// the progress as stored: after a trap the old instance's memory is in
// doubt, so nothing of it is kept. Its clips are sent again as it starts.
export async function restart() {
    const instance = await WebAssembly.instantiate(compiledModule, imports());
    const ex = instance.exports;
    setWasm(ex, ex.memory);
    if (ex._initialize) ex._initialize();
    const { stored, made } = await loadStore(ex, readRaw());
    startInstance(ex, stored, made);
    turned();
}
export async function start() {
    const rawRead = readRaw();
    rawRead.catch(() => {}); // reported where it is awaited
    const dataPromise = get('tivorra.data').then((r) => r.arrayBuffer());
    dataPromise.catch(() => {});
    const compiled = compile(imports());
    // The canvas gets its size before its context: resizing a WebGL
    // drawing buffer waits for the GPU.
    layout();
    startPaint(leaving);
    const { module, instance } = await compiled;
    const pack = new Uint8Array(await dataPromise);
    if (decoder.decode(pack.subarray(0, 4)) !== 'TVPK') throw new Error('tivorra.data is not this game\'s data');
    const ex = instance.exports;
    setWasm(ex, null);
    if (!ex.tv_start) throw new Error('tivorra.wasm is not this game\'s');
    setWasm(ex, ex.memory);
    if (ex._initialize) ex._initialize();
    const { stored, made } = await loadStore(ex, rawRead);
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    compiledModule = module;
    packBytes = pack;
    startInstance(ex, stored, made);
    guardHistory();
    listenInput();
    listenLifeCycle();
    resume();
    sideways.addEventListener('change', turned);
    turned();
}
