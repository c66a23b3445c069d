// What the browser tests share: the site's address from the global set-up,
// a record of console problems, and the page's controls and text record.
import { test as base, expect } from '@playwright/test';
import { pageControls, recordTexts } from './drive.mjs';

export { expect };
export * from './drive.mjs';

export const test = base.extend({
  baseURL: async ({}, use) => use(process.env.TIVORRA_URL),
  // Console errors and warnings, and uncaught exceptions, of the page. Not
  // the GL driver's performance notes: with --disable-gpu Chromium composites
  // in software and reads each WebGL frame back from SwiftShader, which says
  // so (and notes its own queue's use) a few times; no fault of the page's.
  problems: async ({ page }, use) => {
    const seen = [];
    page.on('console', (m) => {
      if (/GL Driver Message \(OpenGL, Performance/.test(m.text())) return;
      if (m.type() === 'error' || m.type() === 'warning') seen.push(`${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => seen.push(`exception: ${e.message}`));
    await use(seen);
  },
  page: async ({ page }, use) => {
    await page.addInitScript(pageControls);
    await page.addInitScript(recordTexts);
    await use(page);
  },
});

