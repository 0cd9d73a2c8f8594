// Writes byte_pairs_expected.json: for each East Asian encoding of the web,
// a hash of what the web's decoder gives for every lead byte followed by
// every trail byte (and, for the three- and four-byte forms, every third
// byte after each valid start), one hash per group so that a failure names
// the lead. The decoders below follow the steps of the Encoding standard
// word for word, over the standard's own index tables, which Debian ships in
// libjs-text-encoding (encoding-indexes.js). Its decoders are not used: its
// EUC-JP decoder predates the rule that only an ASCII byte is read again.
//   node byte_pairs_expected.js [encoding-indexes.js] > byte_pairs_expected.json
// The hash: 64-bit FNV-1a over each case's UTF-8 output followed by 0xFF.
'use strict';

const indexesFile = process.argv[2] || '/usr/share/javascript/text-encoding/encoding-indexes.js';
const indexes = require(indexesFile)['encoding-indexes'];

// That copy of the indexes is from 2018. Since then the standard follows
// GB18030-2022 for 18 two-byte codes that named private-use code points.
const gb18030Update = {
  0xa6d9: 0xfe10, 0xa6da: 0xfe12, 0xa6db: 0xfe11, 0xa6dc: 0xfe13, 0xa6dd: 0xfe14, 0xa6de: 0xfe15,
  0xa6df: 0xfe16, 0xa6ec: 0xfe17, 0xa6ed: 0xfe18, 0xa6f3: 0xfe19, 0xfe59: 0x9fb4, 0xfe61: 0x9fb5,
  0xfe66: 0x9fb6, 0xfe67: 0x9fb7, 0xfe6d: 0x9fb8, 0xfe7e: 0x9fb9, 0xfe90: 0x9fba, 0xfea0: 0x9fbb,
};
for (const [pair, codePoint] of Object.entries(gb18030Update)) {
  const lead = pair >> 8, trail = pair & 0xff;
  indexes['gb18030'][(lead - 0x81) * 190 + trail - (trail < 0x7f ? 0x40 : 0x41)] = codePoint;
}

const inRange = (byte, low, high) => byte >= low && byte <= high;
const isAscii = (byte) => byte < 0x80;
const ERROR = 0xfffd;
const indexCodePoint = (name, pointer) => (pointer === null ? null : indexes[name][pointer] ?? null);

function gb18030RangesCodePoint(pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return null;
  if (pointer === 7457) return 0xe7c7;
  if (pointer >= 189000) return 0x10000 + pointer - 189000;
  let offset = 0;
  let codePointOffset = 0;
  for (const [rangePointer, rangeCodePoint] of indexes['gb18030-ranges']) {
    if (rangePointer > pointer) break;
    offset = rangePointer;
    codePointOffset = rangeCodePoint;
  }
  return codePointOffset + pointer - offset;
}

// Each decoder: handler(byte, queue) for a byte or null at the end; returns
// an array of code points (possibly empty) and may put bytes back on queue.
function gb18030Decoder() {
  let first = 0, second = 0, third = 0;
  return (byte, queue) => {
    if (byte === null) {
      if (first === 0 && second === 0 && third === 0) return [];
      first = second = third = 0;
      return [ERROR];
    }
    if (third !== 0) {
      if (!inRange(byte, 0x30, 0x39)) {
        queue.unshift(second, third, byte);
        first = second = third = 0;
        return [ERROR];
      }
      const codePoint = gb18030RangesCodePoint(
          (first - 0x81) * 12600 + (second - 0x30) * 1260 + (third - 0x81) * 10 + byte - 0x30);
      first = second = third = 0;
      return [codePoint === null ? ERROR : codePoint];
    }
    if (second !== 0) {
      if (inRange(byte, 0x81, 0xfe)) {
        third = byte;
        return [];
      }
      queue.unshift(second, byte);
      first = second = 0;
      return [ERROR];
    }
    if (first !== 0) {
      if (inRange(byte, 0x30, 0x39)) {
        second = byte;
        return [];
      }
      const lead = first;
      first = 0;
      const offset = byte < 0x7f ? 0x40 : 0x41;
      const pointer = inRange(byte, 0x40, 0x7e) || inRange(byte, 0x80, 0xfe) ? (lead - 0x81) * 190 + byte - offset : null;
      const codePoint = indexCodePoint('gb18030', pointer);
      if (codePoint !== null) return [codePoint];
      if (isAscii(byte)) queue.unshift(byte);
      return [ERROR];
    }
    if (isAscii(byte)) return [byte];
    if (byte === 0x80) return [0x20ac];
    if (inRange(byte, 0x81, 0xfe)) {
      first = byte;
      return [];
    }
    return [ERROR];
  };
}

