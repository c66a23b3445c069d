// Finishes the built web site so that it installs to a home screen and plays
// offline: strips the page's script of its comments, writes the icons (drawn
// by our own tivorra-icon tool), the web app manifest and a service worker
// that caches every file of the site, then prints each file's size raw and
// brotli-compressed against the size target.
//
//   node finish-site.mjs SITE_DIR [--icon-tool PATH/tivorra-icon]
//
// The icon tool is the native build's (default build/tools/tivorra-icon, or
// $TIVORRA_ICON).
//
// Plain node, no npm package: it runs in `make web` before `npm ci` has run.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, deflateSync, inflateSync } from 'node:zlib';

export const TARGET_KB = 100;
// Below the target, room for the next small feature.
export const AIM_KB = 98;
const ICON_SIZES = [192, 512];
// The home screen icon iOS asks for; not in the manifest.
const APPLE_SIZE = 180;
// The backdrop's frame on each side, a share of the icon's size.
const ICON_FRAME = 0.075;
// The icon's backdrop, for when the page names no colours of its own.
const ICON_BLUE = '#1b2340';
const SW = 'sw.js';

function fail(message) {
  console.error(`finish-site: ${message}`);
  process.exit(1);
}

// Every file under dir, as paths relative to it with forward slashes, sorted
// so that the cache list and the version do not depend on the file system.
// The level editor's folder is left out: it loads only when opened, so it is
// neither in the game's download nor in the worker's cache.
export function siteFiles(dir) {
  const out = [];
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const p = join(d, e.name);
      if (e.isDirectory() && d === dir && e.name === 'editor') continue;
      if (e.isDirectory()) walk(p);
      else if (e.isFile()) out.push(relative(dir, p).split(sep).join('/'));
    }
  };
  walk(dir);
  return out.sort();
}

// The icon tool's PNGs use one fixed-Huffman deflate block; the same pixels
// deflated by zlib at its best level, with whichever row filter packs
// smallest, weigh about a third: the icons are a large part of the download.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, crc]);
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The predictor of PNG filter type t for byte x of row y.
function predict(t, px, y, x, stride, bpp) {
  const a = x >= bpp ? px[y * stride + x - bpp] : 0;
  const b = y > 0 ? px[(y - 1) * stride + x] : 0;
  const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
  return [0, a, b, (a + b) >> 1, paeth(a, b, c)][t];
}

// The rows of px (stride bytes each, bpp a pixel) deflated with whichever
// one filter type packs smallest.
function deflateRows(px, height, stride, bpp) {
  let best = null;
  for (let t = 0; t < 5; ++t) {
    const rows = Buffer.alloc((stride + 1) * height);
    for (let y = 0; y < height; ++y) {
      rows[y * (stride + 1)] = t;
      for (let x = 0; x < stride; ++x)
        rows[y * (stride + 1) + 1 + x] = (px[y * stride + x] - predict(t, px, y, x, stride, bpp)) & 255;
    }
    const packed = deflateSync(rows, { level: 9, memLevel: 9 });
    if (!best || packed.length < best.length) best = packed;
  }
  return best;
}

// The pixels of an 8-bit RGB or RGBA PNG, not interlaced; null otherwise.
function decodePng(png) {
  const SIGNATURE = '89504e470d0a1a0a';
  if (png.length < 45 || png.subarray(0, 8).toString('hex') !== SIGNATURE) return null;
  const ihdr = Buffer.from(png.subarray(16, 29));
  const [width, height] = [ihdr.readUInt32BE(0), ihdr.readUInt32BE(4)];
  const bpp = { 2: 3, 6: 4 }[ihdr[9]];
  if (png.toString('latin1', 12, 16) !== 'IHDR' || ihdr[8] !== 8 || !bpp || ihdr[12] !== 0) return null;
  const idat = [];
  for (let p = 8; p + 8 <= png.length; ) {
    const len = png.readUInt32BE(p);
    if (png.toString('latin1', p + 4, p + 8) === 'IDAT') idat.push(png.subarray(p + 8, p + 8 + len));
    p += 12 + len;
  }
  const stride = width * bpp;
  const filtered = inflateSync(Buffer.concat(idat));
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const t = filtered[y * (stride + 1)];
    for (let x = 0; x < stride; ++x)
      px[y * stride + x] = (filtered[y * (stride + 1) + 1 + x] + predict(t, px, y, x, stride, bpp)) & 255;
  }
  return { ihdr, width, height, bpp, px };
}

