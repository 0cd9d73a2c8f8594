// What both Node.js peers do for one page of getLinks: fetch an address
// through the benchmark's local server as an HTTP proxy, and decode it with
// the charset that getHTML would find (the content type first, then the
// markup, then the hint).
'use strict';

const http = require('http');

function charsetOf(contentType, bodyText, hint) {
  const header = /charset=(.+)/i.exec(contentType || '');
  if (header) return header[1].replace(/^ +| +$/g, '');
  const markup = /charset=([^><"']+)/im.exec(bodyText);
  return markup ? markup[1].replace(/^ +| +$/g, '') : hint;
}

function fetchThroughProxy(origin, address, agent) {
  const proxy = new URL(origin);
  const target = new URL(address);
  return new Promise((resolve, reject) => {
    const request = http.get(
      { host: proxy.hostname, port: proxy.port, path: target.href, headers: { Host: target.host }, agent },
      (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ type: response.headers['content-type'], body: Buffer.concat(chunks) }));
        response.on('error', reject);
      });
    request.on('error', reject);
  });
}

// The page's text, decoded.
async function fetchPageText(origin, address, agent, hint) {
  const page = await fetchThroughProxy(origin, address, agent);
  const charset = charsetOf(page.type, page.body.toString('latin1'), hint);
  return charset.toLowerCase() === 'utf-8' ? page.body.toString('utf8') : new TextDecoder(charset).decode(page.body);
}

module.exports = { fetchPageText };
