// The browser test of the web build: Debian's chromium, headless, as a phone
// (390x844 CSS pixels, touch, device pixel ratio 3), against build-web/
// served on 127.0.0.1. It taps through the loading view, the main menu, the
// world map, level 1 and play, bursts groups until the level is won, reloads
// the page and checks that the progress survived. The site's settings name
// advert units that the same server serves (a creative's JSON and its
// picture, fetched by the game through the browser's fetch), so a banner shows
// and full-screen adverts cover the game before and after the match until
// their close control is tapped. The settings point the game at a real
// leaderboard server on another port (scripts/server-dev.sh: keoburst-server
// beside a throw-away PostgreSQL cluster), so the match, played for the
// global board, asks for its ticket and sends its record through the
// browser's fetch across origins, and the server's replay of it must come to
// the score the page showed. The game's state is read through the page's
// debug hook Module.dumpState().
//
//   node web/test/phone_test.js BUILD_DIR OUT_DIR
// OUT_DIR gets the screenshots (menu, board mid-burst) and measures.json.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {execFileSync, spawn} = require('child_process');
const http = require('http');
const puppeteer = require('puppeteer-core');
const {start} = require('../serve.js');

const buildDir = path.resolve(process.argv[2] || 'build-web');
const outDir = path.resolve(process.argv[3] || path.join(buildDir, 'phone-test'));
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const small = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const sideways = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};
const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
let server = null, siteDir = null;
const REF_W = 480, REF_H = 800; // the game's reference frame

const pageErrors = [];
function log(text) { console.log(`phone-test: ${text}`); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function dump(page) {
  const text = await page.evaluate(() => (window.Module && Module.dumpState ? Module.dumpState() : 'null'));
  return JSON.parse(text);
}

const covered = (d) => d && d.ads && d.ads.service && d.ads.service.covers_game;
let advertsClosed = 0;

/// Polls the dump until `test(dump)` holds; returns that dump. An advert
/// that covers the game meanwhile is closed by its close control once that
/// shows, as a player would.
async function waitFor(page, what, test, timeoutMs = 20000, view = phone) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    try {
      last = await dump(page);
      if (last && test(last)) return last;
      if (covered(last) && shown(last, 'AdClose')) {
        const [x, y, w, h] = shown(last, 'AdClose').rect;
        await tapAt(page, x + w / 2, y + h / 2, view);
        advertsClosed++;
        for (let i = 0; i < 100 && covered(await dump(page)); i++) await sleep(50);
      }
    } catch (e) {
      if (e instanceof assert.AssertionError) throw e;
      /* the page is (re)loading */
    }
    await sleep(50);
  }
  const detail = last ? {scene: last.scene, score: last.game_data.Score, board: last.board && {...last.board, cells: undefined},
    store: last.store, adverts: last.ads && {...last.ads.service, banner: last.ads.banner},
    advertObjects: (last.advert_objects || []).filter((o) => o.rect).map((o) => o.name), objects: last.objects.map((o) => o.name + (o.text ? `=${o.text}` : '')).slice(0, 60), log: last.log} : null;
  if (detail) detail.log = [...new Set(detail.log)];
  throw new Error(`timed out waiting for ${what}: ${JSON.stringify(detail)}`);
}

/// A shown object of the game's screens or of the advert overlay drawn over them.
const shown = (d, name) =>
  [...d.objects, ...(d.advert_objects || [])].find((o) => o.name === name && o.rect && o.enabled !== false);

/// A reference-frame pixel to the page's CSS pixels: the frame is letterboxed
/// into the canvas, which fills the viewport.
function toPage(x, y, view = phone) {
  const s = Math.min(view.width / REF_W, view.height / REF_H);
  return {x: (view.width - REF_W * s) / 2 + x * s, y: (view.height - REF_H * s) / 2 + y * s};
}

async function tapAt(page, x, y, view = phone) {
  const p = toPage(x, y, view);
  await page.touchscreen.tap(p.x, p.y);
}

async function press(page, name, timeoutMs, view = phone) {
  const d = await waitFor(page, `button ${name}`, (d) => shown(d, name), timeoutMs, view);
  const [x, y, w, h] = shown(d, name).rect;
  await tapAt(page, x + w / 2, y + h / 2, view);
  return d;
}