// The pixels as a PNG; with a palette, a byte a pixel instead of three or
// four, where there are at most 256 colours (the icons have a few dozen)
// and that packs smaller.
function encodePng({ ihdr, width, height, bpp, px }) {
  let chunks = [chunk('IHDR', ihdr), chunk('IDAT', deflateRows(px, height, width * bpp, bpp))];
  const colours = new Map();
  for (let i = 0; i < px.length && colours.size <= 256; i += bpp) {
    const c = px.toString('hex', i, i + bpp);
    if (!colours.has(c)) colours.set(c, colours.size);
  }
  if (colours.size <= 256) {
    const index = Buffer.alloc(width * height);
    for (let i = 0; i < index.length; ++i) index[i] = colours.get(px.toString('hex', i * bpp, (i + 1) * bpp));
    const rgba = [...colours.keys()].map((c) => Buffer.from(c, 'hex'));
    const head = Buffer.from(ihdr);
    head[9] = 3;
    const palette = [chunk('IHDR', head), chunk('PLTE', Buffer.concat(rgba.map((c) => c.subarray(0, 3))))];
    if (bpp === 4 && rgba.some((c) => c[3] !== 255)) palette.push(chunk('tRNS', Buffer.from(rgba.map((c) => c[3]))));
    palette.push(chunk('IDAT', deflateRows(index, height, width, 1)));
    if (Buffer.concat(palette).length < Buffer.concat(chunks).length) chunks = palette;
  }
  return Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), ...chunks, chunk('IEND', Buffer.alloc(0))]);
}

// Returns the PNG unchanged unless it is 8-bit RGB or RGBA, not interlaced,
// and packs smaller: the same pixels.
export function repackPng(png) {
  const image = decodePng(png);
  if (!image) return png;
  const out = encodePng(image);
  return out.length < png.length ? out : png;
}

// The image centred on a size x size square of its top-left pixel's colour
// (the icon's backdrop).
export function padPng(png, size) {
  const image = decodePng(png);
  const { width, height, bpp, px } = image;
  const out = Buffer.alloc(size * size * bpp);
  for (let i = 0; i < out.length; i += bpp) px.copy(out, i, 0, bpp);
  const [left, top] = [(size - width) >> 1, (size - height) >> 1];
  for (let y = 0; y < height; ++y) px.copy(out, ((top + y) * size + left) * bpp, y * width * bpp, (y + 1) * width * bpp);
  const ihdr = Buffer.from(image.ihdr);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  return encodePng({ ihdr, width: size, height: size, bpp, px: out });
}

