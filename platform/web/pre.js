// SPDX-License-Identifier: MIT
// platform/web/pre.js — the module's side of the page, inside the module: drive C: in the
// browser's storage (IndexedDB through IDBFS), the environment from the address, and what
// the host calls (waiting, drawing, the speaker, the end of the run). page.js sets
// Module.page before the module loads.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var page = Module.page || {};
  // ?source_date_epoch=N reaches the program's environment before main, as for
  // runica-convert (the TrueType dates follow it).
  var epoch = new URLSearchParams(location.search).get('source_date_epoch');
  if (epoch !== null && /^[0-9]+$/.test(epoch)) ENV.SOURCE_DATE_EPOCH = epoch;

  // Drive C: is the tab's own copy in memory (MEMFS under IDBFS) over IndexedDB, merged
  // file by file both ways by Module.runica.drive (below), never by IDBFS's whole-drive
  // syncfs, which would write over or remove what another tab of the page saved. The data
  // files were preloaded to /runica/data, as mounting IDBFS over a folder hides what was
  // preloaded there; the first visit copies them in.
  var drive = '/C';
  FS.mkdir(drive);
  FS.mount(IDBFS, {}, drive);
  var store = Module.runica.drive;
  // The program's fsync of a file on drive C: writes that file through and answers at once:
  // the copy in memory is the drive, and a browser's storage that does not answer (a full
  // disk) must not hold the program up.
  IDBFS.syncfs = function (mount, populate, callback) {
    if (!populate) store.write();
    callback(null);
  };
  addRunDependency('runica-drive');
  store.merge(function (error) {
    if (error) {
      if (page.cannotStart) page.cannotStart('storage');
      return;  // the program does not start
    }
    ['SMALL.FON', 'PALLETTE.COL', 'SAMPLE.CEL'].forEach(function (name) {
      if (FS.analyzePath(drive + '/' + name).exists) return;
      FS.writeFile(drive + '/' + name, FS.readFile('/runica/data/' + name));
    });
    removeRunDependency('runica-drive');
  });

  // What the tab changes on drive C: is written through in the same task: each file
  // written and closed, each rename (a SAVE puts its temporary file in place so), removal
  // and new folder.
  function onDrive(path) { return typeof path === 'string' && (path === drive || path.indexOf(drive + '/') === 0); }
  function absolute(path) { return typeof path === 'string' ? PATH.normalize(path[0] === '/' ? path : FS.cwd() + '/' + path) : path; }
  var close = FS.close;
  FS.close = function (stream) {
    var path = stream && (stream.flags & 3) !== 0 ? absolute(stream.path) : null;
    var result = close.apply(FS, arguments);
    if (onDrive(path)) store.changed([path]);
    return result;
  };
  // Every path under `path` (itself first) as it is now.
  function tree(path) {
    var out = [path];
    try {
      if (FS.isDir(FS.stat(path).mode)) {
        FS.readdir(path).forEach(function (name) {
          if (name !== '.' && name !== '..') out = out.concat(tree(PATH.join2(path, name)));
        });
      }
    } catch (e) {}
    return out;
  }
  var rename = FS.rename;
  FS.rename = function (from, to) {
    from = absolute(from);
    to = absolute(to);
    var before = onDrive(from) ? tree(from) : [];
    var result = rename.apply(FS, arguments);
    if (onDrive(from)) store.removed(before);
    if (onDrive(to)) store.changed(tree(to));
    return result;
  };
  ['unlink', 'rmdir'].forEach(function (name) {
    var call = FS[name];
    FS[name] = function (path) {
      var result = call.apply(FS, arguments);
      if (onDrive(absolute(path))) store.removed([absolute(path)]);
      return result;
    };
  });
  var mkdir = FS.mkdir;
  FS.mkdir = function (path) {
    var result = mkdir.apply(FS, arguments);
    if (onDrive(absolute(path)) && absolute(path) !== drive) store.changed([absolute(path)]);
    return result;
  };
  // Each write of another tab is announced; this tab takes it up then, and whenever it is
  // shown again, when it also tries again what it could not write before.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'visible') return;
    store.merge();
    store.write();
  });
});