function big5Decoder() {
  let big5Lead = 0;
  return (byte, queue) => {
    if (byte === null) {
      if (big5Lead === 0) return [];
      big5Lead = 0;
      return [ERROR];
    }
    if (big5Lead !== 0) {
      const lead = big5Lead;
      big5Lead = 0;
      const offset = byte < 0x7f ? 0x40 : 0x62;
      const pointer = inRange(byte, 0x40, 0x7e) || inRange(byte, 0xa1, 0xfe) ? (lead - 0x81) * 157 + byte - offset : null;
      const pairs = {1133: [0xca, 0x304], 1135: [0xca, 0x30c], 1164: [0xea, 0x304], 1166: [0xea, 0x30c]};
      if (pairs[pointer]) return pairs[pointer];
      const codePoint = indexCodePoint('big5', pointer);
      if (codePoint !== null) return [codePoint];
      if (isAscii(byte)) queue.unshift(byte);
      return [ERROR];
    }
    if (isAscii(byte)) return [byte];
    if (inRange(byte, 0x81, 0xfe)) {
      big5Lead = byte;
      return [];
    }
    return [ERROR];
  };
}

function eucJpDecoder() {
  let eucJpLead = 0;
  let jis0212 = false;
  return (byte, queue) => {
    if (byte === null) {
      if (eucJpLead === 0) return [];
      eucJpLead = 0;
      return [ERROR];
    }
    if (eucJpLead === 0x8e && inRange(byte, 0xa1, 0xdf)) {
      eucJpLead = 0;
      return [0xff61 - 0xa1 + byte];
    }
    if (eucJpLead === 0x8f && inRange(byte, 0xa1, 0xfe)) {
      jis0212 = true;
      eucJpLead = byte;
      return [];
    }
    if (eucJpLead !== 0) {
      const lead = eucJpLead;
      eucJpLead = 0;
      const pointer = inRange(lead, 0xa1, 0xfe) && inRange(byte, 0xa1, 0xfe) ? (lead - 0xa1) * 94 + byte - 0xa1 : null;
      const codePoint = indexCodePoint(jis0212 ? 'jis0212' : 'jis0208', pointer);
      jis0212 = false;
      if (codePoint !== null) return [codePoint];
      if (isAscii(byte)) queue.unshift(byte);
      return [ERROR];
    }
    if (isAscii(byte)) return [byte];
    if (byte === 0x8e || byte === 0x8f || inRange(byte, 0xa1, 0xfe)) {
      eucJpLead = byte;
      return [];
    }
    return [ERROR];
  };
}

function shiftJisDecoder() {
  let shiftJisLead = 0;
  return (byte, queue) => {
    if (byte === null) {
      if (shiftJisLead === 0) return [];
      shiftJisLead = 0;
      return [ERROR];
    }
    if (shiftJisLead !== 0) {
      const lead = shiftJisLead;
      shiftJisLead = 0;
      const offset = byte < 0x7f ? 0x40 : 0x41;
      const leadOffset = lead < 0xa0 ? 0x81 : 0xc1;
      const pointer =
          inRange(byte, 0x40, 0x7e) || inRange(byte, 0x80, 0xfc) ? (lead - leadOffset) * 188 + byte - offset : null;
      if (pointer !== null && inRange(pointer, 8836, 10715)) return [0xe000 - 8836 + pointer];
      const codePoint = indexCodePoint('jis0208', pointer);
      if (codePoint !== null) return [codePoint];
      if (isAscii(byte)) queue.unshift(byte);
      return [ERROR];
    }
    if (isAscii(byte) || byte === 0x80) return [byte];
    if (inRange(byte, 0xa1, 0xdf)) return [0xff61 - 0xa1 + byte];
    if (inRange(byte, 0x81, 0x9f) || inRange(byte, 0xe0, 0xfc)) {
      shiftJisLead = byte;
      return [];
    }
    return [ERROR];
  };
}

