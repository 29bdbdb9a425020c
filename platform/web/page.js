// SPDX-License-Identifier: MIT
// platform/web/page.js — the page around the program: starting it (or saying in one
// sentence why it cannot start), the leave-page question while glyphs are unsaved, the
// storage note, and the Files panel of drive C:.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var storageNote = document.getElementById('storage');
  var savedLine = document.getElementById('saved');
  var fileList = document.getElementById('file-list');
  var drive = '/C';
  var running = false;

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  if (typeof WebAssembly !== 'object' || typeof indexedDB === 'undefined') {
    say(typeof WebAssembly !== 'object'
      ? 'Runica cannot start: this browser does not run WebAssembly.'
      : 'Runica cannot start: this browser gives the page no storage (IndexedDB) for drive C:.');
    return;
  }

  // The Files panel: every file on drive C: with its size and time, a download link and a
  // delete.
  function listFiles() {
    if (!running) return;
    var FS = Module.FS;
    var stats = {};
    var names = FS.readdir(drive).filter(function (name) {
      if (name === '.' || name === '..') return false;
      stats[name] = FS.stat(drive + '/' + name);
      return FS.isFile(stats[name].mode);
    }).sort();
    fileList.textContent = '';
    fillChoice(document.getElementById('export-font'), names.filter(canBeFont), null);
    fillChoice(document.getElementById('export-palette'), names.filter(function (n) { return /\.(col|gpl)$/i.test(n); }),
      'the power-on colours');
    exportFromLastSave();
    names.forEach(function (name) {
      var item = document.createElement('li');
      var label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      label.dataset.name = name;
      var about = document.createElement('span');
      about.className = 'about';
      about.textContent = sizeText(stats[name].size) + ', ' + timeText(new Date(stats[name].mtime));
      var link = document.createElement('a');
      link.textContent = 'download';
      link.href = '#';
      link.addEventListener('click', function (e) {
        e.preventDefault();
        download(name, FS.readFile(drive + '/' + name));
      });
      var goOn = null;
      if (canBeFont(name)) {
        goOn = document.createElement('button');
        goOn.textContent = 'go on';
        goOn.title = 'Start Runica again with this font\'s glyphs in the store';
        goOn.addEventListener('click', function () { goOnWithFont(name); });
      }
      var remove = document.createElement('button');
      remove.textContent = 'delete';
      remove.addEventListener('click', function () {
        if (!confirm('Delete ' + name + ' from drive C:?')) return;
        FS.unlink(drive + '/' + name);
        listFiles();
      });
      var actions = document.createElement('span');
      actions.className = 'actions';
      actions.append.apply(actions, [link, goOn, remove].filter(Boolean));
      item.append(label, about, actions);
      fileList.append(item);
    });
  }

  // A file's size in bytes, with thousands grouped ("64,800 bytes").
  function sizeText(bytes) {
    return String(bytes).replace(/\B(?=(\d{3})+$)/g, ',') + (bytes === 1 ? ' byte' : ' bytes');
  }
  // A file's time, the browser's local time to the minute ("2027-01-03 06:14").
  function timeText(when) {
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return when.getFullYear() + '-' + two(when.getMonth() + 1) + '-' + two(when.getDate()) + ' ' +
      two(when.getHours()) + ':' + two(when.getMinutes());
  }

  // Export starts from what was made last: the font saved last, the box size recorded at its
  // SAVE and its picture's palette (runica_last_saved_font), set once for each SAVE so that
  // the user's own choices stand until the next.
  var exportDefaults = '';
  function exportFromLastSave() {
    var last = Module.UTF8ToString(Module._runica_last_saved_font());
    if (!last || last === exportDefaults) return;
    exportDefaults = last;
    var fields = last.split('\t');
    document.getElementById('export-font').value = fields[0];
    document.getElementById('export-size').value = fields[1];
    document.getElementById('export-palette').value = fields[2];
  }

  // Whether a file of drive C: may be a font to go on with: not the program's data files,
  // pictures or palettes.
  var DATA_FILES = ['SMALL.FON', 'PALLETTE.COL', 'SAMPLE.CEL'];
  function canBeFont(name) {
    return DATA_FILES.indexOf(name.toUpperCase()) < 0 && !/\.(col|cel|gpl)$/i.test(name);
  }

  // A <select> of `names`, keeping its choice where it still is one; `none` first when given.
  function fillChoice(select, names, none) {
    var was = select.value;
    select.textContent = '';
    (none ? [''] : []).concat(names).forEach(function (name) {
      var option = document.createElement('option');
      option.value = name;
      option.textContent = name || none;
      select.append(option);
    });
    if (Array.prototype.some.call(select.options, function (o) { return o.value === was; })) select.value = was;
  }

  // The converter on a picture the user gives: decoded by the Worker (unless `decode` is
  // false: a CEL sheet, which the converter reads as it is), then `entry` with the
  // arguments argsFor(the picture's path, the folder to write in). It writes into a folder
  // of the page's memory, and what it wrote goes to drive C: from there (`outputs`, never
  // over a file there): a file on drive C: is made lasting by an fsync, which waits for
  // IndexedDB, and no call of the page may wait while the program is suspended. With
  // `outputs` null, whatever it wrote is downloaded instead, as Export's files are.
  var workDir = '/tmp/converted';
  function emptied(dir) {
    var FS = Module.FS;
    if (FS.analyzePath(dir).exists) {
      FS.readdir(dir).forEach(function (n) { if (n !== '.' && n !== '..') FS.unlink(dir + '/' + n); });
    } else {
      FS.mkdir(dir);
    }
  }
  function convertWithPicture(file, fit, decode, entry, outputs, argsFor, line) {
    var FS = Module.FS;
    var taken = (outputs || []).filter(function (n) { return FS.analyzePath(drive + '/' + n).exists; });
    if (taken.length) {
      line.textContent = taken.join(' and ') + ' is on drive C: already: give it another name.';
      return Promise.resolve();
    }
    var inName = file.name.replace(/[\/\\]/g, '_');
    line.textContent = 'Converting ' + inName + '…';
    return file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var decoded = decode ? decodePicture(inName, bytes, fit) : Promise.resolve(null);
      return decoded.then(function (answer) {
        if (answer && answer.kind === 'R') { line.textContent = 'runica-convert: ' + answer.reason; return; }
        var reply = new Uint8Array(0);
        if (answer) {
          var body = answer.kind === 'K' ? answer.bytes : new TextEncoder().encode(answer.reason);
          reply = new Uint8Array(1 + body.length);
          reply[0] = answer.kind.charCodeAt(0);
          reply.set(body, 1);
        }
        // The converter reads the picture's name and size as runica-convert would.
        emptied('/in');
        emptied(workDir);
        FS.writeFile('/in/' + inName, bytes);
        var at = Module._malloc(Math.max(reply.length, 1));
        Module.HEAPU8.set(reply, at);
        var text;
        try {
          text = callWithStrings(function (p) { return entry(p, at, reply.length); },
            [argsFor('/in/' + inName, workDir).join('\n')]);
        } finally {
          Module._free(at);
          FS.unlink('/in/' + inName);
        }
        line.textContent = text.slice(1).split('/in/').join('').split(workDir + '/').join('');
        if (text[0] === '0' && !outputs) {
          FS.readdir(workDir).filter(function (n) { return n !== '.' && n !== '..'; }).sort().forEach(function (n) {
            download(n, FS.readFile(workDir + '/' + n));
          });
        } else if (text[0] === '0') {
          outputs.forEach(function (n) {
            if (FS.analyzePath(workDir + '/' + n).exists) FS.writeFile(drive + '/' + n, FS.readFile(workDir + '/' + n));
          });
        }
        emptied(workDir);
        listFiles();
      });
    });
  }

  // Open a picture, as `runica PICTURE` does (runica_open_picture): converted into NAME.CEL
  // and NAME.COL on drive C:, named as the window names them and never over another file,
  // then Runica starts again with it shown, the glyph store and the box size kept.
  var FIT_NUMBERS = { pad: 0, crop: 1, scale: 2 };
  // A DOS name from the user's words, by the DOS layer's own rule (runica_dos_name).
  function dosName(text) { return callWithStrings(Module._runica_dos_name, [text]); }
  function openPicture(file) {
    var line = document.getElementById('picture-line');
    var fit = document.getElementById('picture-fit').value;
    var dither = document.getElementById('picture-dither').checked ? 1 : 0;
    var inName = file.name.replace(/[\/\\]/g, '_');
    line.textContent = 'Converting ' + inName + '…';
    return file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      return decodePicture(inName, bytes, FIT_NUMBERS[fit]).then(function (answer) {
        if (answer.kind === 'R') { line.textContent = 'runica: ' + answer.reason; return; }
        var body = answer.kind === 'K' ? answer.bytes : new TextEncoder().encode(answer.reason);
        var FS = Module.FS;
        emptied('/in');
        FS.writeFile('/in/' + inName, bytes);
        var at = Module._malloc(1 + body.length);
        Module.HEAPU8[at] = answer.kind.charCodeAt(0);
        Module.HEAPU8.set(body, at + 1);
        var text;
        try {
          text = Module.runica.withoutWaiting(function () {
            return callWithStrings(function (p, f) { return Module._runica_open_picture(p, f, dither, at, 1 + body.length); },
              ['/in/' + inName, fit]);
          });
        } finally {
          Module._free(at);
          FS.unlink('/in/' + inName);
        }
        line.textContent = text[0] === '0' ? 'Shown: ' + text.slice(1) : text.slice(1).split('/in/').join('');
        listFiles();
        canvas.focus();
      });
    });
  }
  document.getElementById('picture').addEventListener('change', function (e) {
    var file = e.target.files[0];
    e.target.value = '';
    if (file) openPicture(file);
  });
  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    var file = e.dataTransfer && e.dataTransfer.files[0];
    if (file && running) openPicture(file);
  });

  // Sheet: `runica-convert grab` itself (runica_convert_grab) on a ready font sheet: into a
  // Runica font file on drive C: (and, for a sheet that is not a CEL, the palette its
  // indices refer to), or straight to an export by its extension, downloaded, with the
  // export's own options (--chars, --code-page 437, --proportional, --baseline).
  function cutSheet(file) {
    var line = document.getElementById('sheet-line');
    var to = document.getElementById('sheet-format').value;
    var given = document.getElementById('sheet-name').value.trim();
    var name = to ? given.replace(/[\/\\]/g, '_') : dosName(given);
    if (!name) { line.textContent = 'Give the font a name.'; return Promise.resolve(); }
    var cel = /\.cel$/i.test(file.name);
    var outputs = to ? null : cel ? [name] : [name, name + '.COL'];
    return convertWithPicture(file, -1, !cel, Module._runica_convert_grab, outputs, function (input, dir) {
      var args = [input, '--cell', document.getElementById('sheet-cell').value.trim(), dir + '/' + name + (to ? '.' + to : '')];
      if (!to && !cel) args.push('--palette', dir + '/' + name + '.COL');
      var chars = document.getElementById('sheet-chars').value;
      if (chars) args.push('--chars', chars);
      if (document.getElementById('sheet-code-page').checked) args.push('--code-page', '437');
      if (document.getElementById('sheet-proportional').checked) args.push('--proportional');
      var baseline = document.getElementById('sheet-baseline').value.trim();
      if (baseline) args.push('--baseline', baseline);
      return args.concat(words(document.getElementById('sheet-options').value));
    }, line);
  }
  // The export options are for an export only: a Runica font file keeps codes and no more.
  function sheetOptionsFollowFormat() {
    var toExport = document.getElementById('sheet-format').value !== '';
    document.querySelectorAll('#sheet-panel .export-only').forEach(function (input) { input.disabled = !toExport; });
  }
  document.getElementById('sheet-format').addEventListener('change', sheetOptionsFollowFormat);
  document.getElementById('sheet').addEventListener('change', function (e) {
    var file = e.target.files[0];
    e.target.value = '';
    if (file) cutSheet(file);
  });

  // Export: `runica-convert font` itself (the same C++, runica_convert_font) on a font of
  // drive C:, into a folder of the page's memory (see convertWithPicture); whatever it
  // wrote is downloaded (a BMFont is its .fnt and its atlas). Its words as a shell would split them: blanks, and "double quotes".
  function words(text) {
    var out = [];
    text.replace(/"([^"]*)"|(\S+)/g, function (all, quoted, plain) { out.push(quoted !== undefined ? quoted : plain); });
    return out;
  }
  var exportDir = '/tmp/export';
  function exportFont() {
    var line = document.getElementById('export-line');
    var font = document.getElementById('export-font').value;
    var name = document.getElementById('export-name').value.trim().replace(/[\/\\]/g, '_');
    if (!font || !name) { line.textContent = 'Choose a font and give the export a name.'; return; }
    var FS = Module.FS;
    if (FS.analyzePath(exportDir).exists) {
      FS.readdir(exportDir).forEach(function (n) { if (n !== '.' && n !== '..') FS.unlink(exportDir + '/' + n); });
    } else {
      FS.mkdir(exportDir);
    }
    var args = [drive + '/' + font, '--size', document.getElementById('export-size').value.trim(),
      exportDir + '/' + name + '.' + document.getElementById('export-format').value];
    var palette = document.getElementById('export-palette').value;
    if (palette) args.push('--palette', drive + '/' + palette);
    args = args.concat(words(document.getElementById('export-options').value));
    var answer = callWithStrings(Module._runica_convert_font, [args.join('\n')]);
    line.textContent = answer.slice(1).split(exportDir + '/').join('');
    if (answer[0] !== '0') return;
    FS.readdir(exportDir).filter(function (n) { return n !== '.' && n !== '..'; }).sort().forEach(function (n) {
      download(n, FS.readFile(exportDir + '/' + n));
    });
  }
  document.getElementById('export-go').addEventListener('click', exportFont);

  // The format choice, made of the converter's table of export formats
  // (runica_export_formats): each extension with what it is used for, up to the first colon
  // of those words; all of them and what it keeps as its title.
  function fillFormats() {
    var select = document.getElementById('export-format');
    var sheetTo = document.getElementById('sheet-format');
    select.textContent = '';
    sheetTo.textContent = '';
    var fontFile = document.createElement('option');
    fontFile.value = '';
    fontFile.textContent = 'a Runica font file on drive C:';
    sheetTo.append(fontFile);
    Module.UTF8ToString(Module._runica_export_formats()).split('\n').filter(Boolean).forEach(function (line) {
      var fields = line.split('\t');
      var usedFor = fields[1].replace(/`/g, '');
      var option = document.createElement('option');
      option.value = fields[0];
      option.textContent = '.' + fields[0] + ': ' + usedFor.split(': ')[0];
      option.title = usedFor + '; it keeps ' + fields[2].replace(/`/g, '');
      select.append(option);
      sheetTo.append(option.cloneNode(true));
    });
    select.value = select.dataset.default;
    sheetTo.value = '';
    sheetOptionsFollowFormat();
  }

  // Calls an entry of the program that takes strings and returns one; directly, never
  // through ccall, which under Asyncify would return a Promise while the program waits.
  function callWithStrings(entry, strings) {
    var pointers = strings.map(function (text) { return Module.allocateUTF8(text); });
    try {
      return Module.UTF8ToString(entry.apply(null, pointers));
    } finally {
      pointers.forEach(function (p) { Module._free(p); });
    }
  }

  // Runica starts again with a saved font, as `runica --font FILE` does: at the box size
  // recorded with it (or the only one its length fits), else at the size asked for (SAVE
  // does not store it).
  function goOnWithFont(name) {
    var size = callWithStrings(Module._runica_font_box_size, [drive + '/' + name]);
    if (!size) {
      size = prompt('The box size ' + name + ' was saved at (WxH, as the corner showed at SAVE):', '10x10');
      if (size === null) return;
    }
    if (Module._runica_glyphs_unsaved() && !confirm('Glyphs stored since the last SAVE will be lost. Go on with ' + name + ' anyway?')) return;
    var error = callWithStrings(Module._runica_go_on_with_font, [drive + '/' + name, size.trim()]);
    if (error) alert(error);
    canvas.focus();
  }

  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }

  // Uploads: every file read first, then written to drive C: and the list made once.
  document.getElementById('upload').addEventListener('change', function (e) {
    var files = Array.prototype.slice.call(e.target.files);
    e.target.value = '';
    Promise.all(files.map(function (file) { return file.arrayBuffer(); })).then(function (buffers) {
      files.forEach(function (file, i) {
        var name = file.name.replace(/[\/\\]/g, '_');
        if (Module.FS.analyzePath(drive + '/' + name).exists && !confirm(name + ' is on drive C: already. Replace it?')) return;
        var stream = Module.FS.open(drive + '/' + name, 'w');
        Module.FS.write(stream, new Uint8Array(buffers[i]), 0, buffers[i].byteLength);
        Module.FS.close(stream);
      });
      listFiles();
    });
  });

  // A picture decoded by runica-convert's own decoders in a Worker of its own (never by
  // the browser's, which give RGBA and lose a paletted picture's indices), ended past the
  // decoding child's time limit: a Promise of {kind, bytes} as runica-decode (programs/runica-decode) gives
  // them, the frame the conversion goes on with, or the reason for the converter's line.
  var kDecodeSeconds = 10;
  function decodePicture(name, bytes, fit) {
    return new Promise(function (resolve) {
      var worker = new Worker('decode_worker.js');
      var timer = setTimeout(function () {
        worker.terminate();
        resolve({ kind: 'E', reason: 'damaged: decoding it did not end within ' + kDecodeSeconds + ' s' });
      }, kDecodeSeconds * 1000);
      function done(answer) {
        clearTimeout(timer);
        worker.terminate();
        resolve(answer);
      }
      worker.onmessage = function (e) {
        var answer = { kind: e.data.kind, bytes: new Uint8Array(e.data.bytes) };
        if (answer.kind !== 'K') answer.reason = new TextDecoder().decode(answer.bytes);
        done(answer);
      };
      worker.onerror = function (e) {
        e.preventDefault();
        done({ kind: 'E', reason: 'damaged: the decoder failed on it (' + (e.message || 'the Worker ended') + ')' });
      };
      var copy = bytes.slice().buffer;
      worker.postMessage({ name: name, bytes: copy, fit: fit }, [copy]);
    });
  }

  // The page asks the browser to keep its storage, so that what drive C: wrote there is not
  // evicted; a refusal is only noted (headless browsers refuse). Whether each file reached
  // that storage is the line above it (`saved`).
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(function (kept) {
      storageNote.textContent = kept ? 'This browser keeps the page\'s storage when space runs low.'
        : 'This browser may clear the page\'s storage when space runs low: download the fonts you keep.';
    }, function () {});
  }

  // Browsers play sound only after the page has had a click or a key.
  function unlockAudio() { if (Module.runica) Module.runica.unlockAudio(); }
  window.addEventListener('pointerdown', unlockAudio, true);
  window.addEventListener('keydown', unlockAudio, true);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });

  // While glyphs are unsaved, leaving the page asks (the browser's own question).
  window.addEventListener('beforeunload', function (e) {
    if (running && Module._runica_glyphs_unsaved && Module._runica_glyphs_unsaved()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  window.Module = {
    canvas: canvas,
    page: {
      decodePicture: decodePicture,
      cannotStart: function () {
        say('Runica cannot start: this browser refuses the page its storage (IndexedDB), where drive C: is kept.');
      },
      // A write of drive C: to the browser's storage that failed (`full`: for want of space)
      // or came back; the files it did not write are in the next.
      storageFailed: function (reason, full) {
        savedLine.textContent = 'NOT saved in the browser yet: ' + (full ? 'its storage is full' : reason);
        document.body.dataset.driveFailed = String(Date.now());
      },
      driveSaved: function () {
        savedLine.textContent = 'saved in the browser';
        listFiles();
        document.body.dataset.driveSaved = String(Date.now());
      },
      // Another tab's files merged into drive C:.
      driveChanged: function () { listFiles(); },
      ended: function (code, text) {
        running = false;
        say(text ? text + ' Reload the page to start Runica again.'
          : 'Runica has ended. Reload the page to start it again.');
        document.body.dataset.exitCode = String(code);
      },
    },
    onRuntimeInitialized: function () {
      running = true;
      canvas.focus();
      fillFormats();
      listFiles();
      document.body.dataset.started = 'yes';
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) {
      running = false;
      say('Runica stopped: ' + what);
    },
  };
  var script = document.createElement('script');
  script.src = 'runica.js';
  script.onerror = function () { say('Runica cannot start: runica.js did not load.'); };
  document.body.append(script);
})();
