// Browser tests of the web build: headless chromium (Debian's, driven by puppeteer-core) plays
// the page served on 127.0.0.1 as a player would, with mouse clicks, and screenshots taken in
// the browser are checked at a few pixels. Shares must arrive as PNG downloads; the voice bird
// hears chromium's fake microphone, fed a WAV made with sox.
//
//   node browser_test.mjs SITE_DIR CASE
//   CASE: startup | knife | chicken | gallery | share_knife | share_zigzag | voice_loud | voice_quiet
//         | phone_sound | two_tabs | storage_blocked | close_after_purchase | back | landscape
//         | context_lost | offline | update | english | download
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no chromium, no web build or no puppeteer-core).
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const [site, which] = process.argv.slice(2);
const chromium = process.env.PLAYBOX_CHROMIUM ?? '/usr/bin/chromium';
const npmDir = process.env.PLAYBOX_WEB_NPM ?? path.join(process.env.PLAYBOX_WEB_CACHE ??
  path.join(process.env.XDG_CACHE_HOME ?? path.join(os.homedir(), '.cache'), 'playbox-web'), 'npm');
const skip = (why) => { console.log(`Skipped: ${why}`); process.exit(77); };
if (!existsSync(chromium)) skip(`no chromium at ${chromium}`);
if (!site || !existsSync(path.join(site, 'playbox.wasm'))) skip('no web build (scripts/web-build.sh)');
let puppeteer;
try {
  puppeteer = createRequire(path.join(npmDir, 'x.js'))('puppeteer-core');
} catch {
  skip(`no puppeteer-core under ${npmDir} (scripts/web-deps.sh installs it)`);
}

const W = 540, H = 960;  // the viewport has the picture's shape: picture fractions map to it
// How long any wait for a state may take before the case fails, naming what it waited for: long
// enough for a software-drawn browser on a loaded machine, which may draw a frame a second.
const kPatienceMs = 90000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return ok; };

// --- the page -------------------------------------------------------------------------------

// The server, with what it answered so far: { method, path, status, bytes } (bytes of the body).
function serve(dir = site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(import.meta.dirname ?? path.dirname(new URL(import.meta.url).pathname), '../../web/serve.mjs'), dir, '0', '--log'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.answers = [];
    let pending = '';
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
      if (m) resolve({ server, url: m[0] });
      const lines = (pending + d).split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const a = /^(\S+) (\S+) (\d+) (\d+)$/.exec(line);
        if (a) server.answers.push({ method: a[1], path: a[2], status: +a[3], bytes: +a[4] });
      }
    });
    server.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
}

class Page {
  constructor(page, viewport) { Object.assign(this, { page, viewport }); }

  async open(url) {
    const started = Date.now();
    await this.page.goto(url);
    // Polled on every animation frame: the first frame's time is its navigation time.
    const firstFrameMs = await this.page.waitForFunction(() => {
      if (!(window.Module && Module.calledRun && Module._playbox_frames() > 0)) return 0;
      return performance.now();
    }, { polling: 'raf', timeout: kPatienceMs }).then((h) => h.jsonValue());
    return { firstFrameMs, wallMs: Date.now() - started };
  }
  // An object's world position, or null when there is none.
  position(name) {
    return this.page.evaluate((n) => {
      const out = Module._malloc(12);
      const found = Module.ccall('playbox_object_position', 'number', ['string', 'number'], [n, out]);
      const at = found ? Array.from(Module.HEAPF32.subarray(out >> 2, (out >> 2) + 3)) : null;
      Module._free(out);
      return at;
    }, name).then((p) => (p ? { x: p[0], y: p[1], z: p[2] } : null));
  }
  // The active scene; "" while the page's program has not started yet (a slow machine may still
  // be loading it when a case first asks).
  scene() {
    return this.page.evaluate(() => (window.Module && Module.calledRun
      ? Module.ccall('playbox_active_scene', 'string', [], []) : ''));
  }
  // What a UI label says ("" when there is none).
  text(name) {
    return this.page.evaluate((n) => Module.ccall('playbox_object_text', 'string', ['string'], [n]), name);
  }
  storedInt(key, missing = -1) {
    return this.page.evaluate((k, m) => Module.ccall('playbox_stored_int', 'number',
                                                     ['string', 'number'], [k, m]), key, missing);
  }
  // Where a UI object shows, in viewport pixels; null while it does not.
  centre(name) {
    return this.page.evaluate((n) => {
      const out = Module._malloc(8);
      const shown = Module.ccall('playbox_object_centre', 'number', ['string', 'number'], [n, out]);
      const at = shown ? [Module.HEAPF32[out >> 2], Module.HEAPF32[(out >> 2) + 1]] : null;
      Module._free(out);
      return at;
    }, name).then((f) => (f ? { x: f[0] * W, y: f[1] * H } : null));  // the 9:16 viewports
  }
  async waitFor(what, predicate, timeoutMs = kPatienceMs) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await predicate();
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  waitScene(name, timeoutMs) {
    return this.waitFor(`the scene "${name}"`, async () => (await this.scene()) === name, timeoutMs);
  }
  async click(x, y) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
    await sleep(40);  // a frame or two between press and release, as a hand gives
    await this.page.mouse.up();
  }
  async clickObject(name) {
    const at = await this.waitFor(`"${name}" to show`, () => this.centre(name));
    await this.click(at.x, at.y);
  }
  // Screenshots until the pixel at a point matches (a screen sliding in); the last one.
  shotWhen(file, what, x, y, matches, timeoutMs = kPatienceMs) {
    return this.shotUntil(file, (s) => matches(s.at(x, y)), timeoutMs);
  }
  // Screenshots until `ready(shot)` holds (the entrance animations settled, say) or the time is
  // up; the last one, which the caller's probes then judge.
  async shotUntil(file, ready, timeoutMs = kPatienceMs) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const s = await this.shot(file);
      if ((await ready(s)) || Date.now() > end) return s;
      await sleep(150);
    }
  }
  // The page as PNG, decoded in the browser into RGBA rows.
  async shot(file) {
    const png = await this.page.screenshot({ encoding: 'base64' });
    writeFileSync(file, Buffer.from(png, 'base64'));
    return this.decode(png);
  }
  // A PNG (base64) decoded in the browser into RGBA rows; the page's scale maps CSS points.
  async decode(png) {
    const b64 = await this.page.evaluate(async (data) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < px.length; i += 0x8000) s += String.fromCharCode(...px.subarray(i, i + 0x8000));
      return { b64: btoa(s), w: c.width, h: c.height };
    }, png);
    return new Shot(Buffer.from(b64.b64, 'base64'), b64.w, b64.h, b64.w / this.viewport.width);
  }
}

