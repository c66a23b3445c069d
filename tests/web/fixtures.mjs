// What the browser tests share: the site's address, a record of console
// problems, the texts the page painted (to find buttons and check captions
// without knowing the layout), and steps of the page's fake clock.
import { test as base, expect } from '@playwright/test';

export { expect };

// Records every text painted on a 2D canvas with its centre in page (CSS)
// pixels. A paint runs in one task, so the texts drawn in one task make up
// one picture; window.__texts holds the last picture that had any text.
function recordTexts() {
  const proto = CanvasRenderingContext2D.prototype;
  let current = null;
  for (const name of ['fillText', 'strokeText']) {
    const draw = proto[name];
    proto[name] = function (text, x, y, ...rest) {
      try {
        if (!current) {
          current = [];
          const picture = current;
          queueMicrotask(() => {
            window.__texts = picture;
            current = null;
          });
        }
        const m = this.measureText(text);
        const shift = { center: 0, left: 0.5, start: 0.5, right: -0.5, end: -0.5 }[this.textAlign] ?? 0;
        const cx = x + shift * m.width;
        const cy = y + (m.actualBoundingBoxDescent - m.actualBoundingBoxAscent) / 2 +
          (this.textBaseline === 'middle' ? 0 : 0);
        const p = this.getTransform().transformPoint(new DOMPoint(cx, cy));
        const box = this.canvas.getBoundingClientRect?.();
        const sx = box ? box.width / this.canvas.width : 1;
        const sy = box ? box.height / this.canvas.height : 1;
        current.push({ text: String(text), x: (box?.left ?? 0) + p.x * sx, y: (box?.top ?? 0) + p.y * sy });
      } catch {}
      return draw.call(this, text, x, y, ...rest);
    };
  }
}

export const test = base.extend({
  baseURL: async ({}, use) => use(process.env.TIVORRA_URL),
  // Console errors and warnings, and uncaught exceptions, of the page.
  problems: async ({ page }, use) => {
    const seen = [];
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warning') seen.push(`${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => seen.push(`exception: ${e.message}`));
    await use(seen);
  },
  page: async ({ page }, use) => {
    await page.addInitScript(recordTexts);
    await use(page);
  },
});

export const FRAME_MS = 1000 / 60;

// Runs the fake clock for n frames, letting the page's own work (fetches,
// wasm compilation) go on between them.
export async function frames(page, n = 1) {
  for (let i = 0; i < n; ++i) await page.clock.runFor(FRAME_MS);
}

// Opens the site with a fake clock and steps it until the first picture is
// painted.
export async function open(page, path = './') {
  await page.clock.install();
  await page.goto(path);
  await expect
    .poll(async () => {
      await frames(page, 1);
      return page.evaluate(() => window.tivorra?.frames ?? 0);
    }, { timeout: 20_000, intervals: [20] })
    .toBeGreaterThan(0);
  await page.evaluate(() => window.tivorra.ready);
}

export const scene = (page) => page.evaluate(() => window.tivorra.scene().name);
export const store = (page) => page.evaluate(() => window.tivorra.store());
export const texts = (page) => page.evaluate(() => (window.__texts ?? []).map((t) => t.text));

// Steps frames until fn(page) gives a value that passes check.
export async function until(page, fn, check, max = 600) {
  let v;
  for (let i = 0; i < max; ++i) {
    v = await fn(page);
    if (check(v)) return v;
    await frames(page, 1);
  }
  throw new Error(`not reached in ${max} frames; last value ${JSON.stringify(v)}`);
}

// Where the last picture painted a text, in page pixels.
export async function where(page, text) {
  const hit = await page.evaluate((t) => (window.__texts ?? []).find((x) => x.text === t), text);
  if (!hit) throw new Error(`"${text}" is not painted; painted: ${(await texts(page)).join(' | ')}`);
  return hit;
}

export async function tapText(page, text) {
  const { x, y } = await where(page, text);
  await page.touchscreen.tap(x, y);
}

// A one-finger drag through the given page points, one frame per step, as
// raw touch events (Playwright's touchscreen only taps).
export async function drag(page, points, framesPerStep = 1) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  await touch('touchStart', points[0]);
  await frames(page, framesPerStep);
  for (const p of points.slice(1)) {
    await touch('touchMove', p);
    await frames(page, framesPerStep);
  }
  await touch('touchEnd');
  await frames(page, framesPerStep);
  await cdp.detach();
}