// Drive C:'s storage, merged file by file, so that tabs of the page never lose, undo or hide
// each other's files. It keeps, for each path, the time storage had for the copy this tab
// holds (`stored`), and what the tab changed or removed since (`changed`, `removed`).
//   Writing puts only the changed files and removes only the removed ones, never over a
// copy newer in storage (the list of the fonts saved is merged with that copy instead); an
// error, or no answer within 5 s, drops the connection (a full disk leaves it closing for
// good) and leaves the files to the next write, on a new one.
//   Merging (on another tab's announcement, and when shown) adds what memory lacks,
// replaces only files newer in storage and unchanged here, and removes only what storage
// lost and this tab has not changed.
var runicaDrive = (function () {
  var mountpoint = '/C';
  var kAnswerMs = 5000;
  var stored = {}, changed = {}, removed = {};
  var quiet = 0;               // the merge's own changes to memory are not the tab's
  var merging = false, mergeAgain = [];
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('runica-drive') : null;
  if (channel) channel.onmessage = function () { merge(); };

  function page() { return Module.page || {}; }
  function time(date) { return date instanceof Date ? date.getTime() : Number(date); }
  function localTime(path) {
    try { return FS.stat(path).mtime.getTime(); } catch (e) { return null; }
  }
  function dropConnection() {
    var db = IDBFS.dbs[mountpoint];
    delete IDBFS.dbs[mountpoint];
    if (db) try { db.close(); } catch (e) {}
  }
  // The connection, as IDBFS caches it; a browser that closes it (its disk failing) or an
  // open that does not answer leaves none cached.
  function connect(callback) {
    var answered = false;
    var timer = setTimeout(function () { answer('the browser\'s storage did not answer within 5 s'); }, kAnswerMs);
    function answer(error, db) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      if (!error && !db) error = 'the browser\'s storage could not be opened';
      if (error) { dropConnection(); return callback(error); }
      db.onclose = function () { if (IDBFS.dbs[mountpoint] === db) delete IDBFS.dbs[mountpoint]; };
      callback(null, db);
    }
    try {
      IDBFS.getDB(mountpoint, answer);
    } catch (e) {
      answer(e);
    }
  }
  function transaction(db, mode) {
    return db.transaction([IDBFS.DB_STORE_NAME], mode);
  }
  function reason(error) {
    if (!error) return 'an unknown error';
    if (typeof error === 'string') return error;
    return (error.name ? error.name + ': ' : '') + (error.message || String(error));
  }
  function isFull(error) {
    return !!error && (error.name === 'QuotaExceededError' || /QuotaExceeded|NO_SPACE|ENOSPC|no space/i.test(reason(error)));
  }

  // What changed in one task is written in one write, started in that task (a microtask).
  // Writes may overlap: IndexedDB runs them in the order they began. A file already on its
  // way at the time it has now is not written again.
  var scheduled = false;
  var sending = {};            // path -> the time of the copy a write under way puts (null: removes)
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    Promise.resolve().then(function () { scheduled = false; write(); });
  }
  function write() {
    var entries = {};
    var puts = Object.keys(changed).sort().filter(function (path) {
      var entry = null;
      IDBFS.loadLocalEntry(path, function (error, e) { entry = error ? null : e; });
      if (!entry) { delete changed[path]; return false; }   // gone again, or not a file or folder
      if (sending[path] === time(entry.timestamp)) return false;
      if (entry.contents) entry.contents = entry.contents.slice();
      entries[path] = entry;
      return true;
    });
    var removals = Object.keys(removed).sort().reverse().filter(function (path) { return sending[path] !== null; });
    if (!puts.length && !removals.length) return;
    puts.forEach(function (path) { sending[path] = time(entries[path].timestamp); });
    removals.forEach(function (path) { sending[path] = null; });
    var current = { over: false, transaction: null };
    var timer = setTimeout(function () { end('the browser\'s storage did not answer within 5 s'); }, kAnswerMs);
    var wrote = {}, newer = [], mergedIn = {}, failure = null;
    function failed(error) { if (!failure) failure = error || 'a request failed'; }
    function end(error) {
      if (current.over) return;   // a late answer of a write given up changes nothing
      current.over = true;
      clearTimeout(timer);
      puts.concat(removals).forEach(function (path) {
        if (path in sending && sending[path] === (path in entries ? time(entries[path].timestamp) : null)) delete sending[path];
      });
      if (error) {
        if (current.transaction) try { current.transaction.abort(); } catch (e) {}
        dropConnection();
        if (page().storageFailed) page().storageFailed(reason(error), isFull(error));
        return;
      }
      // The merged list of fonts is this tab's copy too, where the tab has not changed it since.
      Object.keys(mergedIn).forEach(function (path) {
        if (localTime(path) !== time(entries[path].timestamp)) return;
        quiet++;
        try {
          IDBFS.storeLocalEntry(path, mergedIn[path], function () {});
        } finally {
          quiet--;
        }
      });
      Object.keys(wrote).forEach(function (path) {
        if (wrote[path] === null) {
          delete stored[path];
          if (localTime(path) === null) delete removed[path];
        } else {
          stored[path] = wrote[path];
          if (localTime(path) === wrote[path]) delete changed[path];
        }
      });
      // A copy newer in storage wins: the merge brings it in.
      newer.forEach(function (path) {
        if (entries[path] && localTime(path) === time(entries[path].timestamp)) delete changed[path];
        if (!entries[path]) delete removed[path];
      });
      if (channel) channel.postMessage('written');
      if (page().driveSaved) page().driveSaved();
      if (newer.length) merge();
    }
    connect(function (error, db) {
      if (current.over) return;
      if (error) return end(error);
      var t;
      try {
        t = current.transaction = transaction(db, 'readwrite');
      } catch (e) {
        return end(e);
      }
      t.oncomplete = function () { end(failure); };
      t.onerror = function (e) { e.preventDefault(); end(t.error || e.target.error); };
      t.onabort = function () { end(t.error || 'the write was abandoned'); };
      var files = t.objectStore(IDBFS.DB_STORE_NAME);
      puts.forEach(function (path) {
        IDBFS.loadRemoteEntry(files, path, function (error, there) {
          if (error) return failed(error);
          var ours = entries[path];
          if (path === fontList && there) {
            var merged = mergedFontList(there, ours);
            if (merged) {
              ours = mergedIn[path] = merged;
              there = null;
            }
          }
          if (there && time(there.timestamp) > time(ours.timestamp)) { newer.push(path); return; }
          IDBFS.storeRemoteEntry(files, path, ours, function (error) {
            if (error) return failed(error);
            wrote[path] = time(ours.timestamp);
          });
        });
      });
      removals.forEach(function (path) {
        IDBFS.loadRemoteEntry(files, path, function (error, there) {
          if (error) return failed(error);
          if (!there) { wrote[path] = null; return; }
          if (stored[path] === undefined || time(there.timestamp) > stored[path]) { newer.push(path); return; }
          IDBFS.removeRemoteEntry(files, path, function (error) {
            if (error) return failed(error);
            wrote[path] = null;
          });
        });
      });
    });
  }

  // The list of the fonts saved is merged entry by entry with the copy in storage (another
  // tab's SAVE may have put it since this tab read its own), by the program's own reading of
  // the list, so that two tabs saving at once keep each other's entries. The merged entry,
  // newer than both, or null where the merge adds nothing to this tab's copy, which is newer.
  var fontList = mountpoint + '/.runica/fonts';
  function mergedFontList(there, ours) {
    var merge = Module['_runica_merge_font_lists'];
    if (!merge || !there.contents || !ours.contents) return null;
    var theirs = _malloc(there.contents.length + 1), own = _malloc(ours.contents.length + 1);
    var merged;
    try {
      HEAPU8.set(there.contents, theirs);
      HEAPU8.set(ours.contents, own);
      var start = merge(theirs, there.contents.length, own, ours.contents.length), end = start;
      while (HEAPU8[end]) end++;
      merged = HEAPU8.slice(start, end);
    } finally {
      _free(theirs);
      _free(own);
    }
    var same = merged.length === ours.contents.length && merged.every(function (b, i) { return b === ours.contents[i]; });
    if (same && time(there.timestamp) <= time(ours.timestamp)) return null;
    var when = Math.max(Date.now(), time(there.timestamp) + 1, time(ours.timestamp) + 1);
    return { timestamp: new Date(when), mode: ours.mode, contents: merged };
  }

  // `done(error)`, when given, is called once the merge is over.
  function merge(done) {
    if (merging) { mergeAgain.push(done || null); return; }
    merging = true;
    var finished = false;
    var timer = setTimeout(function () { over('the browser\'s storage did not answer within 5 s'); }, kAnswerMs);
    function over(error) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      merging = false;
      if (error) dropConnection();
      if (done) done(error);
      if (mergeAgain.length) {
        var waiting = mergeAgain;
        mergeAgain = [];
        merge(function (error) { waiting.forEach(function (d) { if (d) d(error); }); });
      }
    }
    connect(function (error, db) {
      if (finished) return;
      if (error) return over(error);
      var t;
      try {
        t = transaction(db, 'readonly');
      } catch (e) {
        return over(e);
      }
      var files = t.objectStore(IDBFS.DB_STORE_NAME);
      var there = {}, loaded = {};
      t.onerror = function (e) { e.preventDefault(); over(t.error || e.target.error); };
      t.onabort = function () { over(t.error || 'the read was abandoned'); };
      t.oncomplete = function () { if (!finished) { apply(there, loaded); over(null); } };
      files.index('timestamp').openKeyCursor().onsuccess = function (event) {
        var cursor = event.target.result;
        if (cursor) {
          there[cursor.primaryKey] = time(cursor.key);
          cursor.continue();
          return;
        }
        Object.keys(there).forEach(function (path) {
          if (wanted(path, there[path])) IDBFS.loadRemoteEntry(files, path, function (error, entry) { if (!error && entry) loaded[path] = entry; });
        });
      };
    });
  }
  function wanted(path, when) {
    if (changed[path] || removed[path]) return false;
    var here = localTime(path);
    return here === null || (when > here && when !== stored[path]);
  }
  function apply(there, loaded) {
    var touched = false;
    quiet++;
    try {
      Object.keys(loaded).sort().forEach(function (path) {
        var entry = loaded[path];
        if (!wanted(path, time(entry.timestamp))) return;   // changed here meanwhile
        IDBFS.storeLocalEntry(path, entry, function (error) {
          if (!error) { stored[path] = time(entry.timestamp); touched = true; }
        });
      });
      Object.keys(stored).sort().reverse().forEach(function (path) {
        if (path in there || changed[path] || localTime(path) === null) return;
        IDBFS.removeLocalEntry(path, function (error) {
          if (!error) { delete stored[path]; touched = true; }
        });
      });
    } finally {
      quiet--;
    }
    if (touched && page().driveChanged) page().driveChanged();
  }

  return {
    write: schedule,
    merge: merge,
    changed: function (paths) {
      if (quiet) return;
      paths.forEach(function (path) { changed[path] = true; delete removed[path]; });
      schedule();
    },
    removed: function (paths) {
      if (quiet) return;
      paths.forEach(function (path) { removed[path] = true; delete changed[path]; });
      schedule();
    },
  };
})();

