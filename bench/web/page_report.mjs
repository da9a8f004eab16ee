// The browser page's figures: what it downloads, its first frame on a first and a repeat visit
// (on this machine's network and on emulated slow 4G), and the frame rate of every game on an
// emulated 3x phone, with the program's own time per frame. Headless chromium (Debian's,
// driven by puppeteer-core as the browser tests are), the page served by web/serve.mjs.
//
//   node bench/web/page_report.mjs SITE_DIR [--slow-only] [--no-slow]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gzipSync } from 'node:zlib';
import os from 'node:os';
import path from 'node:path';

const [site, ...flags] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const npmDir = path.join(process.env.XDG_CACHE_HOME ?? path.join(os.homedir(), '.cache'), 'playbox-web', 'npm');
const puppeteer = createRequire(path.join(npmDir, 'x.js'))('puppeteer-core');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Chromium's own presets.
const slow4g = { offline: false, latency: 150 * 3.75, downloadThroughput: 1.6e6 / 8 * 0.9, uploadThroughput: 750e3 / 8 * 0.9 };

let raw = 0, packed = 0;
for (const f of readdirSync(site)) {
  const p = path.join(site, f);
  if (!statSync(p).isFile()) continue;
  const data = readFileSync(p);
  raw += data.length;
  packed += gzipSync(data, { level: 6 }).length;
}
console.log(`download: ${(raw / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzip`);

// The server logs each answer: what a visit downloaded is the sum of the bodies it was sent.
const server = spawn(process.execPath, [path.join(here, '../../web/serve.mjs'), site, '0', '--log'], { stdio: ['ignore', 'pipe', 'inherit'] });
let served = 0, pending = '';
const url = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
  if (m) resolve(m[0]);
  const lines = (pending + d).split('\n');
  pending = lines.pop();
  for (const line of lines) served += Number(/^\S+ \S+ 200 (\d+)$/.exec(line)?.[1] ?? 0);
}));

async function firstFrame(page, link) {
  await page.goto(link, { timeout: 180000 });
  return (await page.waitForFunction(() => (window.Module && Module.calledRun && Module._playbox_frames() > 0) ? performance.now() : 0,
                                     { polling: 'raf', timeout: 180000 })).jsonValue();
}

async function visits(network) {
  const servedBefore = served;
  const profile = mkdtempSync(path.join(os.tmpdir(), 'playbox-report-'));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960 });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    // The first visit as a new player's: the network only. The worker is kept from starting
    // (its own fetches would not be slowed by the emulation, and the page's requests would
    // share their downloads through the HTTP cache).
    await page.setBypassServiceWorker(true);
    const noWorker = await page.evaluateOnNewDocument(() => {
      if (window.ServiceWorkerContainer)
        ServiceWorkerContainer.prototype.register = () => Promise.reject(new Error('not on the first visit'));
    });
    const first = await firstFrame(page, url);
    await page.removeScriptToEvaluateOnNewDocument(noWorker.identifier);
    await page.setBypassServiceWorker(false);
    await page.goto('about:blank');
    await firstFrame(page, url);  // the worker, where the page has one, installs
    // The offline copy, where the page keeps one, is complete before the repeat visit.
    await page.waitForFunction(async () => {
      if (!('serviceWorker' in navigator) || !(await navigator.serviceWorker.getRegistration())) return true;
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
    }, { polling: 500, timeout: 240000 }).catch(() => {});
    await sleep(500);  // the server's last log lines
    const downloaded = served - servedBefore;
    await page.goto('about:blank');
    const repeat = await firstFrame(page, url);
    return { first, repeat, downloaded };
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const fmt = (ms) => `${(ms / 1000).toFixed(2)} s`;
if (!flags.includes('--slow-only')) {
  const v = await visits(null);
  console.log(`a new player downloads ${(v.downloaded / 1e6).toFixed(2)} MB as served (gzip) up to a whole offline copy`);
  console.log(`first frame, this machine's network: first visit ${fmt(v.first)}, repeat visit ${fmt(v.repeat)}`);
}
if (!flags.includes('--no-slow')) {
  const v = await visits(slow4g);
  console.log(`first frame, emulated slow 4G: first visit ${fmt(v.first)}, repeat visit ${fmt(v.repeat)}`);
}

// Each game played by its autoplayer on a 390 x 844 phone at 3x: frames a second over 8 s.
if (!flags.includes('--slow-only')) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'playbox-report-'));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required'] });
  const rows = [];
  for (const scene of ['Main', '1.Game', 'Chicken', 'SoundBird', 'Snake', 'chiji', 'VodUdid']) {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await firstFrame(page, `${url}?a=--scene&a=${scene}&a=--autoplay&a=--host&a=auto-yes`);
    await sleep(3000);
    // The frame rate, and the program's own time per frame (from the main loop's start to its
    // end: the game and the renderer's calls, not the browser's drawing), which is what the
    // program's optimisation changes.
    const { fps, workMs } = await page.evaluate(async () => {
      const after = Module['postMainLoop'];
      let started = 0, work = 0, frames = 0;
      Module['preMainLoop'] = () => { started = performance.now(); };
      Module['postMainLoop'] = () => {
        if (started) { work += performance.now() - started; frames++; }
        if (after) after();
      };
      const f0 = Module._playbox_frames(), t0 = performance.now();
      await new Promise((r) => setTimeout(r, 8000));
      return { fps: (Module._playbox_frames() - f0) / ((performance.now() - t0) / 1000), workMs: work / frames };
    });
    const drawn = await page.evaluate(() => `${Module.canvas.width} x ${Module.canvas.height}`);
    rows.push(`${scene} ${fps.toFixed(1)} fps (${drawn}, program ${workMs.toFixed(2)} ms a frame)`);
    await page.close();
  }
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  console.log('phone 390 x 844 at 3x: ' + rows.join(', '));
}
server.kill();
