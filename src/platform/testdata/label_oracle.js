// Looks labels up with the runtime's TextDecoder, for the label table test.
//   node label_oracle.js IN OUT
// IN:  {"labels": ["utf8", " GBK ", ...]}
// OUT: {"encodings": ["utf-8", "gbk", null, ...]}  (null: the label is refused)
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const { labels } = JSON.parse(fs.readFileSync(input, 'utf8'));
const encodings = labels.map((label) => {
  try {
    return new TextDecoder(label).encoding;
  } catch (error) {
    return null;
  }
});
fs.writeFileSync(output, JSON.stringify({ encodings }));
