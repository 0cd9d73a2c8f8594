// Loaded with `node --require` before a link checker: the bench web's host
// names (bench-home.example and *.bench.example) resolve to 127.0.0.1, as
// lines in a hosts file would, so that the checker reaches the local bench
// web directly, with no proxy, and every other name resolves as before.
'use strict';
const dns = require('node:dns');

const benchName = /(^|\.)bench-home\.example$|\.bench\.example$/i;
const resolve = dns.lookup;

dns.lookup = function lookup(hostname, options, callback) {
  if (typeof options === 'function') {
    callback = options;
    options = {};
  } else if (typeof options === 'number') {
    options = { family: options };
  }
  if (typeof hostname !== 'string' || !benchName.test(hostname)) {
    return resolve.call(this, hostname, options, callback);
  }
  const address = { address: '127.0.0.1', family: 4 };
  process.nextTick(() => (options && options.all ? callback(null, [address]) : callback(null, address.address, 4)));
  return {};
};
