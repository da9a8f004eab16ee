// Runs inside the program's module before main: the program's arguments, one running copy per
// browser profile, and the stored settings in /data, a folder kept in the browser's IndexedDB.
// It is read back before main opens the store; afterwards any file there that changed (SQLite
// rewrites its file at each commit) is copied back after the frame that changed it, and at once
// when the page hides or goes away. The page (index.html) shows what this reports through
// Module.playboxPage: progress, notices, the other-tab screen.
/* global Module, FS, IDBFS, MEMFS, addRunDependency, removeRunDependency, EXITSTATUS */

// A link may choose how the page starts, one `a` per argument (?a=--scene&a=Chicken), but only
// with these: nothing from a link may clear, move or overwrite the player's stored settings.
var kLinkFlags = ['--autoplay', '--no-host'];
var kLinkOptions = ['--scene', '--seed', '--host', '--videos', '--rating', '--ui-type', '--cross-promo',
                    '--lang'];
function linkArguments(given) {
  var kept = [];
  for (var i = 0; i < given.length; i++) {
    if (kLinkFlags.indexOf(given[i]) >= 0) {
      kept.push(given[i]);
    } else if (kLinkOptions.indexOf(given[i]) >= 0 && i + 1 < given.length) {
      kept.push(given[i], given[i + 1]);
      i++;
    } else {
      console.warn('Playbox: the link argument "' + given[i] + '" is not taken');
    }
  }
  return kept;
}
// The screens speak the browser's language unless a link names one: English for any "en",
// Chinese for every other, as the desktop program reads LANG.
function browserLanguage() {
  return /^en([-_]|$)/i.test(navigator.language || '') ? 'en' : 'zh';
}
var kLinkArguments = linkArguments(new URLSearchParams(location.search).getAll('a'));
Module['arguments'] = ['--data-dir', '/data'].concat(
  kLinkArguments.indexOf('--lang') >= 0 ? [] : ['--lang', browserLanguage()], kLinkArguments);




// The page's own surface (index.html defines it; a page without it still runs).
function page() { return Module['playboxPage'] || {}; }
function notice(key, text) { if (page().notice) page().notice(key, text); }

// Storage that cannot be had (site data blocked, no IndexedDB, the quota full): the game plays
// on in memory, and the player is told once why progress will not be kept.
function storageLost(why) {
  notice('storage', '本次进度无法保存：' + why + '。刷新或关闭页面后，金币和购买将会丢失。');
}
function storageReason(err) {
  var text = String((err && (err.name || err.message)) || err || '');
  if (/Quota/i.test(text)) return '浏览器的存储空间已满';
  if (/Security|NotAllowed|denied|blocked/i.test(text)) return '浏览器不允许本站保存数据';
  return '浏览器的存储不可用（' + text + '）';
}

Module['storeSync'] = { busy: false, again: false, seen: '', syncedAt: 0, failures: 0, retryAt: 0, kept: true };

function storeStamp() {
  var parts = [];
  var names = FS.readdir('/data');
  for (var i = 0; i < names.length; i++) {
    if (names[i] === '.' || names[i] === '..') continue;
    var st = FS.stat('/data/' + names[i]);
    parts.push(names[i] + ':' + st.size + ':' + st.mtime.getTime());
  }
  return parts.join('|');
}

// Copies /data to IndexedDB when it changed since the last copy (or when `force`d); `done`
// (optional) runs when the copy that includes the present state has ended.
function flushStore(force, done) {
  var s = Module['storeSync'];
  if (!s.kept || !s.ready) {
    if (done) done();
    return;
  }
  var stamp = storeStamp();
  if (!force && stamp === s.seen) {
    if (done && !s.busy) done();
    else if (done) (s.waiting = s.waiting || []).push(done);
    return;
  }
  if (done) (s.waiting = s.waiting || []).push(done);
  if (s.busy) {  // one copy at a time: the next starts when this one ends
    s.again = true;
    return;
  }
  s.busy = true;
  FS.syncfs(false, function (err) {
    s.busy = false;
    if (err) {
      s.failures++;
      s.retryAt = performance.now() + 5000;  // not again at every frame
      // Once: the state is shown in the page.
      if (s.failures === 1) {
        console.warn('Playbox: the stored settings could not be saved in the browser: ' + err);
        storageLost(storageReason(err));
      }
    } else {
      s.seen = stamp;
      s.syncedAt = performance.now();
      s.retryAt = 0;
    }
    if (s.again) {  // changed during the copy: copy again, then tell those waiting
      s.again = false;
      flushStore(true);
      return;
    }
    var waiting = s.waiting || [];
    s.waiting = [];
    waiting.forEach(function (f) { f(); });
  });
}
Module['flushStore'] = flushStore;

// A change the game commits is copied after the frame that made it.
Module['postMainLoop'] = function () {
  var s = Module['storeSync'];
  if (!s.busy && !(s.retryAt > performance.now())) flushStore(false);
};

// --- one running copy per browser profile ----------------------------------------------------
// The first tab holds a lock for as long as it lives. A second tab waits with the other-tab
// screen; "play here" asks the first to save and stop (it reloads into the same screen, which
// lets the lock go), and the second then reads the saved settings and starts.
var kTabLock = 'playbox-profile';
var tabChannel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('playbox-tabs') : null;