// Points are in viewport (CSS) pixels; `scale` is the device pixel ratio.
class Shot {
  constructor(rgba, w, h, scale) { Object.assign(this, { rgba, w, h, scale }); }
  // The mean colour of a small square around a point.
  at(cssX, cssY, half = 3) {
    const x = cssX * this.scale, y = cssY * this.scale;
    let r = 0, g = 0, b = 0, n = 0;
    for (let yy = Math.round(y) - half; yy <= Math.round(y) + half; yy++)
      for (let xx = Math.round(x) - half; xx <= Math.round(x) + half; xx++) {
        const i = (yy * this.w + xx) * 4;
        r += this.rgba[i]; g += this.rgba[i + 1]; b += this.rgba[i + 2]; n++;
      }
    return { r: r / n, g: g / n, b: b / n };
  }
  // How many pixels within `radius` of a point match.
  count(cssX, cssY, cssRadius, matches) {
    const x = cssX * this.scale, y = cssY * this.scale, radius = cssRadius * this.scale;
    let n = 0;
    for (let yy = Math.round(y - radius); yy <= y + radius; yy++)
      for (let xx = Math.round(x - radius); xx <= x + radius; xx++) {
        if ((xx - x) ** 2 + (yy - y) ** 2 > radius * radius) continue;
        const i = (yy * this.w + xx) * 4;
        if (matches({ r: this.rgba[i], g: this.rgba[i + 1], b: this.rgba[i + 2] })) n++;
      }
    return n;
  }
}

const rgb = (c) => `(${c.r.toFixed(0)}, ${c.g.toFixed(0)}, ${c.b.toFixed(0)})`;
function probe(shot, what, x, y, matches) {
  const c = shot.at(x, y);
  return check(matches(c), `${what} at (${x.toFixed(0)}, ${y.toFixed(0)}) is ${rgb(c)}`);
}
const purple = (c) => c.b > c.r + 40 && c.b > c.g + 60 && c.b > 120;    // the hub's backdrop
const gold = (c) => c.r > 220 && c.g > 160 && c.b < 110;                // the hub's video button
const green = (c) => c.g > c.r + 60 && c.g > c.b + 40;                  // the knife home's play
const grass = (c) => c.g > 160 && c.g > c.r + 30 && c.g > c.b + 60;
const cream = (c) => c.r > 200 && c.g > 180 && c.b > 130 && c.r > c.b + 8;  // hen and eggshell

// Quick throws: sooner or later one strikes a knife already in the wheel and the offer to go on
// shows; whether it did.
// Waits until `ready(shot)` holds, closing the host's interstitial advert whenever one covers
// the game (it may come a while after a game over); whether it held within the time.
// Its gold tag, its pale close button (beside their texts) and its dark backdrop.
const advert = (s) => gold(s.at(80, 185)) && s.at(180, 745).r > 200 && s.at(180, 745).b > 200 &&
  s.at(30, 30).r < 50 && s.at(30, 30).b < 70;
async function clearOfAdverts(p, file, ready, timeoutMs = kPatienceMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const s = await p.shot(file);
    if (await ready(s)) return true;
    if (advert(s)) await p.click(270, 745);
    await sleep(400);
  }
  return false;
}

// Taps are thrown only while a knife waits, so a slow page takes more of them: they go on for a
// time, not for a count.
async function throwUntilAKnifeFails(p, timeoutMs = 2 * kPatienceMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    await p.click(W / 2, H * 0.75);
    await sleep(60);
    if (await p.centre('OfferCanvas/AdsShowView/Panel/Skip')) return true;
  }
  return false;
}

// Presses a share button and waits for the browser to save the picture. When the host's advert
// comes over the game before the press took, it is closed and the button pressed again.
async function pressForDownload(p, dir, press, shotFile) {
  await press();
  const end = Date.now() + kPatienceMs;
  while (Date.now() < end) {
    const done = readdirSync(dir).filter((f) => !f.endsWith('.crdownload'));
    if (done.length) return { name: done[0], bytes: readFileSync(path.join(dir, done[0])) };
    if (advert(await p.shot(shotFile))) {
      await p.click(270, 745);
      await p.waitFor('the advert to close', async () => !advert(await p.shot(shotFile)));
      await press();
    }
    await sleep(400);
  }
  return null;
}

// A saved share: a PNG named as the game names it, of the picture's size, decoded for probes.
async function sharedPicture(p, file, name) {
  if (!check(file, 'the share offered no download')) return null;
  check(file.name === name, `the download is named "${file.name}", not "${name}"`);
  const png = file.bytes;
  const signature = png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  if (!check(signature && png.length > 1000, `the download (${png.length} bytes) is not a PNG picture`)) return null;
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20);
  check(w === W && h === H, `the shared picture is ${w} x ${h}, not the picture's ${W} x ${H}`);
  return p.decode(png.toString('base64'));
}