function writeIcons(dir, tool) {
  if (!tool) fail('--icon-tool PATH is needed (the built tivorra-icon, e.g. build/tools/tivorra-icon)');
  if (!existsSync(tool)) fail(`${tool}: no icon tool there (build it: cmake --build build --target tivorra-icon)`);
  const tmp = mkdtempSync(join(tmpdir(), 'tivorra-icon-'));
  try {
    // The tool's art reaches past the circle a round mask keeps (radius 40 %
    // of the icon), so each icon is drawn smaller and framed in its backdrop.
    const all = [...ICON_SIZES, APPLE_SIZE];
    const inner = (s) => s - 2 * Math.round(s * ICON_FRAME);
    execFileSync(tool, ['--out', tmp, ...all.flatMap((s) => ['--size', String(inner(s))])], {
      stdio: ['ignore', 'inherit', 'inherit'],
    });
    for (const s of all)
      writeFileSync(join(dir, `tivorra-${s}.png`), padPng(readFileSync(join(tmp, `tivorra-${inner(s)}.png`)), s));
  } catch (e) {
    fail(`${tool} failed: ${e.message.split('\n')[0]}`);
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

// The page's script as it is downloaded: its comments and indentation are
// for its readers (a quarter of its compressed size). Whole comment lines
// go, and a comment after code once the code's quotes are balanced; each
// line loses its indentation. Lines stay lines, so no statement runs into
// the next. A script with a template literal (which may span lines) is left
// as it is.
export function stripScript(src) {
  const lines = src.split('\n');
  const isComment = (line) => /^\s*\/\//.test(line);
  if (lines.some((line) => !isComment(line) && line.includes('`'))) return src;
  const even = (code) => ["'", '"'].every((q) => code.split(q).length % 2 === 1);
  const out = [];
  for (const line of lines) {
    if (isComment(line)) continue;
    let code = line.trim();
    for (let at = code.indexOf(' // '); at > 0; at = code.indexOf(' // ', at + 1))
      if (even(code.slice(0, at))) {
        code = code.slice(0, at).trimEnd();
        break;
      }
    if (code) out.push(code);
  }
  return out.join('\n') + '\n';
}

function stripScripts(dir) {
  const file = join(dir, 'tivorra.js');
  if (existsSync(file)) writeFileSync(file, stripScript(readFileSync(file, 'utf8')));
}

// The page's theme colour and its background, so that the splash screen of
// an installed app shows what the page will.
function pageColours(dir) {
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const theme = /<meta\s+name="theme-color"\s+content="(#[0-9a-fA-F]{3,8})"/.exec(html)?.[1] ?? ICON_BLUE;
  const background = /body\s*\{[^}]*background(?:-color)?\s*:\s*(#[0-9a-fA-F]{3,8})/.exec(html)?.[1] ?? theme;
  return { theme, background };
}

function writeManifest(dir) {
  const colours = pageColours(dir);
  const icons = ICON_SIZES.map((s) => ({ src: `tivorra-${s}.png`, sizes: `${s}x${s}`, type: 'image/png' }));
  // The icon is full-bleed with its shapes inside the circle of 40 % radius,
  // the safe zone of a maskable icon: the same files serve both purposes.
  const maskable = icons.map((i) => ({ ...i, purpose: 'maskable' }));
  const manifest = {
    id: './',
    name: 'Tivorra',
    short_name: 'Tivorra',
    description: 'A one-finger arcade game for phones held upright.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    display_override: ['fullscreen', 'standalone'],
    orientation: 'portrait',
    theme_color: colours.theme,
    background_color: colours.background,
    categories: ['games'],
    icons: [...icons, ...maskable],
    shortcuts: [{ name: 'Level editor', short_name: 'Editor', url: './editor/' }],
  };
  writeFileSync(join(dir, 'manifest.webmanifest'), JSON.stringify(manifest));
}

// The worker caches the whole site on install under a name that carries a
// hash of every file, so a new build installs beside the old one and deletes
// it on activation; requests are answered from the cache first, so the game
// loads and plays with no network after one visit; where the browser can,
// it reads the cache itself for the site's own files (no query). Each file
// is cached only when it is OK and has the length and hash it was built
// with: a network that answers with junk (a sign-in page with status 200, a
// cut file) fails the install, and a site cached before keeps working.
function serviceWorker(files, version) {
  return `// Generated by finish-site.mjs: the site's offline cache, version ${version}.
const CACHE = 'tivorra-${version}';
const FILES = ${JSON.stringify(files)};
const hex = (b) => Array.from(new Uint8Array(b).slice(0, 4), (x) => x.toString(16).padStart(2, '0')).join('');
const take = (c, f, [size, hash]) => fetch(new Request(f, { cache: 'reload' })).then(async (r) => {
  const b = await r.clone().arrayBuffer();
  if (!r.ok || b.byteLength !== size || hex(await crypto.subtle.digest('SHA-256', b)) !== hash) throw new Error(f + ' is not this build');
  return c.put(f, r);
});
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE)
    .then((c) => Promise.all(Object.entries(FILES).map(([f, want]) => take(c, f, want))))
    .catch((err) => caches.delete(CACHE).then(() => { throw err; }))
    .then(() => self.skipWaiting()));
  // A request with no query is answered from the cache by the browser, with
  // no wait for this worker to start and run its handler below.
  try {
    e.waitUntil(e.addRoutes({
      condition: { urlPattern: { pathname: new URL('./', location).pathname + '*', search: '' } },
      source: { cacheName: CACHE },
    }).catch(() => {}));
  } catch (err) {}
});
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tivorra-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (e) => {
  const r = e.request;
  if (r.method !== 'GET' || new URL(r.url).origin !== location.origin) return;
  e.respondWith(caches.open(CACHE)
    .then((c) => c.match(r, { ignoreSearch: true }))
    .then((hit) => hit || fetch(r)));
});
`;
}

// Each file's length and the first 4 bytes of its SHA-256, in hex; "./" is
// the page.
export function fileChecks(dir, files) {
  const check = (f) => {
    const bytes = readFileSync(join(dir, f));
    return [bytes.length, createHash('sha256').update(bytes).digest('hex').slice(0, 8)];
  };
  return Object.fromEntries([['./', check('index.html')], ...files.map((f) => [f, check(f)])]);
}

function writeServiceWorker(dir) {
  const files = siteFiles(dir).filter((f) => f !== SW);
  const hash = createHash('sha256');
  for (const f of files) {
    hash.update(f + '\0');
    hash.update(readFileSync(join(dir, f)));
  }
  const version = hash.digest('hex').slice(0, 12);
  writeFileSync(join(dir, SW), serviceWorker(fileChecks(dir, files), version));
  return version;
}

export function brotliSize(bytes) {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

// Each file's size raw and brotli-compressed, and the totals, in bytes.
export function sizes(dir) {
  const rows = siteFiles(dir).map((f) => {
    const bytes = readFileSync(join(dir, f));
    return { file: f, raw: bytes.length, brotli: brotliSize(bytes) };
  });
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, brotli: t.brotli + r.brotli }), { raw: 0, brotli: 0 });
  return { rows, total };
}

const kb = (n) => (n / 1024).toFixed(1).padStart(8);

export function printSizes(dir) {
  const { rows, total } = sizes(dir);
  const width = Math.max(5, ...rows.map((r) => r.file.length));
  console.log(`${'file'.padEnd(width)}  raw KB  brotli KB`);
  for (const r of rows) console.log(`${r.file.padEnd(width)}${kb(r.raw)}${kb(r.brotli)}`);
  const verdict =
    total.brotli <= AIM_KB * 1024
      ? `within the ${TARGET_KB} KB target and the ${AIM_KB} KB aim`
      : total.brotli <= TARGET_KB * 1024
        ? `within the ${TARGET_KB} KB target, over the ${AIM_KB} KB aim`
        : `OVER the ${TARGET_KB} KB target`;
  console.log(`${'total'.padEnd(width)}${kb(total.raw)}${kb(total.brotli)}   (brotli q11; ${verdict})`);
  return { rows, total };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  let dir;
  let tool =
    process.env.TIVORRA_ICON ?? fileURLToPath(new URL('../../../build/tools/tivorra-icon', import.meta.url));
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--icon-tool' && i + 1 < args.length) tool = args[++i];
    else if (!args[i].startsWith('--') && !dir) dir = args[i];
    else fail(`unknown or incomplete option ${args[i]} (usage: finish-site.mjs SITE_DIR --icon-tool PATH)`);
  }
  if (!dir) fail('usage: finish-site.mjs SITE_DIR --icon-tool PATH');
  if (!existsSync(join(dir, 'index.html')) || !statSync(dir).isDirectory()) fail(`${dir}: no index.html, not a built site`);
  writeIcons(dir, tool);
  stripScripts(dir);
  writeManifest(dir);
  const version = writeServiceWorker(dir);
  console.log(`finish-site: ${dir}: manifest, icons ${[...ICON_SIZES, APPLE_SIZE].join(' ')}, ${SW} (cache ${version})`);
  printSizes(dir);
}