function holdTabLock(granted) {
  if (!(navigator.locks && navigator.locks.request)) {  // an old browser: as before, one tab trusted
    granted();
    return;
  }
  var started = false;
  function hold() {
    started = true;
    granted();
    return new Promise(function () {});  // held until the page goes away
  }
  navigator.locks.request(kTabLock, { ifAvailable: true }, function (lock) {
    if (lock) return hold();
    if (page().otherTab) {
      page().otherTab(function playHere() {
        if (tabChannel) tabChannel.postMessage('take-over');
        navigator.locks.request(kTabLock, hold);
      });
    }
    return null;
  });
  if (tabChannel) {
    tabChannel.onmessage = function (e) {
      if (e.data !== 'take-over' || !started) return;
      // Stop first, so nothing changes after the last copy; then save and let go.
      if (Module['pauseMainLoop']) Module['pauseMainLoop']();
      flushStore(true, function () { location.reload(); });
    };
  }
}

Module['preRun'] = (Module['preRun'] || []).concat(function () {
  FS.mkdir('/data');
  addRunDependency('playbox-store');
  holdTabLock(function () {
    var s = Module['storeSync'];
    function started() {
      s.ready = true;
      s.seen = storeStamp();
      removeRunDependency('playbox-store');
    }
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/data');
    } catch (e) {
      s.kept = false;
      storageLost(storageReason(e.message === 'no IndexedDB' ? '这个浏览器没有 IndexedDB' : e));
      started();
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) {
        // Nothing can be read or written there: play in memory and say so.
        s.kept = false;
        try { FS.unmount('/data'); } catch (e) { /* it stays a plain folder */ }
        storageLost(storageReason(err));
      }
      started();
    });
  });
});

// The program's end (an unknown scene from a link, a failure at start): the page says what
// was wrong instead of staying black.
Module['postRun'] = (Module['postRun'] || []).concat(function () {
  if (typeof EXITSTATUS !== 'undefined' && EXITSTATUS !== 0 && page().stopped) page().stopped();
});
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') flushStore(true);
});
window.addEventListener('pagehide', function () { flushStore(true); });

// --- sound ------------------------------------------------------------------------------------
// Browsers let a page's audio start only from a gesture they count (a touch's end, a pointer's
// release, a click, a key), not from a touch's start; the game's touches are also kept from
// turning into mouse events. So every such gesture tries until the sound runs. A hidden page's
// sound is suspended, and resumed when it shows again.
function audioContexts() {
  var sdl = Module['SDL2'] || {};
  var list = [];
  if (sdl.audioContext) list.push(sdl.audioContext);
  if (sdl.capture && sdl.capture.audioContext && list.indexOf(sdl.capture.audioContext) < 0)
    list.push(sdl.capture.audioContext);
  return list;
}
function resumeAudio() {
  if (document.visibilityState === 'hidden') return;
  audioContexts().forEach(function (ctx) {
    if (ctx.state === 'suspended') ctx.resume().catch(function () {});
  });
}
['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
  document.addEventListener(type, resumeAudio, true);
});
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') {
    audioContexts().forEach(function (ctx) {
      if (ctx.state === 'running') ctx.suspend().catch(function () {});
    });
  } else {
    resumeAudio();
  }
});

// --- the back gesture -------------------------------------------------------------------------
// The phone's back (the browser's) is the game's back key: the page keeps one history entry of
// its own above where it came from, and a back taken is given to the game as Escape. The entry
// is put back at the player's next touch or key: browsers skip, on the way back, entries a page
// added without the player's hand, so one added at once would let the next back leave. Only the
// game's own way out (its quit), or a back before the player touched the page again, leaves.
function pressBack() {
  var init = { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true };
  window.dispatchEvent(new KeyboardEvent('keydown', init));
  // Released a frame or two later, as a finger would, so the game sees one press.
  setTimeout(function () { window.dispatchEvent(new KeyboardEvent('keyup', init)); }, 50);
}
var backArmed = false;  // the page's entry is on top of the history
function armBack() {
  if (backArmed || Module['playboxQuit'] || !(window.history && history.pushState)) return;
  history.pushState({ playbox: 'game' }, '');
  backArmed = true;
}
['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
  document.addEventListener(type, armBack, true);  // the game's own Escape comes to window only
});
window.addEventListener('popstate', function (e) {
  if (Module['playboxQuit']) return;  // leaving after the game's own quit
  backArmed = !!(e.state && e.state.playbox === 'game');  // forward again onto the entry
  if (!backArmed && Module['calledRun']) pressBack();
});
Module['onExit'] = function (code) {
  Module['playboxQuit'] = true;
  if (code !== 0 && page().stopped) page().stopped();
  else if (history.length > 2) history.go(-2);  // the game quit: leave as the phone would
};

// --- drawing density ----------------------------------------------------------------------------
// A phone's 3x screen is drawn at most at 2x, and at less while frames run late (a slow phone),
// so the frame keeps the display's rate; text stays sharp at 2x. The canvas takes its size from
// the ratio the page reports.
var screenRatio = window.devicePixelRatio || 1;
var densityCap = 2;
try {
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get: function () { return Math.min(screenRatio, densityCap); },
  });
} catch (e) { /* a browser that will not let it be read differently draws at its own */ }
Module['drawDensity'] = function () { return Math.min(screenRatio, densityCap); };
(function watchFrames() {
  var last = 0, late = 0, seen = 0;
  function frame(now) {
    if (last && document.visibilityState === 'visible') {
      var ms = now - last;
      if (ms < 200) {  // longer gaps are the page being away, not a slow frame
        seen++;
        if (ms > 24) late++;
        if (seen >= 120) {
          // Over a third of two seconds' frames late: one step down, to at least 1x.
          if (late > 40 && densityCap > 1) {
            densityCap = Math.max(1, densityCap - 0.5);
            window.dispatchEvent(new Event('resize'));
          }
          seen = 0;
          late = 0;
        }
      }
    }
    last = now;
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();