/// A fresh profile's first match opens on the rules card: it is closed by a
/// tap, as a player would, once no advert covers it, and stays seen.
async function closeRulesCard(page, view = phone) {
  const d = await waitFor(page, 'the rules card of the first match', (x) => shown(x, 'HelpClose') && !covered(x),
    30000, view);
  const [x, y, w, h] = shown(d, 'HelpClose').rect;
  await tapAt(page, x + w / 2, y + h / 2, view);
  await waitFor(page, 'the rules card to close', (x) => !shown(x, 'HelpClose') && x.store.HELP_SEEN === 1, 5000, view);
}

function cells(d) {
  const out = [];
  if (!d.board) return out;
  d.board.cells.forEach((row, r) => row.forEach((c, col) => { if (c) out.push({...c, row: r, column: col}); }));
  return out;
}
const atRest = (c) => Math.abs(c.world[0] - c.rest[0]) < 1e-3 && Math.abs(c.world[1] - c.rest[1]) < 1e-3;

/// The largest group of three or more resting candies of one type joined
/// through any of their eight neighbours.
function largestGroup(d) {
  const all = cells(d);
  const at = new Map(all.map((c) => [`${c.row},${c.column}`, c]));
  const seen = new Set();
  let best = [];
  for (const c of all) {
    const key = `${c.row},${c.column}`;
    if (seen.has(key)) continue;
    const group = [];
    const stack = [c];
    seen.add(key);
    while (stack.length) {
      const g = stack.pop();
      group.push(g);
      for (let dr = -1; dr <= 1; dr++) for (let dc = -1; dc <= 1; dc++) {
        const k = `${g.row + dr},${g.column + dc}`;
        const n = at.get(k);
        if (n && !seen.has(k) && n.type === c.type) { seen.add(k); stack.push(n); }
      }
    }
    if (group.length >= 3 && group.every(atRest) && group.length > best.length) best = group;
  }
  return best;
}

/// Points of a removed group of n candies at base score `base` (the score table).
function groupPoints(n, base) {
  if (n < 3) return 0;
  if (n < 6) return base * n;
  return base * (n + 2 * (n % 6));
}

const boardReady = (d) => d.board && d.board.click && !d.board.isGameOver && cells(d).length === 63;
const score = (d) => d.game_data.Score + (d.board ? d.board.Score : 0);

/// A PNG of one colour, w x h pixels (8-bit RGB).
function solidPng(w, h, rgb) {
  const zlib = require('zlib');
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => { let c = 0xffffffff; for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(w).fill(rgb).flat())]);
  const pixels = zlib.deflateSync(Buffer.concat(Array(h).fill(row)));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', pixels),
    chunk('IEND', Buffer.alloc(0))]);
}

/// A phone's autoplay rule, which headless Chromium does not apply to Web
/// Audio (and its emulated taps count as activations from touchstart on): an
/// audio context starts suspended, and resume() takes effect only once a tap
/// has ended, a click or a key came. Installed before the page's scripts.
function phoneAutoplayRule() {
  let activated = false;
  for (const e of ['touchend', 'pointerup', 'click', 'keydown'])
    window.addEventListener(e, () => { activated = true; }, true);
  const Real = window.AudioContext;
  const realResume = Real.prototype.resume;
  window.AudioContext = window.webkitAudioContext = function (...args) {
    const context = new Real(...args);
    if (!activated) context.suspend();
    return context;
  };
  window.AudioContext.prototype = Real.prototype;
  Real.prototype.resume = function () { return activated ? realResume.call(this) : Promise.resolve(); };
}

/// Makes the page hidden or visible, as a phone does when its player
/// switches apps: document.hidden, visibilityState and the event.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/// One second of the page with no input: the animation frames it asked for
/// and the game's steps. Tried again (up to 10 s) while the screen still
/// changes; the last second's figures.
async function stillSecond(page) {
  let result = null;
  for (let tries = 1; tries <= 10; tries++) {
    result = await page.evaluate(() => new Promise((resolve) => {
      let frames = 0;
      const real = window.requestAnimationFrame;
      window.requestAnimationFrame = function (callback) { frames++; return real.call(window, callback); };
      const from = JSON.parse(Module.dumpState()).frame, t0 = performance.now();
      setTimeout(() => {
        window.requestAnimationFrame = real;
        resolve({frames, steps: JSON.parse(Module.dumpState()).frame - from, ms: Math.round(performance.now() - t0)});
      }, 1000);
    }));
    result.tries = tries;
    if (result.frames <= 2) break;
  }
  return result;
}

