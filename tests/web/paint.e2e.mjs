// Partial repaints of the Canvas 2D fallback: each frame repaints only the
// rectangles that changed, so the canvas must end up as a full repaint of the
// same frame would leave it.
import { test, expect, frames, Finger, MENU_READY_TICK, open, scene, screen, storeAtLevel, tapText, toPage, toTick, until } from './fixtures.mjs';

const BUSIEST = 30;
const LEVEL_FIRST = 6; // scene index of level 1

// Reads the canvas, repaints the same frame in full, reads it again: the
// largest difference of a channel, and how many channels differ by more
// than `slack`.
function compareWithFull(slack) {
  const c = document.getElementById('c');
  const g = c.getContext('2d');
  const partial = g.getImageData(0, 0, c.width, c.height).data;
  window.tivorra.repaintAll();
  const full = g.getImageData(0, 0, c.width, c.height).data;
  let worst = 0;
  let off = 0;
  let at = null;
  for (let i = 0; i < full.length; i++) {
    const d = Math.abs(partial[i] - full[i]);
    if (d > slack) off++;
    if (d > worst) {
      worst = d;
      at = { x: (i >> 2) % c.width, y: Math.floor(i / 4 / c.width) };
    }
  }
  return { worst, off, at };
}

test('partial repaints of the busiest level leave the picture a full repaint gives', async ({ page, problems }) => {
  test.setTimeout(120_000);
  await page.addInitScript((store) => localStorage.setItem('tivorra', JSON.stringify(store)),
    storeAtLevel(LEVEL_FIRST, BUSIEST));
  await open(page, './?canvas2d'); // WebGL paints every frame in full
  await toTick(page, MENU_READY_TICK);
  await tapText(page, 'Play');
  await until(page, scene, (s) => s !== 'Menu');
  const s = await screen(page);
  const finger = new Finger(page);
  const canvasPixels = s.width * s.height;
  // Through the level's title into play, with a finger held and moved now
  // and then, comparing after every run of frames.
  for (let round = 0; round < 8; round++) {
    const before = await page.evaluate(() => ({ frames: window.tivorra.frames, dirty: window.tivorra.dirtyPixels }));
    if (round === 3) await finger.down(toPage(s, { x: s.width / 2, y: s.height * 0.7 }));
    if (round === 4) await finger.move(toPage(s, { x: s.width * 0.3, y: s.height * 0.7 }));
    if (round === 5) await finger.up();
    await frames(page, 25);
    const after = await page.evaluate(() => ({ frames: window.tivorra.frames, dirty: window.tivorra.dirtyPixels }));
    const painted = after.frames - before.frames;
    expect(painted).toBeGreaterThan(0);
    // With no finger on it, a frame repaints under half of the canvas.
    if (round < 3 || round > 5) expect(after.dirty - before.dirty).toBeLessThan(0.5 * painted * canvasPixels);
    // Canvas 2D cuts a shape's outline at the clip before it rasterizes it,
    // and the cut edges' slopes come out a hair different, so where a
    // shape's antialiased edge crosses a repainted rectangle's border a few
    // single pixels differ (by up to about 50 levels seen, along that border).
    // A missing or stale item is off by far more (the field's colours are
    // about 220 levels apart) over hundreds of pixels.
    const diff = await page.evaluate(compareWithFull, 2);
    const at = `round ${round}: ${JSON.stringify(diff)}`;
    expect(diff.worst, at).toBeLessThanOrEqual(64);
    expect(diff.off, at).toBeLessThan(0.0001 * canvasPixels * 4);
  }
  // The test's own readbacks draw Chromium's willReadFrequently advice.
  expect(problems.filter((p) => !p.includes('willReadFrequently'))).toEqual([]);
});