// --- the cases ------------------------------------------------------------------------------

// The start-up screen gives way to the hub, drawn as in the window.
async function startup(p, url, out) {
  const t = await p.open(url);
  console.log(`First frame ${t.firstFrameMs.toFixed(0)} ms after navigation (${t.wallMs} ms as seen from here)`);
  check((await p.scene()) === 'Launch', 'the page does not open on the start-up screen "Launch"');
  await p.waitScene('Main');
  const video = await p.waitFor('the video button to show',
                                () => p.centre('Canvas/MainMenuBackground/Featured/FreeMoney'));
  // The hub's entrance animations settle.
  const s = await p.shotUntil(path.join(out, 'hub.png'), (s) => purple(s.at(30, 560)) &&
    purple(s.at(510, 560)) && gold(s.at(video.x, video.y - 20)));
  probe(s, 'the backdrop left of the card', 30, 560, purple);
  probe(s, 'the backdrop right of the card', 510, 560, purple);
  probe(s, 'the video button', video.x, video.y - 20, gold);
}

// From the hub into the knife game (its button unlocked by the rating prompt the host draws in
// the canvas), played by clicks until a knife fails; the game-over payout raises the coins,
// which reach IndexedDB while the page stays open and survive a reload.
async function knife(p, url, out) {
  await p.open(url);
  await p.waitScene('Main');
  const coinsBefore = await p.storedInt('Coin', 0);
  await p.clickObject('Canvas/MainMenuBackground/Featured/More');
  const lock = 'Canvas/MainMenuBackground/Knife/Lock';
  await p.clickObject('Canvas/MainMenuBackground/Knife');
  // The button opens the knife home, or, while it is locked, asks for a rating on the host's
  // screen, which answers with its green button.
  let rating = null;
  await p.waitFor('the knife home or the rating screen', async () => {
    if ((await p.scene()) === '1.Home') return true;
    const s = await p.shot(path.join(out, 'rating.png'));
    if (green(s.at(470, 872))) rating = s;
    return rating;
  });
  if (rating) {
    probe(rating, "the rating screen's accept button", 470, 872, green);
    await p.click(395, 885);
    await p.waitFor('the lock to go after the rating', async () => !(await p.centre(lock)));
    await p.clickObject('Canvas/MainMenuBackground/Knife');
  }
  await p.waitScene('1.Home');
  const play = await p.waitFor('the play button to show', () => p.centre('Play'));
  const home = await p.shotWhen(path.join(out, 'knife-home.png'), 'the play button', play.x, play.y, green);
  probe(home, 'the play button', play.x, play.y, green);
  await p.clickObject('Play');
  await p.waitScene('1.Game');
  if (!check(await throwUntilAKnifeFails(p), 'no knife failed while throwing')) return;
  await p.shot(path.join(out, 'knife-offer.png'));
  await p.clickObject('OfferCanvas/AdsShowView/Panel/Skip');
  const paidAt = await p.waitFor('the game-over payout', async () =>
    ((await p.storedInt('Coin', 0)) > coinsBefore ? Date.now() : 0));
  const coins = await p.storedInt('Coin', 0);
  console.log(`Coins ${coinsBefore} -> ${coins}`);
  await p.shot(path.join(out, 'knife-over.png'));
  // The copy to IndexedDB follows on its own (the page copies what a frame changed), without
  // waiting for the page to hide: it must arrive while the page stays visible.
  const synced = await p.waitFor('the stored settings to reach IndexedDB', async () => {
    const s = await p.page.evaluate(() => document.visibilityState === 'visible' &&
      Module.storeSync.failures === 0 && Module.storeSync.syncedAt > 0 && !Module.storeSync.busy &&
      Module.ccall('playbox_stored_int', 'number', ['string', 'number'], ['Coin', 0]));
    return s === coins ? Date.now() : 0;
  });
  console.log(`The coins reached IndexedDB ${synced - paidAt} ms after the payout was seen`);
  check(await p.page.evaluate(() => document.visibilityState === 'visible'),
        'the page was hidden while the coins were copied to IndexedDB');
  await p.page.reload();
  await p.waitFor('the reloaded page', () => p.page.evaluate(() => !!(window.Module && Module.calledRun)));
  await p.waitScene('Main');
  check((await p.storedInt('Coin', 0)) === coins, `after the reload the coins are ${await p.storedInt('Coin', 0)}, not ${coins}`);
  const hub = await p.shotWhen(path.join(out, 'hub-after-reload.png'), 'the hub', 30, 560, purple);
  probe(hub, 'the backdrop', 30, 560, purple);
  // A link cannot run the settings command on the player's store.
  await p.open(url + '?a=settings&a=clear&a=--data-dir&a=/tmp');
  await p.waitScene('Main');
  check((await p.storedInt('Coin', 0)) === coins, `a link with "settings clear" left ${await p.storedInt('Coin', 0)} coins, not ${coins}`);
}

// The hen lays an egg where the player clicks: after a touch far away has moved her off, the
// clicked place shows an eggshell where there was grass, and she stands where the finger was.
async function chicken(p, url, out) {
  await p.open(url + '?a=--scene&a=Chicken');
  await p.waitScene('Chicken');
  const a = { x: 120, y: 820 }, b = { x: 430, y: 640 };
  const before = await p.shotWhen(path.join(out, 'chicken-before.png'), 'the farmyard', a.x, a.y, grass);
  check(before.count(a.x, a.y, 40, cream) === 0, 'the first place already shows cream before any click');
  probe(before, 'the grass', a.x, a.y, grass);
  // Each step waits for what it brings, not for a time: an egg hatches a few seconds after it
  // is laid, so the finger follows as soon as the first egg shows.
  await p.click(a.x, a.y);
  await p.shotUntil(path.join(out, 'chicken-laid.png'), (s) => s.count(a.x, a.y, 40, cream) > 80);
  await p.page.touchscreen.tap(b.x, b.y);
  const after = await p.shotUntil(path.join(out, 'chicken-after.png'),
                                  (s) => s.count(b.x, b.y, 60, cream) > 200);
  check(after.count(a.x, a.y, 40, cream) > 80, 'no egg shows where the first click was');
  check(after.count(b.x, b.y, 60, cream) > 200, 'neither hen nor egg shows where the finger was');
  probe(after, 'the untouched grass', 300, 920, grass);
}