/// Hands the page every other animation frame: a 30 Hz screen.
function everyOtherFrame() {
  const real = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => real(() => real(callback));
}

/// Offline and at 30 Hz: the first visit leaves the build in the service
/// worker's cache; with the server gone the page reloads and a whole match
/// is played at 30 frames a second, whose 60 s clock must take 60 s of wall
/// time. Then the server is back.
async function offlineAt30Hz(browser, url, measures) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.emulate({viewport: small, userAgent: phoneAgent});
  await page.evaluateOnNewDocument(everyOtherFrame);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
  await page.waitForFunction(async () => {
    const ready = await navigator.serviceWorker.ready;
    return ready.active && ready.active.state === 'activated' && (await caches.keys()).length > 0 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 10;
  }, {timeout: 60000, polling: 200});
  // Offline: nothing answers at the site's address any more.
  await page.setOfflineMode(true);
  const port = Number(new URL(url).port);
  await new Promise((r) => server.close(r));
  server.closeAllConnections();
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
  log('offline: the page reloaded from the service worker\'s cache');

  await waitFor(page, 'the main menu', (d) => shown(d, 'GoMap'), 20000, small);
  await press(page, 'GoMap', undefined, small);
  await press(page, 'Level1', undefined, small);
  await press(page, 'playButton', undefined, small);
  await closeRulesCard(page, small);
  // From the first second off the clock to its last: 59 s of game time.
  let d = await waitFor(page, 'the clock to start', (x) => x.board && x.board.timeplay < 60, 30000, small);
  const from = Date.now(), fromFrame = d.frame;
  d = await waitFor(page, 'the clock to run out', (x) => x.board && x.board.timeplay <= 0, 120000, small);
  const wall = (Date.now() - from) / 1000;
  measures.offline30HzMatchSeconds = Math.round(wall * 10) / 10;
  measures.offline30HzStepsPerSecond = Math.round((d.frame - fromFrame) / wall);
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n < 30 ? requestAnimationFrame(tick) : resolve(n / ((performance.now() - t0) / 1000)));
    requestAnimationFrame(tick);
  }));
  measures.offline30HzFps = Math.round(fps);
  log(`offline at ${measures.offline30HzFps} frames a second: 59 s of the match clock took ${wall.toFixed(1)} s ` +
      `(${measures.offline30HzStepsPerSecond} steps a second)`);
  assert.ok(Math.abs(wall - 59) <= 2, `the match clock keeps real time at 30 Hz (59 s took ${wall.toFixed(1)} s)`);

  // Online again: the same address answers and the game reads its settings.
  server = await start(siteDir, port);
  await page.setOfflineMode(false);
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
  await waitFor(page, 'the game online again', (x) => x.scene === 'Map', 20000, small);
  log('online again: the page reloaded');
  await context.close();
}

