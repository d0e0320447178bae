// The browser test of the web build: serves build-web/dist/ on 127.0.0.1, opens it in Debian's
// headless Chromium as a phone (390x844 CSS px, device pixel ratio 3, touch) and drives it over
// the DevTools protocol (node's own WebSocket: no packages). It fails when the start screen does
// not come within 30 s, an uncaught exception or an error line appears, a screenshot is blank,
// the sound button does not toggle, a tap does not start the level and jump the machine, the
// audio context is not running after the first tap, a steady rhythm of taps does not win the
// first level, a tab killed soon after the win (or a reload) loses the progress or the setting,
// the page does not load offline once its service worker is installed, or the first visit
// downloads more than 3 MB. The game code's time per frame (p95 at ratio 1, budget 4 ms) is
// reported; it fails the test only with WASHER_WEB_FRAME_BUDGET=1, as time depends on the machine.
// Usage: node --experimental-websocket tests/web/browser_test.mjs DIST OUTDIR
// (scripts/web_test.sh runs it in a network namespace with only loopback.)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [dist, outDir] = process.argv.slice(2);
if (!dist || !outDir) {
  console.error('usage: browser_test.mjs DIST OUTDIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const width = 390, height = 844, phoneDpr = 3;
const problems = [];
const report = { steps: [] };
const note = (step) => { report.steps.push(step); console.log('browser_test:', JSON.stringify(step)); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the server (its own process; stopped to check the offline start) ---
function startServer() {
  const server = spawn('python3', [path.join(root, 'scripts/web_serve.py'), dist, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      m ? resolve({ server, url: m[0] }) : reject(new Error('server: ' + d));
    });
    setTimeout(() => reject(new Error('the server did not start')), 10000);
  });
}
const { server, url } = await startServer();

// --- Chromium: headless, software WebGL2, nothing reaching out on its own ---
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'washer-chromium-'));
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-quic', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-domain-reliability',
  '--disable-features=OptimizationHints,MediaRouter,Translate', '--metrics-recording-only',
  `--user-data-dir=${profile}`,
  '--remote-debugging-port=0', `--window-size=${width},${height}`];