Module.runica = (function () {
  var waking = null;
  var audio = null;
  var context2d = null;
  return {
    // The host's wait: resolves on wake() or after ms milliseconds (negative: no limit).
    waitForInput: function (ms) {
      return new Promise(function (resolve) {
        var timer = ms >= 0 ? setTimeout(function () { waking = null; resolve(); }, ms) : 0;
        waking = function () { if (timer) clearTimeout(timer); waking = null; resolve(); };
      });
    },
    wake: function () { if (waking) waking(); },
    // When the first frame was drawn, in ms since the page's navigation (for make bench).
    firstFrameAt: 0,
    putPixels: function (rgba, x, y, w, h) {
      if (!context2d) context2d = Module.canvas.getContext('2d');
      if (!Module.runica.firstFrameAt) Module.runica.firstFrameAt = performance.now();
      context2d.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), w, h), x, y);
    },
    // The speaker: a square wave, once the page has had a click or a key (unlockAudio).
    unlockAudio: function () {
      if (audio) { if (audio.context.state === 'suspended') audio.context.resume(); return; }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var context = new Context();
      var oscillator = context.createOscillator();
      var gain = context.createGain();
      oscillator.type = 'square';
      gain.gain.value = 0;
      oscillator.connect(gain).connect(context.destination);
      oscillator.start();
      audio = { context: context, oscillator: oscillator, gain: gain };
    },
    // 'running' once the page has had its click; 'silent' before.
    audioState: function () { return audio ? audio.context.state : 'silent'; },
    tone: function (hz) {
      if (!audio) return;
      var now = audio.context.currentTime;
      // Above half the output's rate a square wave cannot be played: silence, as in the window.
      var on = hz > 0 && hz * 2 <= audio.context.sampleRate;
      if (on) audio.oscillator.frequency.setValueAtTime(hz, now);
      audio.gain.gain.setValueAtTime(on ? 0.076 : 0, now);
    },
    // Drive C:'s storage (above).
    drive: runicaDrive,
    // Runs `call`, an entry of the program called while its loop is suspended, so that it
    // cannot wait: a file closed on drive C: is fsynced, and an fsync goes through
    // Asyncify's wait. Meanwhile the drive's fsync does nothing; what changed is written
    // through right after instead.
    withoutWaiting: function (call) {
      var type = FS.lookupPath('/C').node.mount.type;
      var syncfs = type.syncfs;
      type.syncfs = null;
      try {
        return call();
      } finally {
        type.syncfs = syncfs;
        runicaDrive.write();
      }
    },
    ended: function (code, message) {
      if (Module.page && Module.page.ended) Module.page.ended(code, message);
    },
  };
})();