/// A new build deployed while a player has the old one: the old build's
/// worker serves the next start (the old page, whose game then asks the new
/// worker, installed meanwhile, to take over), and the start after that is
/// the new build. Build B is build A with another key and a mark in its page.
async function newBuildTakesOver(browser, measures) {
  const site = fs.mkdtempSync(path.join(require('os').tmpdir(), 'keoburst-deploy-'));
  const own = await start(site, 0);
  try {
    for (const f of fs.readdirSync(siteDir)) {
      if (fs.lstatSync(path.join(siteDir, f)).isSymbolicLink()) fs.symlinkSync(fs.readlinkSync(path.join(siteDir, f)), path.join(site, f));
    }
    const url = `http://127.0.0.1:${own.address().port}/keoburst.html`;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.on('pageerror', (e) => pageErrors.push(String(e)));
    await page.emulate({viewport: small, userAgent: phoneAgent});
    const keys = () => page.evaluate(async () => (await caches.keys()).sort());
    const started = async () => {
      await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
      return page.evaluate(() => (document.documentElement.innerHTML.includes('deployed build B') ? 'B' : 'A'));
    };
    await page.goto(url, {waitUntil: 'load'});
    assert.strictEqual(await started(), 'A');
    await page.waitForFunction(async () => (await caches.keys()).length === 1 &&
      (await navigator.serviceWorker.ready).active.state === 'activated', {timeout: 60000, polling: 200});
    const cacheA = (await keys())[0];
    // Deploy B: a page with a mark, and a worker with a key of its own (the
    // rest of the files as they are, served compressed as before).
    const sw = fs.readFileSync(path.join(siteDir, 'sw.js'), 'utf8');
    const b = sw.replace(/const build = '([^']*)';/, (m, key) => `const build = '${key}b';`);
    assert.notStrictEqual(b, sw, 'the worker names its build');
    const html = fs.readFileSync(path.join(siteDir, 'keoburst.html'), 'utf8').replace('</body>', '<!-- deployed build B -->\n</body>');
    for (const f of fs.readdirSync(site).filter((f) => /^(sw\.js|keoburst\.html)/.test(f))) fs.unlinkSync(path.join(site, f));
    fs.writeFileSync(path.join(site, 'sw.js'), b);
    fs.writeFileSync(path.join(site, 'keoburst.html'), html);

    await page.reload({waitUntil: 'load'});
    const first = await started();
    assert.strictEqual(first, 'A', 'the start after the deployment is still the build the worker kept');
    // Once this game has all its files, the new worker takes over.
    await page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && k[0] !== old), {timeout: 60000, polling: 200},
      cacheA);
    await page.reload({waitUntil: 'load'});
    const second = await started();
    assert.strictEqual(second, 'B', 'the start after that is the new build');
    await waitFor(page, 'the new build\'s menu', (d) => d.scene === 'Map', 20000, small);
    measures.newBuild = {first, second, caches: [cacheA, (await keys())[0]]};
    log(`a new build deployed: the next start ran ${first} (the kept build), the one after ${second}`);
    await context.close();
  } finally {
    own.close();
    fs.rmSync(site, {recursive: true, force: true});
  }
}

/// The first visit on a phone's link (9 Mbit/s, 60 ms each way): the bytes
/// that came before the first drawn frame, all the bytes, and the time.
async function firstFrameOnAPhoneLink(browser, url, measures) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: phone, userAgent: phoneAgent});
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  await cdp.send('Network.emulateNetworkConditions',
    {offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8});
  let bytes = 0, bytesAtFirstFrame = null;
  cdp.on('Network.dataReceived', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 60000, polling: 20});
  bytesAtFirstFrame = bytes;
  const firstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameMs));
  await sleep(15000); // whatever comes after the first frame
  measures.phoneLink = {firstFrameMs, bytesBeforeFirstFrame: bytesAtFirstFrame, bytesAfter15s: bytes};
  log(`on a 9 Mbit/s, 60 ms link: first frame after ${firstFrameMs} ms, ${(bytesAtFirstFrame / 1e6).toFixed(2)} MB ` +
      `before it, ${(bytes / 1e6).toFixed(2)} MB in all`);
  await context.close();
}

