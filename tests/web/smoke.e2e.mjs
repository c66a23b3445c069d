// The page loads clean and draws its first screen.
import { test, expect, open, where } from './fixtures.mjs';

test('the page loads with no console problem and paints the menu', async ({ page, problems }) => {
  await open(page);
  const play = await where(page, 'Play');
  expect(play.x).toBeGreaterThan(0);
  const shot = await page.screenshot();
  const colours = await page.evaluate(async (b64) => {
    const img = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const g = new OffscreenCanvas(img.width, img.height).getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
  expect(colours).toBeGreaterThan(2);
  expect(problems).toEqual([]);
});
