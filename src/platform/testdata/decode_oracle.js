// Decodes byte strings with the runtime's TextDecoder, for the differential
// tests of the text decoder.
//   node decode_oracle.js IN OUT
// IN:  {"cases": [{"encoding": "gb18030", "bytes": "<hex>"}, ...]}
// OUT: {"results": [{"text": "<hex of the UTF-8>"} | {"error": "..."}, ...]}
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const { cases } = JSON.parse(fs.readFileSync(input, 'utf8'));
const decoders = new Map();
const results = cases.map(({ encoding, bytes }) => {
  try {
    if (!decoders.has(encoding)) decoders.set(encoding, new TextDecoder(encoding));
    const text = decoders.get(encoding).decode(Buffer.from(bytes, 'hex'));
    return { text: Buffer.from(text, 'utf8').toString('hex') };
  } catch (error) {
    return { error: String(error.message) };
  }
});
fs.writeFileSync(output, JSON.stringify({ results }));
