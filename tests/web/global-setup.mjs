// Serves the site for the whole run on a free port; the tests read the
// address from TIVORRA_URL (workers inherit the environment set here).
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from './serve.mjs';
import { siteDir } from './browser.mjs';

export default async function globalSetup() {
  if (!existsSync(join(siteDir, 'index.html')))
    throw new Error(`no site in ${siteDir}: run make web first (or set TIVORRA_SITE)`);
  const { server, url } = await serve(siteDir);
  process.env.TIVORRA_URL = url;
  return () => new Promise((done) => server.close(done));
}
