// The peer of `tevrak serve`'s POST /api/call of getLinks: a Node.js HTTP
// server that answers {"method": "getLinks", "args": [DM]} as ours does:
// fetch "http://" + DM through the HTTP proxy (the benchmark's local
// server), decode it with the charset that the content type or the markup
// names, and harvest it with the same harvest as the equality checks.
//   node api_server.js PORT PROXY_ORIGIN [PROCESSES]
// With PROCESSES above 1 it runs as a cluster of that many server processes
// sharing the port, as Node.js is run on several CPUs. Prints "listening"
// once every process is, and runs until it is stopped.
'use strict';

const cluster = require('cluster');
const http = require('http');
const path = require('path');
const { harvestLinks } = require(path.join(__dirname, '..', '..', 'src', 'links', 'testdata', 'link_harvest.js'));
const { fetchPageText } = require(path.join(__dirname, 'proxy_page.js'));

const [port, proxyOrigin, processesText] = process.argv.slice(2);
const processes = Math.max(1, Number(processesText || 1));

if (processes > 1 && cluster.isPrimary) {
  let listening = 0;
  cluster.on('listening', () => {
    if (++listening === processes) process.stdout.write('listening\n');
  });
  // The workers go with the primary, whichever way it is stopped.
  cluster.on('exit', () => process.exit(1));
  process.on('SIGTERM', () => {
    for (const worker of Object.values(cluster.workers)) worker.process.kill('SIGTERM');
    process.exit(0);
  });
  for (let i = 0; i < processes; ++i) cluster.fork();
  return;
}

const agent = new http.Agent({ keepAlive: true, maxSockets: 256 });

function answer(response, status, value) {
  const body = JSON.stringify(value) + '\n';
  response.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
  response.end(body);
}

const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', async () => {
    try {
      const call = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      if (request.method !== 'POST' || request.url !== '/api/call' || call.method !== 'getLinks') {
        answer(response, 404, { error: { code: '0x80020006', description: 'Unknown name' } });
        return;
      }
      const dm = String(call.args[0]);
      const text = await fetchPageText(proxyOrigin, 'http://' + dm, agent, 'gb2312');
      answer(response, 200, harvestLinks(text, dm));
    } catch (error) {
      answer(response, 500, { error: { code: '0x80004005', description: String(error) } });
    }
  });
});
server.keepAliveTimeout = 60000;
server.listen(Number(port), '127.0.0.1', () => {
  if (processes === 1) process.stdout.write('listening\n');
});