function eucKrDecoder() {
  let eucKrLead = 0;
  return (byte, queue) => {
    if (byte === null) {
      if (eucKrLead === 0) return [];
      eucKrLead = 0;
      return [ERROR];
    }
    if (eucKrLead !== 0) {
      const lead = eucKrLead;
      eucKrLead = 0;
      const pointer = inRange(byte, 0x41, 0xfe) ? (lead - 0x81) * 190 + byte - 0x41 : null;
      const codePoint = indexCodePoint('euc-kr', pointer);
      if (codePoint !== null) return [codePoint];
      if (isAscii(byte)) queue.unshift(byte);
      return [ERROR];
    }
    if (isAscii(byte)) return [byte];
    if (inRange(byte, 0x81, 0xfe)) {
      eucKrLead = byte;
      return [];
    }
    return [ERROR];
  };
}

function decode(makeDecoder, bytes) {
  const handler = makeDecoder();
  const queue = [...bytes];
  const codePoints = [];
  while (queue.length > 0) codePoints.push(...handler(queue.shift(), queue));
  codePoints.push(...handler(null, queue));
  return Buffer.from(String.fromCodePoint(...codePoints), 'utf8');
}

const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;
const MASK = (1n << 64n) - 1n;

class Hash {
  constructor() { this.value = FNV_OFFSET; }
  add(bytes) {
    for (const byte of bytes) this.value = ((this.value ^ BigInt(byte)) * FNV_PRIME) & MASK;
  }
  addCase(output) {
    this.add(output);
    this.add([0xff]);
  }
  hex() { return this.value.toString(16).padStart(16, '0'); }
}

const range = (low, high) => Array.from({length: high - low + 1}, (_, i) => low + i);

// One hash per lead byte 0x80-0xFF over the trail bytes 0x00-0xFF.
function pairHashes(makeDecoder) {
  const hashes = {};
  for (const lead of range(0x80, 0xff)) {
    const hash = new Hash();
    for (const trail of range(0x00, 0xff)) hash.addCase(decode(makeDecoder, [lead, trail]));
    hashes[lead.toString(16)] = hash.hex();
  }
  return hashes;
}

// EUC-JP's JIS X 0212 form: 0x8F, a row byte 0xA1-0xFE, then every byte.
function jis0212Hashes() {
  const hashes = {};
  for (const row of range(0xa1, 0xfe)) {
    const hash = new Hash();
    for (const cell of range(0x00, 0xff)) hash.addCase(decode(eucJpDecoder, [0x8f, row, cell]));
    hashes[row.toString(16)] = hash.hex();
  }
  return hashes;
}

// gb18030's four-byte form where the ranges index applies (first byte
// 0x81-0x84): every third byte, then each final digit.
function fourByteHashes() {
  const hashes = {};
  for (const first of range(0x81, 0x84)) {
    for (const second of range(0x30, 0x39)) {
      const hash = new Hash();
      for (const third of range(0x00, 0xff)) {
        for (const fourth of range(0x30, 0x39)) hash.addCase(decode(gb18030Decoder, [first, second, third, fourth]));
      }
      hashes[first.toString(16) + second.toString(16)] = hash.hex();
    }
  }
  return hashes;
}

const pairs = {
  'gb18030': pairHashes(gb18030Decoder),
  'gbk': pairHashes(gb18030Decoder),  // the web decodes gbk as gb18030
  'big5': pairHashes(big5Decoder),
  'shift_jis': pairHashes(shiftJisDecoder),
  'euc-jp': pairHashes(eucJpDecoder),
  'euc-kr': pairHashes(eucKrDecoder),
};
process.stdout.write(JSON.stringify({pairs, eucJpJis0212: jis0212Hashes(), gb18030FourByte: fourByteHashes()}, null, 1) + '\n');