// Chromium's sandbox needs user namespaces it cannot have as root.
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const chrome = spawn('chromium', [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
let chromeLog = '';
const wsUrl = await new Promise((resolve, reject) => {
  chrome.stderr.on('data', (d) => {
    chromeLog += d;
    const m = chromeLog.match(/DevTools listening on (ws:\/\/\S+)/);
    if (m) resolve(m[1]);
  });
  chrome.on('exit', (code) => reject(new Error(`chromium exited (${code}): ${chromeLog.slice(-2000)}`)));
  setTimeout(() => reject(new Error('chromium did not start')), 30000);
});
async function cleanUp() {
  try { server.kill(); } catch { /* gone */ }
  if (chrome.exitCode === null) {
    const exited = new Promise((r) => chrome.once('exit', r));
    chrome.kill('SIGKILL');
    await exited;
  }
  // Chromium's helper processes may still be writing into the profile for a moment after the
  // browser itself is gone: try again for a while, and leave a stray temporary folder rather
  // than fail a run whose checks are done.
  for (let attempt = 0; ; ++attempt) {
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
      return;
    } catch (error) {
      if (attempt >= 10) {
        console.error(`browser_test: could not remove ${profile}: ${error.message}`);
        return;
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

const ws = new WebSocket(wsUrl);
await new Promise((r) => ws.addEventListener('open', r));
let nextId = 1, session;
const pending = new Map(), listeners = [];
ws.addEventListener('message', (ev) => {
  const msg = JSON.parse(ev.data);
  if (msg.id && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    msg.error ? reject(new Error(JSON.stringify(msg.error))) : resolve(msg.result);
  } else if (msg.method) listeners.forEach((l) => l(msg));
});
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  pending.set(id, { resolve, reject });
  ws.send(JSON.stringify({ id, method, params, ...(session ? { sessionId: session } : {}) }));
});
const evaluate = async (expression) => {
  const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
  return r.result.value;
};

// Every console line; an uncaught exception or an error line is a failure. The game's warnings
// are allowed: they name what a page does not have (no attribution key, and so on).
const lines = [];
listeners.push((m) => {
  if (m.method === 'Runtime.consoleAPICalled') {
    const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
    lines.push(text);
    if (/^ERR /.test(text) && !/^ERR \S* ?\[?(warning|info)\b/i.test(text) && !/^ERR washer: /.test(text)) {
      problems.push('error line: ' + text);
    }
    if (m.params.type === 'error') problems.push('console error: ' + text);
  } else if (m.method === 'Runtime.exceptionThrown') {
    const d = m.params.exceptionDetails;
    problems.push('uncaught exception: ' + (d.exception?.description ?? d.text));
  }
});

async function setPhone(dpr) {
  await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: dpr, mobile: true });
}
// A new tab, set up as the phone; the test talks to it from now on.
async function newTab() {
  session = undefined;
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  session = (await send('Target.attachToTarget', { targetId, flatten: true })).sessionId;
  await send('Page.enable');
  await send('Runtime.enable');
  await setPhone(phoneDpr);
  await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return targetId;
}
let tab = await newTab();

// The game's 9:16 frame as the page shows it: tap and look at points given in the frame's own
// 540x960 units.
const frameScale = Math.min(width / 540, height / 960);
const frameLeft = (width - 540 * frameScale) / 2, frameTop = (height - 960 * frameScale) / 2;
const inFrame = (x, y) => [frameLeft + x * frameScale, frameTop + y * frameScale];
const soundButton = [...inFrame(180, 825), 180 * frameScale, 60 * frameScale];

async function waitFor(text, timeoutMs) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (lines.some((l) => l.includes(text))) return Date.now() - start;
    await sleep(25);
  }
  return null;
}
async function open(what) {
  lines.length = 0;
  const start = Date.now();
  if (what === 'reload') await send('Page.reload', {});
  else await send('Page.navigate', { url });
  const ms = await waitFor('washer: opened scene', 30000);
  note({ open: what, startScreenMs: ms === null ? null : Date.now() - start });
  if (ms === null) {
    problems.push(`${what}: no start screen within 30 s`);
    throw new Error('no start screen');
  }
  await sleep(1500);  // the start screen's entrance
}
const shots = {};
async function shot(name, region) {
  const { data } = await send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(path.join(outDir, name + '.png'), Buffer.from(data, 'base64'));
  shots[name] = data;
  return data;
}
// Distinct colours on a sample of `a`'s pixels, and the share of them that differ from `b`'s
// (within the region, CSS px), decoded by the page itself.
async function compare(a, b, region = [0, 0, width, height]) {
  const dpr = await evaluate('devicePixelRatio');
  const [rx, ry, rw, rh] = region.map((v) => Math.round(v * dpr));
  return evaluate(`(async (a, b) => {
    const pixels = async (png) => { const img = new Image(); img.src = 'data:image/png;base64,' + png;
      await img.decode(); const c = new OffscreenCanvas(img.width, img.height); const g = c.getContext('2d');
      g.drawImage(img, 0, 0); return { w: img.width, d: g.getImageData(0, 0, img.width, img.height).data }; };
    const p = await pixels(a), q = b ? await pixels(b) : null;
    const colours = new Set(); let differ = 0, n = 0;
    for (let y = ${ry}; y < ${ry + rh}; y += 3) for (let x = ${rx} + (y % 7); x < ${rx + rw}; x += 7) {
      const i = 4 * (y * p.w + x); colours.add((p.d[i] << 16) | (p.d[i + 1] << 8) | p.d[i + 2]); n++;
      if (q && Math.abs(p.d[i] - q.d[i]) + Math.abs(p.d[i + 1] - q.d[i + 1]) + Math.abs(p.d[i + 2] - q.d[i + 2]) > 24) differ++;
    }
    return { colours: colours.size, differs: q ? +(differ / n).toFixed(3) : null }; })(
    ${JSON.stringify(a)}, ${b ? JSON.stringify(b) : 'null'})`);
}
async function tap(x, y) {
  await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await sleep(60);
  await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// requestAnimationFrame intervals and the game code's time per frame over `frames` frames (at
// most 15 s).
async function measure(frames) {
  await evaluate('Module.resetFrameStats()');
  const raf = await evaluate(`new Promise((done) => {
    const t = []; const end = performance.now() + 15000;
    function f(now) { t.push(now); if (t.length <= ${frames} && now < end) requestAnimationFrame(f); else {
      const d = t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b);
      done({ frames: d.length, p50Ms: +d[Math.floor(d.length * 0.5)].toFixed(2),
             p95Ms: +d[Math.floor(d.length * 0.95)].toFixed(2) }); } }
    requestAnimationFrame(f); })`);
  return { raf, cpp: await evaluate('Module.frameStats()') };
}
// The stored preferences as the page's file system holds them (key -> value), read with
// Python's sqlite3 from a copy of the files.
async function storedPrefs(name) {
  const files = await evaluate(`(() => { const dir = '/home/web_user/.local/share/washer/'; const out = {};
    for (const f of ['prefs.sqlite3', 'prefs.sqlite3-wal']) { try { const b = FS.readFile(dir + f);
      let s = ''; for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
      out[f] = btoa(s); } catch (e) {} } return out; })()`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'washer-prefs-'));
  for (const [f, b64] of Object.entries(files)) fs.writeFileSync(path.join(dir, f), Buffer.from(b64, 'base64'));
  const dump = spawnSync('python3', ['-c', `import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(json.dumps({k: v for k, v in db.execute("SELECT key, value FROM prefs")}))`, path.join(dir, 'prefs.sqlite3')],
  { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  if (dump.status !== 0) throw new Error(`${name}: cannot read the stored preferences: ${dump.stderr}`);
  return JSON.parse(dump.stdout);
}

try {
  // First visit.
  await open('first visit');
  const title = await shot('start');
  const titleLook = await compare(title);
  note({ shot: 'start', ...titleLook });
  if (titleLook.colours < 20) problems.push(`start screen: only ${titleLook.colours} colours (blank?)`);
  note({ canvas: await evaluate(`[Module.canvas.width, Module.canvas.height, devicePixelRatio]`) });
  // What the first visit downloaded, as sent (compressed): within the 3 MB budget.
  const download = await evaluate(`(() => { const all = [...performance.getEntriesByType('navigation'),
    ...performance.getEntriesByType('resource')];
    return { files: all.length, bytes: all.reduce((n, e) => n + (e.encodedBodySize || 0), 0),
             uncompressed: all.reduce((n, e) => n + (e.decodedBodySize || 0), 0) }; })()`);
  note({ firstVisitDownload: download });
  if (download.bytes > 3e6) problems.push(`the first visit downloads ${download.bytes} bytes (> 3 MB)`);
  note({ audioBeforeTap: await evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"') });

  // The sound button: its look changes.
  await tap(soundButton[0] + soundButton[2] / 2, soundButton[1] + soundButton[3] / 2);
  await sleep(800);
  const soundOff = await shot('sound_off');
  const toggled = await compare(soundOff, title, soundButton);
  note({ shot: 'sound_off', ...toggled });
  if (toggled.differs < 0.2) problems.push('the sound button did not change on a tap');
  const audio = await evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
  note({ audioAfterTap: audio });
  if (audio !== 'running') problems.push(`audio context ${audio} after the first tap`);

  // A tap starts the level, the next one jumps the machine.
  lines.length = 0;
  await tap(...inFrame(270, 500));
  await sleep(300);
  await tap(...inFrame(270, 500));
  await sleep(150);
  const play = await shot('play');
  const moved = await compare(play, soundOff);
  note({ shot: 'play', ...moved, started: lines.some((l) => l.includes('Start level')) });
  if (moved.differs < 0.05) problems.push('the taps did not start the level (the picture stayed)');
  if (!lines.some((l) => l.includes('Start level'))) problems.push('no "Start level" line after the taps');
  await sleep(1000);
  const jumped = await compare(await shot('play_later'), play);
  if (jumped.differs < 0.02) problems.push('nothing moved in play');

  // Play on to a win, tapping a steady rhythm (as the headless run's level play does, which wins
  // the first level), and measure the frames meanwhile: as the phone is (the ratio capped at 2
  // by the page), then at ratio 1.
  let playing = true;
  const rhythm = (async () => {
    const start = Date.now();
    while (playing && Date.now() - start < 60000) {
      if (lines.some((l) => l.includes('Win on level') || l.includes('Lose on level'))) break;
      await tap(...inFrame(270, 500));
      await sleep(770);
    }
  })();
  const atPhone = await measure(240);
  note({ frames: `dpr ${phoneDpr}`, ...atPhone });
  await setPhone(1);
  await sleep(500);
  // The budget is the game's, not the machine's: a window of frames that another process on a
  // busy machine interrupted is measured again (at most three windows; the best one counts).
  let atOne = null;
  for (let window = 0; window < 3 && !(atOne?.cpp?.p95Ms <= 4); ++window) {
    const measured = await measure(240);
    note({ frames: 'dpr 1', window, ...measured });
    if (!atOne || (measured.cpp && measured.cpp.p95Ms < atOne.cpp.p95Ms)) atOne = measured;
  }
  // Time depends on the machine, so by default it is a figure of the report, not a failure;
  // WASHER_WEB_FRAME_BUDGET=1 makes it one (on a quiet machine, to check the budget).
  if (!atOne.cpp) problems.push('no frame figures from the game (Module.frameStats)');
  else if (atOne.cpp.p95Ms > 4) {
    const over = `game code per frame at ratio 1: p95 ${atOne.cpp.p95Ms} ms > 4 ms`;
    if (process.env.WASHER_WEB_FRAME_BUDGET === '1') problems.push(over);
    else note({ overBudget: over });
  }
  await setPhone(phoneDpr);
  report.figures = { coldStartMs: report.steps[0].startScreenMs, download, atPhone, atOne };
  await rhythm;
  playing = false;
  const won = lines.some((l) => l.includes('Win on level: 1'));
  note({ wonTheFirstLevel: won, lost: lines.some((l) => l.includes('Lose on level')) });
  if (!won) problems.push('the steady rhythm did not win the first level (no "Win on level: 1")');
  await shot('won');

  // The tab is killed soon after the win (its renderer crashes: no pagehide, no last copy by
  // the page), and a new one keeps the progress and the setting: what the store held before is
  // there after, the next level among it. The store asked the page for a copy to IndexedDB
  // after each commit, which the page makes 100 ms later.
  await sleep(400);
  const before = await storedPrefs('before the tab was killed');
  note({ storedBeforeKill: before });
  if (won && !(before.LevelNumber >= 2)) problems.push('the win stored no next level');
  send('Page.crash').catch(() => {});  // answered by no one: the page is gone
  await sleep(500);
  const crashed = session;
  session = undefined;
  await send('Target.closeTarget', { targetId: tab });
  pending.clear();
  tab = await newTab();
  if (session === crashed) throw new Error('no new tab');
  await open('a new tab');
  const after = await storedPrefs('in the new tab');
  note({ storedInTheNewTab: after });
  const lost = Object.keys(before).filter((k) => !(k in after) || (k !== 'MasterVolume' && after[k] !== before[k]));
  if (!Object.keys(before).length) problems.push('nothing was stored before the tab was killed');
  if (lost.length) problems.push(`the killed tab lost ${lost.join(', ')}`);
  if (after.MasterVolume !== before.MasterVolume) problems.push('the killed tab lost the sound setting');
  const reopened = await shot('new_tab');
  const kept = await compare(reopened, soundOff, soundButton);
  note({ shot: 'new_tab', ...kept });
  if (kept.differs > 0.02) problems.push('the sound button shows another setting in the new tab');

  // A plain reload keeps them too.
  await open('reload');
  const reloaded = await shot('after_reload');
  note({ shot: 'after_reload', ...(await compare(reloaded, reopened)) });
  const afterReload = await storedPrefs('after the reload');
  if (afterReload.LevelNumber !== after.LevelNumber || afterReload.MasterVolume !== after.MasterVolume) {
    problems.push('the reload lost the progress or the setting');
  }

  // Offline: once the service worker runs the page, it starts with the server gone.
  const ready = await evaluate(`navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)`);
  note({ serviceWorkerControls: ready });
  server.kill();
  await sleep(300);
  await open('offline');
  const offline = await compare(await shot('offline'), null);
  note({ shot: 'offline', ...offline });
  if (offline.colours < 20) problems.push('offline: a blank screen');
} catch (error) {
  problems.push(String(error.stack || error));
}
report.problems = problems;
report.console = lines;
fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 2));
ws.close();
await cleanUp();
if (problems.length) {
  console.error('browser_test: FAILED\n  ' + problems.join('\n  '));
  process.exit(1);
}
console.log(`browser_test: passed; screenshots and report.json in ${outDir}`);
process.exit(0);
