// Runs inside the program's module before main: the program's arguments, and the stored
// settings in /data, a folder kept in the browser's IndexedDB. It is read back before main opens
// the store; afterwards any file there that changed (SQLite rewrites its file at each commit) is
// copied back within a quarter of a second, and at once when the page hides or goes away.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */

// A link may choose how the page starts, one `a` per argument (?a=--scene&a=Chicken), but only
// with these: nothing from a link may clear, move or overwrite the player's stored settings.
var kLinkFlags = ['--autoplay', '--no-host'];
var kLinkOptions = ['--scene', '--seed', '--host', '--videos', '--rating', '--ui-type', '--cross-promo'];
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
Module['arguments'] = ['--data-dir', '/data'].concat(
  linkArguments(new URLSearchParams(location.search).getAll('a')));

Module['storeSync'] = { busy: false, again: false, seen: '', syncedAt: 0, failures: 0 };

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

// Copies /data to IndexedDB when it changed since the last copy (or when `force`d).
function flushStore(force) {
  var s = Module['storeSync'];
  var stamp = storeStamp();
  if (!force && stamp === s.seen) return;
  if (s.busy) {  // one copy at a time: the next starts when this one ends
    s.again = true;
    return;
  }
  s.busy = true;
  FS.syncfs(false, function (err) {
    s.busy = false;
    if (err) {
      s.failures++;
      console.error('Playbox: the stored settings could not be saved in the browser: ' + err);
    } else {
      s.seen = stamp;
      s.syncedAt = performance.now();
    }
    if (s.again) {
      s.again = false;
      flushStore(false);
    }
  });
}
Module['flushStore'] = flushStore;

Module['preRun'] = (Module['preRun'] || []).concat(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('playbox-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('Playbox: the stored settings could not be read back: ' + err);
    Module['storeSync'].seen = storeStamp();
    removeRunDependency('playbox-store');
    setInterval(function () { flushStore(false); }, 250);
  });
});

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') flushStore(true);
});
window.addEventListener('pagehide', function () { flushStore(true); });