// A window of another shape on a high-density screen: the picture is letterboxed between bars
// in the backdrop colour, the meshes (drawn multisampled, then resolved into the canvas) show
// in their colours, and WebGL reports no error.
async function gallery(p, url, out) {
  await p.open(url + '?a=--scene&a=Gallery');
  await p.waitScene('Gallery');
  const { width: vw, height: vh } = p.viewport;
  const ph = Math.min(vh, vw * 16 / 9), pw = ph * 9 / 16;  // the largest 9:16 box, centred
  const box = { x: (vw - pw) / 2, y: (vh - ph) / 2, w: pw, h: ph };
  const at = (fx, fy) => [box.x + fx * box.w, box.y + fy * box.h];
  const dark = (c) => c.b > c.r && c.r < 90 && c.g < 80;
  // The cube turns and is checkered light and dark red: either square is the cube.
  const probes = [
    ['the left bar', box.x / 2, vh / 2, dark],
    ['the right bar', vw - box.x / 2, vh / 2, dark],
    ['the red cube', ...at(80 / 540, 385 / 960), (c) => c.r > 90 && c.r > c.g + 40 && c.r > c.b + 30],
    ['the green sphere', ...at(210 / 540, 380 / 960), (c) => c.g > 150 && c.g > c.r + 60],
    ['the blue cylinder', ...at(330 / 540, 380 / 960), (c) => c.b > 150 && c.b > c.r + 80],
    ['the white panel', ...at(300 / 540, 790 / 960), (c) => c.r > 230 && c.g > 230 && c.b > 230],
  ];
  // The first frames may still be loading pictures: the shot that shows the scene drawn.
  const s = await p.shotUntil(path.join(out, 'gallery.png'),
                              (s) => probes.every(([, x, y, matches]) => matches(s.at(x, y))));
  check(s.scale === 2, `the screenshot is at ${s.scale}x, not the screen's 2x`);
  for (const [what, x, y, matches] of probes) probe(s, what, x, y, matches);
}

// The knife game's share on its game-over panel: the browser saves the frame as screenshot.png,
// showing the panel's buttons where the page shows them.
async function share_knife(p, url, out) {
  await p.open(url + '?a=--scene&a=1.Game');
  await p.waitScene('1.Game');
  if (!check(await throwUntilAKnifeFails(p), 'no knife failed while throwing')) return;
  await p.clickObject('OfferCanvas/AdsShowView/Panel/Skip');
  const panel = 'GameOverCanvas/GameOverView/Panel/';
  const restart = await p.waitFor('the game-over panel', () => p.centre(panel + 'Restart'));
  const shown = await clearOfAdverts(p, path.join(out, 'knife-before-share.png'),
                                     (s) => green(s.at(restart.x, restart.y + 20)));
  if (!check(shown, 'the game-over panel does not show')) return;
  check(readdirSync(p.downloads).length === 0, 'a download arrived before the share was pressed');
  const file = await pressForDownload(p, p.downloads, () => p.clickObject(panel + 'Share'),
                                      path.join(out, 'knife-sharing.png'));
  const picture = await sharedPicture(p, file, 'screenshot.png');
  if (!picture) return;
  probe(picture, 'the restart button in the shared picture', restart.x, restart.y + 20, green);
  const page = await p.shot(path.join(out, 'knife-shared-page.png'));
  for (const [x, y] of [[W / 2, 150], [60, 480], [W / 2, 560]]) {
    const a = picture.at(x, y), b = page.at(x, y);
    check(Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b) < 60,
          `the shared picture shows ${rgb(a)} at (${x}, ${y}) where the page shows ${rgb(b)}`);
  }
}

// The zig-zag game's share from its game-over screen (the award button): the frame is saved as
// screenshot.png, the pink award button in it.
const pink = (c) => c.r > 200 && c.b > 110 && c.g < c.r - 50 && c.b < c.r - 20;  // award button
async function share_zigzag(p, url, out) {
  await p.open(url + '?a=--scene&a=VodUdid');
  await p.waitScene('VodUdid');
  await p.clickObject('Canvas/PlayBtn/Button');
  // No turn is taken: the ball runs off the lane, the revive offer runs out and the game-over
  // screen follows. The award button is pressed once it has settled: shown, pink, and where it
  // was in the shot before.
  let award = null;
  const settled = async (s) => {
    const at = await p.centre('ButtonawardBtn');
    const still = at && award && Math.hypot(at.x - award.x, at.y - award.y) < 1;
    award = at;
    return still && s.count(at.x, at.y, 36, pink) > 300;
  };
  const shotFile = path.join(out, 'zigzag-before-share.png');
  const shown = await clearOfAdverts(p, shotFile, settled);
  if (!check(shown, 'the game-over screen does not show the award button')) return;
  check(readdirSync(p.downloads).length === 0, 'a download arrived before the share was pressed');
  const file = await pressForDownload(p, p.downloads, async () => {
    if (!(await clearOfAdverts(p, shotFile, settled))) throw new Error('timed out waiting for the award button');
    await p.click(award.x, award.y);
  }, shotFile);
  const picture = await sharedPicture(p, file, 'screenshot.png');
  if (!picture) return;
  const n = picture.count(award.x, award.y, 36, pink);
  check(n > 300, `the award button shows ${n} pink pixels in the shared picture`);
}

