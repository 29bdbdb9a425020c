// SPDX-License-Identifier: MIT
// platform/web/decode_worker.js — the Web Worker that decodes a picture for the page with
// runica-decode.js: a message {name, bytes, fit} is answered with {kind, bytes} (see
// programs/runica-decode/main.cpp). One picture a Worker; the page ends it past the time limit.
'use strict';
var queued = null;
var ready = false;
self.Module = {
  onRuntimeInitialized: function () {
    ready = true;
    if (queued) decode(queued);
  },
  print: function () {},
  printErr: function () {},
};
importScripts('runica-decode.js');

function decode(message) {
  var FS = self.Module.FS;
  // The picture under its own name, which the converter's lines then name.
  var name = String(message.name).replace(/[\/\\]/g, '_') || 'picture';
  try { FS.mkdir('/in'); } catch (e) { /* there already */ }
  FS.chdir('/in');
  FS.writeFile(name, new Uint8Array(message.bytes));
  var text = self.Module.allocateUTF8(name);
  var at = self.Module._runica_decode(text, message.fit);
  self.Module._free(text);
  var body = self.Module.HEAPU8.slice(at + 1, at + self.Module._runica_decode_size());
  var kind = String.fromCharCode(self.Module.HEAPU8[at]);
  FS.unlink(name);
  self.postMessage({ kind: kind, bytes: body.buffer }, [body.buffer]);
}

self.onmessage = function (e) {
  if (ready) decode(e.data); else queued = e.data;
};
