// SPDX-License-Identifier: MIT
// tests/bmfont/read_back.js — the npm registry's BMFont parsers read back runica-convert's
// descriptors: parse-bmfont-ascii the text flavour, parse-bmfont-xml the XML one. Each must
// give every char record the file holds, with the values it holds, and both flavours of the
// same font the same font. Exits non-zero on any difference.
// W and ADVANCE "any": a proportional font's own; BASE (default H) is common's base.
//   node read_back.js NODE_MODULES TEXT.fnt XML.fnt W H ADVANCE [BASE]
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert');

const [modules, textFile, xmlFile, w, h, advance, base = h] = process.argv.slice(2);
const parseAscii = require(path.join(modules, 'parse-bmfont-ascii'));
const parseXml = require(path.join(modules, 'parse-bmfont-xml'));

// The char records as the file spells them, read with a pattern of our own.
function recordsOf(text, pattern) {
  const records = [];
  for (const match of text.matchAll(pattern)) {
    const record = {};
    for (const field of match[1].matchAll(/(\w+)="?(-?\d+)"?/g)) record[field[1]] = Number(field[2]);
    records.push(record);
  }
  return records;
}

function check(name, parsed, text, pattern) {
  const records = recordsOf(text, pattern);
  assert.ok(records.length > 0, `${name}: no char records in the file`);
  assert.strictEqual(parsed.chars.length, records.length, `${name}: ${parsed.chars.length} chars read`);
  records.forEach((record, n) => {
    const got = parsed.chars[n];
    for (const key of Object.keys(record)) {
      assert.strictEqual(got[key], record[key], `${name}: char ${record.id}: ${key} is ${got[key]}`);
    }
    if (w !== 'any') assert.strictEqual(got.width, Number(w), `${name}: char ${record.id} width`);
    assert.strictEqual(got.height, Number(h), `${name}: char ${record.id} height`);
    if (advance !== 'any') assert.strictEqual(got.xadvance, Number(advance), `${name}: char ${record.id} xadvance`);
  });
  assert.strictEqual(parsed.common.lineHeight, Number(h), `${name}: lineHeight`);
  assert.strictEqual(parsed.common.base, Number(base), `${name}: base`);
  assert.deepStrictEqual(parsed.kernings, [], `${name}: kernings`);
  return records.length;
}

try {
  const text = fs.readFileSync(textFile, 'utf8');
  const xml = fs.readFileSync(xmlFile, 'utf8');
  const ascii = parseAscii(text);
  const fromXml = parseXml(xml);
  const count = check('parse-bmfont-ascii', ascii, text, /^char (.*)$/gm);
  check('parse-bmfont-xml', fromXml, xml, /<char (.*?)\/>/g);
  assert.deepStrictEqual(fromXml.chars, ascii.chars, 'the two flavours give other chars');
  assert.deepStrictEqual(fromXml.common, ascii.common, 'the two flavours give another common block');
  assert.strictEqual(ascii.pages.length, 1);
  assert.strictEqual(fromXml.pages.length, 1);
  assert.strictEqual(path.basename(textFile, '.fnt') + '_0.png', ascii.pages[0]);
  console.log(`parse-bmfont-ascii and parse-bmfont-xml read all ${count} char records`);
} catch (error) {
  console.error(`FAILED: ${error.message}`);
  process.exit(1);
}
