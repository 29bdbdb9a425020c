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

  // Drive C: is IndexedDB. The data files were preloaded to /runica/data, as mounting
  // IDBFS over a folder hides what was preloaded there; the first visit copies them in.
  var drive = '/C';
  FS.mkdir(drive);
  FS.mount(IDBFS, {}, drive);
  addRunDependency('runica-drive');
  FS.syncfs(true, function (error) {
    if (error) {
      if (page.cannotStart) page.cannotStart('storage');
      return;  // the program does not start
    }
    var copied = false;
    ['SMALL.FON', 'PALLETTE.COL', 'SAMPLE.CEL'].forEach(function (name) {
      if (FS.analyzePath(drive + '/' + name).exists) return;
      FS.writeFile(drive + '/' + name, FS.readFile('/runica/data/' + name));
      copied = true;
    });
    if (copied) Module.runica.saveDrive();
    removeRunDependency('runica-drive');
  });

  // Nothing reaches IndexedDB without a syncfs: one follows each file written and closed,
  // each rename (a SAVE puts its temporary file in place so), removal and new folder.
  function onDrive(path) { return typeof path === 'string' && (path === drive || path.indexOf(drive + '/') === 0); }
  var close = FS.close;
  FS.close = function (stream) {
    var wrote = stream && (stream.flags & 3) !== 0 && onDrive(stream.path);
    var result = close.apply(FS, arguments);
    if (wrote) Module.runica.saveDrive();
    return result;
  };
  ['rename', 'unlink', 'rmdir', 'mkdir'].forEach(function (name) {
    var call = FS[name];
    FS[name] = function (path, other) {
      var result = call.apply(FS, arguments);
      if (onDrive(path) || onDrive(other)) Module.runica.saveDrive();
      return result;
    };
  });
});

Module.runica = (function () {
  var waking = null;
  var saving = false, again = false;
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
    // Writes drive C: through to IndexedDB, once at a time; a change meanwhile writes again.
    saveDrive: function () {
      if (saving) { again = true; return; }
      saving = true;
      FS.syncfs(false, function (error) {
        saving = false;
        if (error && Module.page && Module.page.storageFailed) Module.page.storageFailed(error);
        if (again) { again = false; Module.runica.saveDrive(); return; }
        if (Module.page && Module.page.driveSaved) Module.page.driveSaved();
      });
    },
    // Runs `call`, an entry of the program called while its loop is suspended, so that it
    // cannot wait: a file closed on drive C: is fsynced, and an fsync there would wait for
    // IndexedDB. Meanwhile the drive's fsync does nothing; the drive is written through
    // right after instead.
    withoutWaiting: function (call) {
      var type = FS.lookupPath('/C').node.mount.type;
      var syncfs = type.syncfs;
      type.syncfs = null;
      try {
        return call();
      } finally {
        type.syncfs = syncfs;
        Module.runica.saveDrive();
      }
    },
    ended: function (code, message) {
      if (Module.page && Module.page.ended) Module.page.ended(code, message);
    },
  };
})();
