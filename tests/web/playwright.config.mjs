// Browser tests of the web front end: the built site on localhost, in the
// system's Chromium, emulating a phone.
import { defineConfig } from '@playwright/test';
import { launchOptions, phone } from './browser.mjs';

export default defineConfig({
  testDir: '.',
  testMatch: '*.e2e.mjs',
  globalSetup: './global-setup.mjs',
  timeout: 60_000,
  fullyParallel: true,
  workers: 3,
  forbidOnly: !!process.env.CI,
  reporter: [['list'], ['./summary-reporter.mjs']],
  outputDir: '../../build-web/test-results',
  use: {
    ...phone,
    launchOptions: launchOptions(),
    trace: 'off',
  },
});