// The voice bird listens to the microphone the browser grants: a loud tone lifts it in flight,
// near silence lets it fall. Chromium's fake device plays the WAV in; its fake prompt says yes.
async function voice(p, url, out, loud) {
  await p.open(url + '?a=--scene&a=SoundBird');
  await p.waitScene('SoundBird');
  const permission = await p.page.evaluate(async () =>
    (await navigator.permissions.query({ name: 'microphone' })).state);
  check(permission === 'granted', `the microphone permission is "${permission}"`);
  // The host asks first, on its own screen; its yes lets the game go on.
  const sheet = await p.shotWhen(path.join(out, 'permission.png'), 'the permission screen', 470, 872, green);
  probe(sheet, "the permission screen's allow button", 470, 872, green);
  await p.click(395, 885);
  await p.shotUntil(path.join(out, 'permission-closed.png'), (s) => !green(s.at(470, 872)));
  await p.clickObject('ButtonStart');
  await p.waitFor('the start button to go', async () => !(await p.centre('ButtonStart')));
  const start = await p.position('Flappy');
  if (!check(start, 'no bird "Flappy"')) return;
  await p.click(W / 2, H * 0.55);  // voice mode: any tap after start begins the flight
  // Watched until the bird has gone as far as the case needs (or the bird is gone), however
  // many frames the page draws meanwhile.
  let highest = start.y, lowest = start.y;
  const far = () => (loud ? highest - start.y > 3 : start.y - lowest > 1);
  for (const end = Date.now() + kPatienceMs; Date.now() < end && !far();) {
    await sleep(100);
    const at = await p.position('Flappy');
    if (!at) break;
    highest = Math.max(highest, at.y);
    lowest = Math.min(lowest, at.y);
  }
  console.log(`The bird from ${start.y.toFixed(2)}: highest ${highest.toFixed(2)}, lowest ${lowest.toFixed(2)}`);
  await p.shot(path.join(out, loud ? 'voice-loud.png' : 'voice-quiet.png'));
  // The tap that begins the flight lifts the bird once, under a unit; a voice keeps lifting it.
  if (loud) {
    check(highest - start.y > 3, `the loud tone lifted the bird only ${(highest - start.y).toFixed(2)}`);
  } else {
    // The waiting bird bobs within half a unit: falling further shows the flight began.
    check(start.y - lowest > 1, `the bird fell only ${(start.y - lowest).toFixed(2)} in silence`);
    check(highest - start.y < 1.5, `near silence lifted the bird ${(highest - start.y).toFixed(2)}`);
  }
}
const voice_loud = (p, url, out) => voice(p, url, out, true);
const voice_quiet = (p, url, out) => voice(p, url, out, false);

// A tone of 20 s for the fake microphone (chromium loops it), made with sox, after `quiet`
// seconds of silence: the game measures the room while its start screen shows, and a tone
// already sounding then is the room's own hum, which a voice must rise above.
function toneFile(out, volume, quiet = 0) {
  const file = path.join(out, `tone-${volume}.wav`);
  const r = spawnSync('sox', ['-n', '-r', '48000', '-c', '1', '-b', '16', file, 'synth', '20', 'sine', '440',
                              'vol', String(volume), 'pad', String(quiet), '0']);
  if (r.error || r.status !== 0) skip('no sox to make the microphone recording');
  return file;
}


// --- the page on a phone ------------------------------------------------------------------------

// Polled until `what` holds in the page, with its last value in the message.
async function pageWait(page, what, fn, timeoutMs = kPatienceMs, ...args) {
  try {
    return await (await page.waitForFunction(fn, { polling: 100, timeout: timeoutMs }, ...args)).jsonValue();
  } catch {
    throw new Error(`timed out waiting for ${what}`);
  }
}
const audioState = (page) => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
const shown = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0;
}, id);

// Touch only, with the browser's own rule that sound starts from a gesture: a tap starts the
// sound, a hidden page suspends it and showing it again resumes it. The 3x phone is drawn at
// no more than 2x.
async function phone_sound(p, url, out) {
  // Nothing here may call into the page before the tap: the test tool's calls count as a
  // gesture. The page reports its scene and sound on the console instead.
  let scene = '', sound = 'none';
  p.page.on('console', (m) => {
    const r = /^probe scene=(\S*) sound=(\S*)$/.exec(m.text());
    if (r) [scene, sound] = [r[1], r[2]];
  });
  await p.page.evaluateOnNewDocument(() => setInterval(() => {
    const M = window.Module;
    if (!(M && M.calledRun)) return;
    console.log(`probe scene=${M.ccall('playbox_active_scene', 'string', [], [])} sound=${M.SDL2?.audioContext?.state ?? 'none'}`);
  }, 100));
  await p.page.goto(url);
  await p.waitFor('the hub (from the page\'s own report)', () => scene === 'Main' && sound !== 'none');
  await sleep(500);
  check(sound === 'suspended', `before any gesture the sound is "${sound}"`);
  await p.page.touchscreen.tap(20, 20);  // the hub's backdrop: a touch that presses nothing
  const running = await p.waitFor('the sound to run after a tap', () => sound === 'running').catch(() => false);
  check(running, `after a tap the sound is "${sound}"`);
  const density = await p.page.evaluate(() => Module.canvas.width / Module.canvas.getBoundingClientRect().width);
  check(density <= 2.001 && density >= 0.999, `the 3x phone is drawn at ${density.toFixed(2)}x`);
  await p.shot(path.join(out, 'phone-hub.png'));
  // Hidden: the game's sound stops with its frames.
  const other = await p.page.browser().newPage();
  await other.bringToFront();
  const hidden = await p.page.evaluate(() => document.visibilityState);
  if (check(hidden === 'hidden', `behind another tab the page is "${hidden}"`)) {
    await p.waitFor('the sound to suspend while hidden', async () =>
      (await audioState(p.page)) === 'suspended').catch(() => check(false, 'a hidden page plays on'));
  }
  await other.close();
  await p.page.bringToFront();
  await p.waitFor('the sound to resume when shown', async () =>
    (await audioState(p.page)) === 'running').catch(() => check(false, 'the shown page stays silent'));
}

