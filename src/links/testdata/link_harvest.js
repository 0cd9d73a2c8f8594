// The outbound link harvest of getLinks written with this JavaScript
// engine's RegExp: the reference that link_harvest_oracle_test.cpp and the
// benchmarks compare the component's harvest with. Same patterns, same
// steps, same result shape.
//
// Usage:
//   node link_harvest.js PAGE_FILE DM [CHARSET]   prints the result of one page
//   node link_harvest.js --cases CASES.json       CASES.json: [{"page", "dm"}, ...]
//                                                 prints one result per case; a
//                                                 case may name {"file", "charset"}
//                                                 for its page instead, decoded
//                                                 with this engine's TextDecoder
// A result is the JSON of the three-element getLinks array: [entries, count,
// groups], entries being [""] when nothing matched, [] when nothing was
// accepted, else [null, [address, text], ...]. A case whose exclusion
// pattern does not compile gives {"error": message}.
'use strict';

const fs = require('fs');

const kLinkPattern = '<a[\\s\\S]+?href=(\'|")?(http:\\/\\/[^\\1\\t> ]+)\\1[^>]*>([\\s\\S]+?)<\\/a>';
const kTagPattern = '<[^>]+>';
const kHostPattern = 'http:\\/\\/([^\\/]+).*';
const kMalformedHost = '域名格式错误';
const kExclusionList = '|beian.miit.gov.cn|google.com|google.cn|baidu.com|cnzz.com|51.la';

// The flags of every pattern of the harvest: Global, MultiLine, IgnoreCase.
const kFlags = 'gim';

function exclusionPattern(dm) {
  return (dm + kExclusionList).split('.').join('\\.').split('-').join('\\-');
}

// Test and Execute search from the start of the subject every time, so a
// global pattern's lastIndex is put back first.
function test(regExp, subject) {
  regExp.lastIndex = 0;
  return regExp.test(subject);
}

function harvestLinks(html, dm) {
  const link = new RegExp(kLinkPattern, kFlags);
  const tag = new RegExp(kTagPattern, kFlags);
  const hostPattern = new RegExp(kHostPattern, kFlags);
  const exclusionSource = exclusionPattern(dm);
  let exclusion = null;  // compiled when the first host is tested, as the component does

  if (!test(link, html)) return [[''], -1, 1];
  const entries = [];
  let taken = '';
  let index = 1;
  let groups = 1;
  link.lastIndex = 0;
  for (const match of html.matchAll(link)) {
    const address = match[2] === undefined ? '' : match[2];
    let text = match[3] === undefined ? '' : match[3];
    if (test(tag, text)) text = text.replace(tag, '');
    let host = kMalformedHost;
    if (test(hostPattern, address)) {
      hostPattern.lastIndex = 0;
      const first = hostPattern.exec(address);
      host = first[1] === undefined ? '' : first[1];
    }
    if (exclusion === null) exclusion = new RegExp(exclusionSource, kFlags);
    if (!test(exclusion, host) && taken.indexOf(host) === -1) {
      entries[index] = [address, text];
      if (index % 10 === 0) groups += 1;
      taken += ',' + host;
      index += 1;
    }
  }
  if (index === 1) return [[], 0, 1];
  entries[0] = null;
  return [entries, index - 1, groups];
}

function readPage(file, charset) {
  const bytes = fs.readFileSync(file);
  return new TextDecoder(charset || 'utf-8').decode(bytes);
}

function runCase(c) {
  try {
    return harvestLinks(c.file === undefined ? c.page : readPage(c.file, c.charset), c.dm);
  } catch (e) {
    return { error: String(e.message) };
  }
}

if (require.main === module) {
  const args = process.argv.slice(2);
  if (args[0] === '--cases') {
    const cases = JSON.parse(fs.readFileSync(args[1], 'utf8'));
    process.stdout.write(JSON.stringify(cases.map(runCase)));
  } else {
    process.stdout.write(JSON.stringify(runCase({ page: readPage(args[0], args[2]), dm: args[1] })));
  }
}

module.exports = { harvestLinks, readPage };
