// Runs regular-expression cases through this JavaScript engine's RegExp, the
// reference for the engine in src/regex.
//
// Usage: node regexp_oracle.js CASES.json
// CASES.json: [{"pattern", "ignoreCase", "multiLine", "subjects": [...],
//               "replacements": [...]}, ...]
// Prints, for each case, {"error": message} when the pattern does not
// compile, or {"results": [...]} with one entry per subject:
//   {"test": bool,
//    "matches": [{"index": UTF-16 offset, "value": text,
//                 "groups": [text or null, ...]}, ...],   // a global search
//    "replaceAll": [text per replacement], "replaceFirst": [...]}
'use strict';

const fs = require('fs');

function runCase(c) {
  const flags = (c.ignoreCase ? 'i' : '') + (c.multiLine ? 'm' : '');
  let once;
  try {
    once = new RegExp(c.pattern, flags);
  } catch (e) {
    return { error: String(e.message) };
  }
  const global = new RegExp(c.pattern, flags + 'g');
  const results = c.subjects.map((subject) => ({
    test: once.test(subject),
    matches: Array.from(subject.matchAll(global), (m) => ({
      index: m.index,
      value: m[0],
      groups: m.slice(1).map((g) => (g === undefined ? null : g)),
    })),
    replaceAll: c.replacements.map((r) => subject.replace(global, r)),
    replaceFirst: c.replacements.map((r) => subject.replace(once, r)),
  }));
  return { results };
}

const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
process.stdout.write(JSON.stringify(cases.map(runCase)));