// The hub's video reward under a host that answers at once: the coins it pays, read as soon as
// the page has them (polled in the page, so a case can act within a frame or two).
async function earnVideoReward(p) {
  const before = await p.storedInt('Bill', 0);
  await p.clickObject('Canvas/MainMenuBackground/Featured/FreeMoney');
  await pageWait(p.page, 'the video reward', (b) =>
    Module.ccall('playbox_stored_int', 'number', ['string', 'number'], ['Bill', 0]) > b, kPatienceMs, before);
  return p.storedInt('Bill', 0);
}
// Another tab of the same browser (the same profile), of the same size.
async function anotherPage(p) {
  const page = await p.page.browser().newPage();
  await page.setViewport(p.viewport);
  return new Page(page, p.viewport);
}

// Two tabs of one profile: the second says the game is open in the first and offers to play
// there; taking over, the first saves and stops, and the second starts with the first's coins.
async function two_tabs(p, url, out) {
  const link = url + '?a=--host&a=auto-yes';
  await p.open(link);
  await p.waitScene('Main');
  const coins = await earnVideoReward(p);
  const second = await anotherPage(p);
  await second.page.goto(link);
  await pageWait(second.page, 'the other-tab screen', () => {
    const e = document.getElementById('other');
    return e && getComputedStyle(e).display !== 'none';
  });
  check(!(await second.page.evaluate(() => !!(window.Module && Module.calledRun))),
        'the second tab started the game beside the first');
  await second.shot(path.join(out, 'other-tab.png'));
  await second.page.click('#playHere');
  await pageWait(second.page, 'the game to start in the second tab', () =>
    !!(window.Module && Module.calledRun && Module._playbox_frames() > 0));
  await second.waitScene('Main');
  check((await second.storedInt('Bill', 0)) === coins,
        `the second tab has ${await second.storedInt('Bill', 0)} coins, not the first's ${coins}`);
  await pageWait(p.page, 'the first tab to stop', () => {
    const e = document.getElementById('other');
    return e && getComputedStyle(e).display !== 'none' && !(window.Module && Module.calledRun);
  });
  await second.page.close();
}

// No storage: blocked site data and a browser without IndexedDB. The game plays, the page says
// once that progress will not be kept, and the console is not flooded.
async function storage_blocked(p, url, out) {
  for (const [what, block] of [
    ['blocked site data', () => {
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    }],
    ['no IndexedDB', () => { Object.defineProperty(window, 'indexedDB', { get: () => undefined }); }],
  ]) {
    const q = await anotherPage(p);
    const page = q.page;
    let messages = 0;
    page.on('console', () => messages++);
    page.on('pageerror', (e) => failures.push(`${what}: page error: ${e.message}`));
    await page.evaluateOnNewDocument(block);
    await q.open(url);
    await q.waitScene('Main');
    const note = await pageWait(page, `the notice (${what})`, () =>
      document.querySelector('.notice[data-key=storage]')?.textContent ?? '').catch(() => '');
    check(/无法保存/.test(note), `${what}: the page does not say that progress will not be kept ("${note}")`);
    const counted = messages;
    await sleep(3000);
    check(messages - counted < 4, `${what}: ${messages - counted} console messages in 3 s of play`);
    check(await page.evaluate(() => document.querySelectorAll('.notice').length) === 1, `${what}: the notice shows more than once`);
    const s = await q.shotWhen(path.join(out, `no-storage-${what.replace(/ /g, '-')}.png`), 'the hub', 30, 560, purple);
    probe(s, `${what}: the hub's backdrop`, 30, 560, purple);
    await page.close();
  }
}

// An English browser: the page and the game speak English; a link may still ask for Chinese.
async function english(p, url, out) {
  await p.open(url);
  await p.waitScene('Main');
  check((await p.page.evaluate(() => document.title)) === 'Playbox', 'the page\'s title is not English');
  const title = 'Canvas/MainMenuBackground/Title';
  check((await p.text(title)) === 'Playbox', `the hub's title reads "${await p.text(title)}"`);
  const progress = await p.page.evaluate(() => document.getElementById('progress').textContent);
  check(progress === 'Loading…', `the page's loading text reads "${progress}"`);
  await p.page.close();
  const q = await anotherPage(p);
  await q.open(url + '?a=--lang&a=zh');
  await q.waitScene('Main');
  check((await q.text(title)) === '游戏盒子', `with --lang zh the hub's title reads "${await q.text(title)}"`);
  await q.shotWhen(path.join(out, 'hub-zh.png'), 'the hub', 30, 560, purple);
}

// Coins earned and the page closed at once: they are in IndexedDB when it opens again.
async function close_after_purchase(p, url, out) {
  const link = url + '?a=--host&a=auto-yes';
  await p.open(link);
  await p.waitScene('Main');
  const coins = await earnVideoReward(p);
  await sleep(100);  // within a tenth of a second of the reward
  await p.page.close();
  const again = await anotherPage(p);
  await again.open(url);
  await again.waitScene('Main');
  check((await again.storedInt('Bill', 0)) === coins,
        `after closing the page the coins are ${await again.storedInt('Bill', 0)}, not ${coins}`);
}