/// The leaderboard server and its cluster (scripts/server-dev.sh), on a free
/// port; resolves to {url, stop()} once it listens.
function startLeaderboard() {
  const root = path.resolve(__dirname, '../..');
  const pgDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'keoburst-web-pg-'));
  const child = spawn('bash', ['scripts/server-dev.sh'], {
    cwd: root, env: {...process.env, PORT: '0', PG_DIR: pgDir, PG_PORT: '55450'}, stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  // A test that fails half way still stops the server and its cluster.
  process.on('exit', () => child.kill('SIGTERM'));
  const stopped = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    child.kill('SIGTERM');
    await Promise.race([stopped, sleep(20000)]);
    fs.rmSync(pgDir, {recursive: true, force: true});
  };
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the leaderboard server did not start: ${output}`)), 60000);
    const read = (chunk) => {
      output += chunk;
      const m = output.match(/^server: (http:\/\/127\.0\.0\.1:\d+)/m);
      if (m) { clearTimeout(timer); resolve({url: m[1], stop}); }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`server-dev.sh ended (${code}): ${output}`)); });
  });
}

/// GET `url` as JSON.
function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => { try { resolve(JSON.parse(body)); } catch (e) { reject(new Error(`${url}: ${body}`)); } });
    }).on('error', reject);
  });
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const leaderboard = await startLeaderboard();
  log(`leaderboard server at ${leaderboard.url}`);
  const chromium = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  // The site: the build's files, a settings.json beside the page, and the
  // advert server's units and their pictures on the same server.
  const site = fs.mkdtempSync(path.join(require('os').tmpdir(), 'keoburst-site-'));
  // The site: the files the build made for it, with their compressed copies.
  for (const f of fs.readdirSync(buildDir).filter((f) => /^(keoburst[.-]|sw\.js|logo\.svg|icon-|favicon\.ico)/.test(f)))
    fs.symlinkSync(path.join(buildDir, f), path.join(site, f));
  siteDir = site;
  server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/keoburst.html`;
  const requested = [];
  server.on('request', (req) => requested.push(req.url));
  fs.mkdirSync(path.join(site, 'units'));
  for (const [unit, picture, w, h, rgb] of [['phone-banner', 'banner', 400, 56, [40, 160, 90]],
    ['phone-interstitial', 'interstitial', 240, 400, [200, 60, 120]], ['phone-video', 'rewarded', 240, 400, [60, 90, 200]]]) {
    fs.writeFileSync(path.join(site, `${picture}.png`), solidPng(w, h, rgb));
    fs.writeFileSync(path.join(site, 'units', `${unit}.json`),
      JSON.stringify({image: `${origin}/${picture}.png`, headline: `Served ${picture}`, detail: 'from the test server'}));
  }
  fs.writeFileSync(path.join(site, 'settings.json'), JSON.stringify({
    app_id: 'phone-test', banner_id: 'phone-banner', interstitial_id: 'phone-interstitial',
    rewarded_id: 'phone-video', advert_server_url: origin, advert_load_seconds: 0.2,
    leaderboard_url: leaderboard.url}));
  // No GPU here: WebGL runs on SwiftShader.
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
  const userData = fs.mkdtempSync(path.join(require('os').tmpdir(), 'keoburst-chromium-'));
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: userData});
  const measures = {};
  try {
    const page = await browser.newPage();
    const errors = pageErrors;
    page.on('pageerror', (e) => errors.push(String(e)));
    const consoleLines = [];
    page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
    process.on('exit', () => fs.writeFileSync(path.join(outDir, 'console.txt'), consoleLines.join('\n') + '\n'));
    await page.emulate({
      viewport: phone,
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
    });
    await page.evaluateOnNewDocument(phoneAutoplayRule);

    // --- page load to the first drawn frame
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, {timeout: 30000});
    Object.assign(measures, await page.evaluate(() => ({
      firstFrameMs: Math.round(Module.firstFrameMs),
      runtimeReadyMs: Math.round(Module.runtimeReadyMs),
      loadEventMs: Math.round(performance.timing.loadEventStart - performance.timing.navigationStart),
    })));
    log(`first frame ${measures.firstFrameMs} ms after navigation start (runtime ready at ${measures.runtimeReadyMs} ms)`);

    // The canvas fills the phone and is drawn at the device's pixels.
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {cssW: r.width, cssH: r.height, w: c.width, h: c.height};
    });
    assert.deepStrictEqual(canvas, {cssW: 390, cssH: 844, w: 1170, h: 2532}, 'canvas size');

    // --- loading view, main menu, world map, level 1, play
    let d = await waitFor(page, 'the loading view', (d) => d.scene === 'Map');
    d = await waitFor(page, 'the main menu', (d) => shown(d, 'GoMap'), 20000);
    await sleep(500); // its buttons settle
    await page.screenshot({path: path.join(outDir, 'phone-menu.png')});

    // --- a still menu asks for no animation frames (a timer steps it four
    // times a second instead), and its steps keep real time all the same
    const still = await stillSecond(page);
    measures.stillMenu = still;
    log(`a still second on the menu: ${still.frames} animation frames asked for, ${still.steps} steps in ` +
        `${still.ms} ms (after ${still.tries} tries)`);
    assert.ok(still.frames <= 2, `a still menu asks for no animation frames (${still.frames} in a second)`);
    assert.ok(Math.abs(still.steps - 60 * still.ms / 1000) <= 17, `its steps keep real time (${still.steps} in ${still.ms} ms)`);
    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    measures.audioBeforeTap = await audio();
    await press(page, 'GoMap');
    await sleep(300);
    measures.audioAfterTap = await audio();
    log(`audio ${measures.audioBeforeTap} before the first tap, ${measures.audioAfterTap} after it`);
    assert.strictEqual(measures.audioBeforeTap, 'suspended', 'no sound before a tap, as on a phone');
    assert.strictEqual(measures.audioAfterTap, 'running', 'audio starts with the first tap');
    d = await waitFor(page, 'the world map', (d) => shown(d, 'Level1'));

    // --- the phone's back gesture reaches the game as its back key, and on
    // the menu (a page cannot quit) it does nothing at all
    const here = page.url();
    await page.evaluate(() => { window.sameDocument = true; history.back(); });
    d = await waitFor(page, 'the back gesture to lead back to the menu', (d) => shown(d, 'GoMap') && !shown(d, 'Level1'));
    await page.evaluate(() => history.back());
    await sleep(500);
    d = await dump(page);
    assert.ok(shown(d, 'GoMap') && !shown(d, 'Quit'),
      'a back gesture on the menu neither quits nor asks to');
    assert.ok(await page.evaluate(() => window.sameDocument === true) && page.url() === here,
      'the back gestures stayed on the page');
    const framesBefore = d.frame;
    await press(page, 'GoMap');
    await waitFor(page, 'frames to run on', (x) => x.frame > framesBefore + 10);
    log('the back gesture went from the world map to the menu, then did nothing; the page stayed');
    d = await waitFor(page, 'the world map', (d) => shown(d, 'Level1'));
    await press(page, 'Level1');
    await press(page, 'playButton');
    await closeRulesCard(page);
    d = await waitFor(page, 'the board', (d) => boardReady(d) && largestGroup(d).length > 0, 30000);
    log(`board ready: ${cells(d).length} candies, ${d.board.timeplay} s on the clock`);
    // Below the board, the banner shows: its unit and picture came from the
    // site's advert server (it loads only once both have).
    d = await waitFor(page, 'the served banner', (x) => x.ads.banner && x.ads.banner.loaded && x.ads.banner.shown &&
      boardReady(x) && largestGroup(x).length > 0, 20000);

    // --- taps on groups (each tap counts once) until the target is passed
    // Level 1's target, as the level set gives it, is the one the match plays to.
    const levelSet = JSON.parse(fs.readFileSync(path.join(buildDir, '..', 'assets', 'levels.json'), 'utf8'));
    const target = levelSet.levels.find((l) => l.level === 1).target;
    assert.strictEqual(d.game_data.TargetScore, target, 'the match plays to level 1 of the level set');
    let taps = 0;
    const enough = target, checkedTaps = 10;
    const deadline = Date.now() + 600000; // 60 s of game time, at the page's frame rate
    const started = {frame: d.frame, at: Date.now()};
    while (Date.now() < deadline) {
      d = await dump(page);
      if (covered(d)) d = await waitFor(page, 'the advert to be closed', (x) => !covered(x), 30000);
      if (!d.board || d.board.isGameOver || score(d) >= enough) break;
      const group = largestGroup(d);
      if (!d.board.click || group.length === 0) { await sleep(50); continue; }
      const candy = group[0];
      const before = score(d);
      await tapAt(page, candy.screen[0], candy.screen[1]);
      taps++;
      if (taps === 1) {
        await sleep(150);
        await page.screenshot({path: path.join(outDir, 'phone-board.png')});
      }
      if (taps === checkedTaps + 1) {
        // The player switches apps: silence at once; back, the match is paused.
        await setHidden(page, true);
        const paused = await waitFor(page, 'the match to pause', (x) => x.board && x.board.isPause, 2000);
        assert.strictEqual(await audio(), 'suspended', 'a hidden page is silent');
        // The clock's seconds already counting end (each counts 1.5 s of
        // game time, as with the pause button): 1.6 s of game time later the
        // clock stands, for 2 s more.
        const away = await waitFor(page, '1.6 s of game time', (x) => x.frame >= paused.frame + 96, 10000);
        const later = await waitFor(page, '2 s more', (x) => x.frame >= away.frame + 120, 10000);
        assert.strictEqual(later.board.timeplay, away.board.timeplay, 'the clock stands while the page is hidden');
        await setHidden(page, false);
        await waitFor(page, 'the pause panel after the page shows again',
          (x) => x.board && x.board.isPause && shown(x, 'resume'), 5000);
        // (resume() settles a moment later)
        for (let i = 0; i < 40 && (await audio()) !== 'running'; i++) await sleep(50);
        assert.strictEqual(await audio(), 'running', 'the sound is back');
        await press(page, 'resume');
        await waitFor(page, 'the match to go on', (x) => x.board && !x.board.isPause, 5000);
        log('hidden: silent, and the match paused; shown again: the pause panel, then resumed');
        continue;
      }
      if (taps === checkedTaps + 2) {
        // The phone turns sideways: the card covers the game, which pauses
        // as a hidden page does; upright again, the pause panel shows.
        await page.setViewport({...phone, width: phone.height, height: phone.width, isLandscape: true});
        const card = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
        assert.strictEqual(card, 'flex', 'a phone on its side shows the card');
        const paused = await waitFor(page, 'the match to pause under the card', (x) => x.board && x.board.isPause, 3000,
          sideways);
        const series = [];
        const note = (x) => { series.push([x.frame - paused.frame, x.board.timeplay, x.board.isPause]); return true; };
        const away = await waitFor(page, '1.6 s of game time', (x) => note(x) && x.frame >= paused.frame + 96, 10000,
          sideways);
        const later = await waitFor(page, '2 s more', (x) => note(x) && x.frame >= away.frame + 120, 10000, sideways);
        assert.strictEqual(later.board.timeplay, away.board.timeplay,
          `the clock holds under the card (steps since the pause, clock, paused: ${JSON.stringify(series)})`);
        await page.setViewport(phone);
        await waitFor(page, 'the pause panel once the phone is upright',
          (x) => x.board && x.board.isPause && shown(x, 'resume'), 5000);
        await press(page, 'resume');
        await waitFor(page, 'the match to go on', (x) => x.board && !x.board.isPause, 5000);
        log('sideways: the card, and the match paused with its clock; upright: the pause panel, then resumed');
        continue;
      }
      if (taps <= checkedTaps) {
        // The tap removed its group once: the score rose by that group's
        // points, and a single tap never takes two groups.
        const after = await waitFor(page, `tap ${taps} to score`, (x) => score(x) > before, 5000);
        const gained = score(after) - before;
        const points = groupPoints(group.length, d.game_data.BaseScore);
        if (gained !== points) throw new Error(`a group of ${group.length} gave ${gained} points, not ${points}`);
      } else {
        // Later taps come as fast as a quick player's: the next one once the
        // game has taken this one.
        await waitFor(page, `tap ${taps} to be taken`, (x) => x.frame >= d.frame + 2 && (!x.board || !x.board.click ||
          score(x) > before), 5000);
      }
      await waitFor(page, 'the board to settle', (x) => !x.board || x.board.isGameOver || largestGroup(x).length > 0, 5000);
    }
    measures.fps = Math.round((d.frame - started.frame) / ((Date.now() - started.at) / 1000));
    log(`${taps} taps, score ${score(d)} with ${d.board ? d.board.timeplay : 0} s left on the clock, ${measures.fps} frames per second`);
    assert.ok(score(d) >= enough, 'the taps scored past the target');
    // The match runs out its clock; an advert may cover the end (closed as a
    // player would), then the results panel saves the win.
    const closedInPlay = advertsClosed;
    d = await waitFor(page, 'level 1 won and saved', (x) => x.store.LEVEL1 === 1 && x.store.HIGH1 > 0 && !covered(x),
      600000);
    const saved = {LEVEL1: d.store.LEVEL1, HIGH1: d.store.HIGH1, Gold: d.store.Gold};
    // The adverts came over HTTP: each unit's JSON, then its picture, fetched
    // by the game from the site's advert server.
    for (const p of ['/units/phone-banner.json', '/banner.png', '/units/phone-interstitial.json', '/interstitial.png'])
      assert.ok(requested.includes(p), `the game fetched ${p} (requests: ${[...new Set(requested)].join(' ')})`);
    assert.ok(advertsClosed >= 1, 'an advert covered the game and was closed by its close control');
    assert.ok(saved.HIGH1 >= target, 'the best score saved is the winning one');
    // The panel's buttons come once its background is drawn, after the verdict.
    d = await waitFor(page, 'the results panel (or the map after it)', (x) => shown(x, 'Next') || x.scene === 'Map',
      30000);
    measures.advertsClosed = advertsClosed;
    log(`won: ${JSON.stringify(saved)}; covering adverts closed: ${closedInPlay} before the end of the match, ` +
        `${advertsClosed - closedInPlay} after it`);
    await page.screenshot({path: path.join(outDir, 'phone-results.png')});
    // The match was played for the global board: the server replayed its
    // record (the rules card, the hidden page, the turned phone, the adverts
    // and every tap in it) to the very score the page saved.
    d = await waitFor(page, 'the result placed on the global board',
      (x) => x.online && x.online.placement.state !== 'waiting' && x.online.queue.length === 0, 30000);
    assert.strictEqual(d.online.placement.state, 'placed', `the server took the match (${JSON.stringify(d.online)}; ` +
      `${d.log.filter((l) => /leaderboard/i.test(l)).join(' | ')})`);
    const globalBoard = await getJson(`${leaderboard.url}/v1/boards/level-1`);
    assert.strictEqual(globalBoard.size, 1, JSON.stringify(globalBoard));
    assert.strictEqual(globalBoard.entries[0].score, saved.HIGH1, 'the server\'s replay gives the score the page saved');
    measures.globalBoard = globalBoard.entries[0];
    log(`the global board: #${d.online.placement.rank} of ${d.online.placement.size} with ${saved.HIGH1}, as replayed by the server`);
    // The copy to IndexedDB runs after the flush; give it its frames.
    await waitFor(page, 'the progress copy', (d) => !d.log.some((l) => l.includes('could not be copied')), 2000);
    await sleep(1000);

    // --- reload: the progress is read back from IndexedDB
    await page.reload({waitUntil: 'load'});
    d = await waitFor(page, 'the game after the reload', (d) => d.scene === 'Map' && d.store.LEVEL1 !== undefined);
    assert.strictEqual(d.store.LEVEL1, saved.LEVEL1, 'level 1 stays completed');
    assert.strictEqual(d.store.HIGH1, saved.HIGH1, 'its best score survives');
    assert.strictEqual(d.store.HELP_SEEN, 1, 'the rules card stays seen');
    assert.strictEqual(d.store.Gold, saved.Gold, 'the gold survives');
    assert.deepStrictEqual(errors, [], 'page errors');
    // Every clip loads (the music as Ogg Vorbis) and nothing failed to save.
    const faults = d.log.filter((l) => /could not|cannot/i.test(l));
    assert.deepStrictEqual(faults, [], 'log lines of faults');
    measures.taps = taps;
    measures.saved = saved;
    log('progress survived the reload');

    await offlineAt30Hz(browser, url, measures);
    await newBuildTakesOver(browser, measures);
    await firstFrameOnAPhoneLink(browser, url, measures);
  } finally {
    await browser.close();
    server.close();
    await leaderboard.stop();
    fs.rmSync(userData, {recursive: true, force: true});
    fs.rmSync(site, {recursive: true, force: true});
    fs.writeFileSync(path.join(outDir, 'measures.json'), JSON.stringify(measures, null, 2) + '\n');
  }
}

process.on('exit', () => { if (pageErrors.length) console.error(`phone-test: page errors: ${pageErrors.join('; ')}`); });
main().then(() => { log('1 passed, 0 failed'); }, (e) => {
  console.error(`phone-test: FAILED: ${e.stack || e}`);
  log('0 passed, 1 failed');
  process.exit(1);
});
