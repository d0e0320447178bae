// The page around the game: loads it with a progress bar, keeps its data folder in IndexedDB,
// unlocks sound on the first touch, and measures each frame's time in the game's code.
'use strict';
(function () {
  var query = new URLSearchParams(location.search);
  var showLog = query.has('log');
  var logBox = document.getElementById('log');
  function line(text) {
    console.log(text);
    if (showLog) logBox.textContent += text + '\n';
  }
  // The game's data folder (its HOME is /home/web_user): kept in IndexedDB between visits.
  var dataDir = '/home/web_user/.local/share/washer';
  var loadingBar = document.getElementById('loading-bar');
  var loadingText = document.getElementById('loading-text');

  // Copies the data folder to IndexedDB. One copy at a time; a request during one runs once
  // more after it, so the last write is always in the copy.
  var syncing = false, again = false, timer = 0;
  function syncNow() {
    clearTimeout(timer);
    timer = 0;
    if (typeof FS === 'undefined' || !Module.dataReady) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) line('ERR cannot store the progress in IndexedDB: ' + err);
      if (again) { again = false; syncNow(); }
    });
  }

  var frameTimes = [], frameStart = 0;
  var Module = window.Module = {
    canvas: document.getElementById('canvas'),
    print: line,
    printErr: function (text) { line('ERR ' + text); },
    // "Downloading data... (loaded/total)" while the content comes, then "" when it is in.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) loadingBar.style.width = (100 * m[1] / m[2]).toFixed(1) + '%';
      else if (text) loadingText.textContent = text.replace(/\.\.\.$/, '…');
    },
    preRun: [function () {
      ENV.WASHER_ASSETS = '/assets';  // where the content was packed (app/CMakeLists.txt)
      // The options a page has (app/main_web.cpp): ?scene=NAME, ?mute, ?reset-progress, ?seed=N.
      if (query.get('scene')) ENV.WASHER_SCENE = query.get('scene');
      if (query.has('mute')) ENV.WASHER_MUTE = '1';
      if (query.has('reset-progress')) ENV.WASHER_RESET_PROGRESS = '1';
      if (query.get('seed')) ENV.WASHER_SEED = query.get('seed');
      FS.mkdirTree(dataDir);
      FS.mount(IDBFS, {}, dataDir);
      addRunDependency('stored-progress');
      FS.syncfs(true, function (err) {
        if (err) line('ERR cannot read the stored progress from IndexedDB: ' + err);
        Module.dataReady = true;
        removeRunDependency('stored-progress');
      });
    }],
    onRuntimeInitialized: function () {
      loadingBar.style.width = '100%';
      document.getElementById('loading').style.display = 'none';
    },
    // The store asks after each commit; a burst of writes (a win's) is one copy.
    requestSync: function () {
      if (!timer) timer = setTimeout(syncNow, 100);
    },
    // Time spent in each frame's game code (the main loop's body), for the browser test.
    preMainLoop: function () { frameStart = performance.now(); },
    postMainLoop: function () {
      frameTimes.push(performance.now() - frameStart);
      if (frameTimes.length > 600) frameTimes.shift();
    },
    frameStats: function () {
      var d = frameTimes.slice().sort(function (a, b) { return a - b; });
      if (!d.length) return null;
      function q(p) { return +d[Math.min(d.length - 1, Math.floor(d.length * p))].toFixed(2); }
      return { frames: d.length, p50Ms: q(0.5), p95Ms: q(0.95), maxMs: q(1) };
    },
    resetFrameStats: function () { frameTimes.length = 0; },
  };

  document.addEventListener('visibilitychange', function () { if (document.hidden) syncNow(); });
  window.addEventListener('pagehide', syncNow);

  // Browsers hold Web Audio until a gesture; touchstart is not one on phones (touchend is).
  function unlockAudio() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });
  });
  // No pinch, double-tap zoom or page scroll: every touch is the game's.
  ['touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  // Installed, the page plays offline: the service worker keeps the game's files.
  if ('serviceWorker' in navigator && !query.has('no-offline')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        line('warning: no offline copy: ' + err);
      });
    });
  }
})();