// The browser's back is the game's back key: from a game it returns to the hub, and the page
// stays.
async function back(p, url, out) {
  await p.open(url + '?a=--scene&a=Chicken');
  await p.waitScene('Chicken');
  await sleep(500);
  const at = p.page.url();
  // A player has touched the page before going back (browsers skip history entries of pages
  // never touched).
  await p.page.touchscreen.tap(W / 2, H * 0.8);
  await sleep(300);
  await p.page.goBack();
  await p.waitScene('Main').catch(() => check(false, `back left the game in "${'Chicken'}"`));
  check(p.page.url() === at, `back left the page for ${p.page.url()}`);
  await sleep(300);
  await p.page.touchscreen.tap(20, 20);
  await sleep(300);
  await p.page.goBack();  // a second back is the hub's own: still the page
  await sleep(800);
  check(p.page.url() === at, `a second back left the page for ${p.page.url()}`);
}

// A phone on its side: the picture as tall as the screen and a hint to turn it; a link with a
// scene that does not exist says so; the loading screen has the start-up screen's look.
async function landscape(p, url, out) {
  const start = await p.page.goto(url, { waitUntil: 'domcontentloaded' });
  check(start.ok(), 'the page does not load');
  const loading = await p.shot(path.join(out, 'loading.png'));
  probe(loading, 'the loading screen backdrop', 10, 10, (c) => c.b > c.r && c.b > 60 && c.r < 80);
  await p.waitScene('Main');
  await p.waitFor('the hint to turn the phone', () => shown(p.page, 'turn'))
    .catch(() => check(false, 'no hint to turn the phone'));
  const { width: vw, height: vh } = p.viewport;
  const pw = vh * 9 / 16;
  const s = await p.shotUntil(path.join(out, 'landscape.png'), (s) =>
    purple(s.at(vw / 2, vh * 0.5)) && purple(s.at((vw - pw) / 2 + 6, vh * 0.5)));
  probe(s, 'the hub in the middle', vw / 2, vh * 0.5, purple);
  probe(s, 'the picture at its left edge', (vw - pw) / 2 + 6, vh * 0.5, purple);
  await p.page.goto(url + '?a=--scene&a=NoSuchScene');
  const why = await pageWait(p.page, 'the page to say what was wrong', () => {
    const e = document.getElementById('stopped');
    return e && getComputedStyle(e).display !== 'none' ? document.getElementById('stoppedWhy').textContent : '';
  }).catch(() => '');
  check(why.includes('NoSuchScene'), `an unknown scene shows "${why}"`);
  await p.shot(path.join(out, 'unknown-scene.png'));
}

// The GL context lost (a phone under memory pressure, an app switch) and given back: the
// frame looks as before, pictures and all.
async function context_lost(p, url, out) {
  await p.open(url);
  await p.waitScene('Main');
  // The hub settled: the backdrop and the video button drawn.
  const settled = async (file) => {
    const video = await p.waitFor('the video button to show',
                                  () => p.centre('Canvas/MainMenuBackground/Featured/FreeMoney'));
    return p.shotUntil(file, (s) => purple(s.at(30, 560)) && gold(s.at(video.x, video.y - 20)));
  };
  const probes = async (s, when) => {
    probe(s, `${when}: the backdrop`, 30, 560, purple);
    const video = await p.centre('Canvas/MainMenuBackground/Featured/FreeMoney');
    if (check(video, `${when}: the video button is not shown`)) probe(s, `${when}: the video button`, video.x, video.y - 20, gold);
  };
  await probes(await settled(path.join(out, 'before-loss.png')), 'before');
  const frames = await p.page.evaluate(async () => {
    const gl = Module.canvas.getContext('webgl2');
    const ext = gl.getExtension('WEBGL_lose_context');
    ext.loseContext();
    await new Promise((r) => setTimeout(r, 600));
    const during = Module._playbox_frames();
    ext.restoreContext();
    return during;
  });
  await p.waitFor('frames after the context came back', async () =>
    (await p.page.evaluate(() => Module._playbox_frames())) > frames + 30);
  await probes(await settled(path.join(out, 'after-restore.png')), 'after the context came back');
}

// Installed and offline: after a first visit the service worker holds every file, and with the
// network off (and the server gone) the page starts again and plays.
async function offline(p, url, out, server) {
  await p.open(url);
  await p.waitScene('Main');
  const files = await pageWait(p.page, 'the offline copy', async () => {
    const reg = await navigator.serviceWorker.ready;
    if (!reg.active || !navigator.serviceWorker.controller) return 0;
    const names = await caches.keys();
    if (names.length !== 1) return 0;
    const kept = await (await caches.open(names[0])).keys();
    return kept.length >= 8 ? kept.length : 0;
  });
  console.log(`The offline copy holds ${files} files`);
  server.kill();
  await p.page.setOfflineMode(true);
  const t = await p.open(url + '?a=--scene&a=Chicken');
  console.log(`Offline first frame ${t.firstFrameMs.toFixed(0)} ms after navigation`);
  await p.waitScene('Chicken');
  const s = await p.shotWhen(path.join(out, 'offline-chicken.png'), 'the farmyard', 300, 920, grass);
  probe(s, 'the grass, offline', 300, 920, grass);
}

