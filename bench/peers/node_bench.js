// The Node.js peer of the benchmarks: the same work as ours on the same
// generated pages, timed with this process's monotonic clock, input already
// in memory. Prints one JSON object.
//
//   node node_bench.js harvest PAGE DM       getLinks' harvest (the reference
//                                            script beside the component's test)
//   node node_bench.js linkpattern PAGE      the link pattern alone: all matches
//   node node_bench.js decode PAGE CHARSET   TextDecoder over the whole file
//   node node_bench.js getlinks ORIGIN DM    fetch "http://" + DM through the
//                                            local server as a proxy, decode,
//                                            harvest: one page per call
//
// Each figure is the median of several repetitions; a repetition runs the
// work until it has taken at least MIN_TIME seconds (env BENCH_MIN_TIME,
// default 0.2) and counts the time per run. The first repetition warms the
// JIT up and is dropped.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { harvestLinks } = require(path.join(__dirname, '..', '..', 'src', 'links', 'testdata', 'link_harvest.js'));
const { fetchPageText } = require(path.join(__dirname, 'proxy_page.js'));

const kLinkPattern = '<a[\\s\\S]+?href=(\'|")?(http:\\/\\/[^\\1\\t> ]+)\\1[^>]*>([\\s\\S]+?)<\\/a>';
const minTime = Number(process.env.BENCH_MIN_TIME || '0.2');
const repetitions = Number(process.env.BENCH_REPETITIONS || '5');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function measure(run) {
  const perRun = [];
  for (let r = 0; r <= repetitions; ++r) {
    let count = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0;
    do {
      await run();
      ++count;
      elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    } while (elapsed < minTime);
    if (r > 0) perRun.push(elapsed / count);
  }
  return median(perRun);
}

function readText(file, charset) {
  return new TextDecoder(charset || 'utf-8').decode(fs.readFileSync(file));
}

const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });

async function main() {
  const [what, ...args] = process.argv.slice(2);
  let result;
  if (what === 'harvest') {
    const text = readText(args[0]);
    const output = harvestLinks(text, args[1]);
    const seconds = await measure(() => harvestLinks(text, args[1]));
    result = { seconds, count: output[1], bytes: Buffer.byteLength(text) };
  } else if (what === 'linkpattern') {
    const text = readText(args[0]);
    let matches = 0;
    const count = () => {
      const regExp = new RegExp(kLinkPattern, 'gim');
      matches = 0;
      while (regExp.exec(text) !== null) ++matches;
    };
    result = { seconds: await measure(count), matches, bytes: Buffer.byteLength(text) };
  } else if (what === 'decode') {
    const bytes = fs.readFileSync(args[0]);
    const decoder = new TextDecoder(args[1]);
    let length = 0;
    const seconds = await measure(() => { length = decoder.decode(bytes).length; });
    result = { seconds, units: length, bytes: bytes.length };
  } else if (what === 'getlinks') {
    const [origin, dm] = args;
    let count = 0;
    const page = async () => {
      const text = await fetchPageText(origin, 'http://' + dm, agent, 'gb2312');
      count = harvestLinks(text, dm)[1];
    };
    result = { seconds: await measure(page), count };
  } else {
    throw new Error('unknown benchmark ' + what);
  }
  process.stdout.write(JSON.stringify(result) + '\n');
  agent.destroy();
}

main().catch((error) => {
  process.stderr.write(String(error.stack || error) + '\n');
  process.exit(1);
});