// A new player's first visit on a phone: all it downloads, up to its offline copy being whole,
// fits in 5 MB as served (gzip), with no file downloaded twice (the service worker keeps what
// the page has just downloaded); the next visit downloads nothing again.
async function download(p, url, out, server) {
  await p.open(url);
  await p.waitScene('Main');
  await pageWait(p.page, 'the offline copy', async () => {
    const reg = await navigator.serviceWorker.ready;
    if (!reg.active || !navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
  });
  const first = server.answers.filter((a) => a.status === 200);
  const total = first.reduce((sum, a) => sum + a.bytes, 0);
  console.log(`The first visit downloaded ${(total / 1e6).toFixed(2)} MB: ` +
              first.map((a) => `${a.path} ${(a.bytes / 1e6).toFixed(2)}`).join(', '));
  check(total <= 5e6, `the first visit downloaded ${(total / 1e6).toFixed(2)} MB, over 5 MB`);
  const twice = first.filter((a, i) => first.findIndex((b) => b.path === a.path) !== i);
  check(!twice.length, `the first visit downloaded again: ${twice.map((a) => a.path).join(', ')}`);
  const seen = server.answers.length;
  await p.open(url);
  await p.waitScene('Main');
  const again = server.answers.slice(seen).filter((a) => a.status === 200 && a.bytes > 0);
  check(!again.length, `the next visit downloaded again: ${again.map((a) => a.path).join(', ')}`);
}

// A new build on the server while the game runs: it is fetched in the background and used
// from the next start, never in the game already open (a copy of the site stands in for the
// server's, so the build can change under it).
async function update(p, url, out) {
  const copy = path.join(out, 'site');
  cpSync(site, copy, { recursive: true });
  const { server: copyServer, url: copyUrl } = await serve(copy);
  try {
    const offlineCopy = () => pageWait(p.page, 'the offline copy', async () => {
      const reg = await navigator.serviceWorker.ready;
      return !!(reg.active && navigator.serviceWorker.controller);
    });
    await p.open(copyUrl);
    await offlineCopy();
    const marker = '<!-- the next build -->';
    writeFileSync(path.join(copy, 'index.html'), readFileSync(path.join(copy, 'index.html'), 'utf8') + marker);
    const worker = readFileSync(path.join(copy, 'sw.js'), 'utf8').replace(/const VERSION = "([^"]*)"/, 'const VERSION = "$1-next"');
    writeFileSync(path.join(copy, 'sw.js'), worker);
    await p.open(copyUrl);
    await pageWait(p.page, 'the next build to wait in the background', async () =>
      !!(await navigator.serviceWorker.getRegistration())?.waiting);
    const html = () => p.page.evaluate(() => fetch('index.html').then((r) => r.text()));
    check(!(await html()).includes(marker), 'the next build took over the open game');
    await p.page.close();
    const next = await anotherPage(p);
    p.page = next.page;
    await next.open(copyUrl);
    await pageWait(next.page, 'the next build to take over at the next start', async () =>
      (await fetch('index.html').then((r) => r.text())).includes('<!-- the next build -->'))
      .catch(() => check(false, 'the next start still runs the old build'));
    await next.waitScene('Main');
  } finally {
    copyServer.kill();
  }
}

// --- run ------------------------------------------------------------------------------------

const cases = { english, startup, knife, chicken, gallery, share_knife, share_zigzag, voice_loud, voice_quiet,
                phone_sound, two_tabs, storage_blocked, close_after_purchase, back, landscape, context_lost, offline,
                update, download };
// A phone held upright and on its side, touch only.
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const phoneSideways = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const viewports = {
  gallery: { width: 800, height: 900, deviceScaleFactor: 2 },
  chicken: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true },
  back: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true },
  phone_sound: phone,
  landscape: phoneSideways,
  download: phone,
};
if (!cases[which]) {
  console.error(`usage: browser_test.mjs SITE_DIR (${Object.keys(cases).join(' | ')})`);
  process.exit(2);
}
const out = mkdtempSync(path.join(os.tmpdir(), `playbox-web-${which}-`));
const profile = path.join(out, 'profile');  // a fresh browser: empty IndexedDB
const downloads = path.join(out, 'downloads');
mkdirSync(downloads);
// The fake microphone: chromium's prompt answered yes, the device playing a sox recording.
const microphone = (volume, quiet) => ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                                       `--use-file-for-fake-audio-capture=${toneFile(out, volume, quiet)}`];
// The loud tone starts 2.5 s after the microphone opens, once the start screen has gone.
const caseArgs = { voice_loud: () => microphone(0.8, 2.5), voice_quiet: () => microphone(0.001),
                   english: () => ['--lang=en-US', '--accept-lang=en-US'] };
const extraArgs = caseArgs[which] ? caseArgs[which]() : [];
const { server, url } = await serve();
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile,
  // The page follows the browser's language: the cases read the Chinese screens.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--lang=zh-CN', '--accept-lang=zh-CN',
         // The phone's case keeps the browsers' own rule: sound only after a gesture.
         `--autoplay-policy=${which === 'phone_sound' ? 'document-user-activation-required' : 'no-user-gesture-required'}`,
         ...extraArgs],
});
try {
  const page = await browser.newPage();
  const viewport = viewports[which] ?? { width: W, height: H, deviceScaleFactor: 1 };
  await page.setViewport(viewport);
  // Downloads land in the run's own folder, where the share cases look for them.
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  // Errors, and what WebGL and the renderer log about failed GL calls.
  page.on('console', (m) => {
    if (process.env.PLAYBOX_WEB_LOG) console.log(`console: ${m.text()}`);
    // The context-loss case loses it on purpose, and the browser says so.
    if (which === 'context_lost' && /CONTEXT_LOST_WEBGL/.test(m.text())) return;
    if (m.type() === 'error' || /GL_INVALID|GL error|WebGL:/.test(m.text()))
      failures.push(`console: ${m.text()}`);
  });
  const p = new Page(page, viewport);
  p.downloads = downloads;
  await cases[which](p, url, out, server);
} catch (e) {
  failures.push(String(e.stack ?? e));
} finally {
  await browser.close();
  server.kill();
}
if (failures.length) {
  console.error(`Failed (screenshots in ${out}):\n  ` + failures.join('\n  '));
  process.exit(1);
}
if (process.env.PLAYBOX_WEB_KEEP) console.log(`Screenshots in ${out}`);
else rmSync(out, { recursive: true, force: true });
console.log(`${which}: passed`);
