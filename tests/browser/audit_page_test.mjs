// The audit page in a real browser: Debian's Chromium, driven by
// puppeteer-core, against `tevrak serve --demo` on a free port of
// 127.0.0.1. It audits the sample web's chayuan.example as a user would
// and checks what the user sees. Exits 77 (skipped) when Chromium or
// puppeteer-core is missing.
//
//   node audit_page_test.mjs --tevrak PROGRAM --registry FILE --source DIR [--screenshots DIR]
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import vm from "node:vm";

import {
  check, chromium, failures, fontConfig, puppeteer, registry, screenshots, source, tevrak,
} from "./browser_harness.mjs";

const SLOW_PARTNER = "manshenghuo.example";  // answers after 1.5 s (sampleweb/routes.txt)
const MARKUP_PARTNER = "wushu.example";      // its anchor text holds markup

const folder = mkdtempSync(path.join(tmpdir(), "tevrak-browser-"));
const environment = {
  ...process.env,
  HOME: folder,
  XDG_DATA_HOME: folder,
  TEVRAK_REGISTRY: registry,
  LANGUAGE: "",
  LC_ALL: "C.UTF-8",
  LANG: "C.UTF-8",
};
delete environment.TEVRAK_HISTORY;
delete environment.http_proxy;

// `tevrak serve --demo` (on the sample web of sampleWeb when given), and the
// origin it says it listens at.
const startServer = (sampleWeb) =>
  new Promise((resolve, reject) => {
    const extra = sampleWeb ? ["--sampleweb", sampleWeb] : [];
    const server = spawn(tevrak, ["serve", "--demo", ...extra, "--listen", "127.0.0.1:0", "--db", path.join(folder, "history.sqlite")],
                         { env: environment, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + errors)), 30000);
    server.stderr.on("data", (chunk) => {
      errors += chunk;
      const found = /the audit page at (http:\/\/127\.0\.0\.1:\d+)\/audit/.exec(errors);
      if (found) {
        clearTimeout(timer);
        resolve({ server, origin: found[1], errors: () => errors });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}): ${errors}`)));
  });

// A web of 100 partners for site.example, in the sample web's form: most
// link back, and among them the faults of every kind, spread over the home
// page so that the problems arrive among the good rows. The search
// stand-ins are the sample web's.
const writeHundredPartnerWeb = () => {
  const web = path.join(folder, "hundred");
  mkdirSync(path.join(web, "pages"), { recursive: true });
  const routes = [];
  const faults = { 7: "404", 23: "drop", 38: "nolink", 51: "nofollow", 64: "403", 77: "charset", 86: "nolink", 95: "script" };
  let home = "<html><head><meta charset=\"utf-8\"><title>百站</title></head><body>\n";
  for (let i = 1; i <= 100; ++i) {
    const host = `p${i}.example`;
    home += `<a href="http://${host}/">伙伴${i}号站</a>\n`;
    const fault = faults[i];
    let body = `<html><body><a href="http://site.example/">百站</a> <a href="http://other${i}.example/">x</a></body></html>`;
    if (fault === "nolink") body = "<html><body>没有反链</body></html>";
    if (fault === "nofollow") body = `<html><body><a rel="nofollow" href="http://site.example/">百站</a></body></html>`;
    if (fault === "script") body = `<html><body><script>document.write("site.example")</script></body></html>`;
    writeFileSync(path.join(web, "pages", `${host}.html`), body);
    const status = fault === "404" ? "404" : fault === "403" ? "403" : fault === "drop" ? "drop" : "200";
    const type = fault === "charset" ? "text/html;charset=x-no-such-charset" : "text/html;charset=utf-8";
    routes.push(`${host} / ${status} 100 ${type} ${fault === "drop" ? "-" : `pages/${host}.html`}`);
  }
  writeFileSync(path.join(web, "home.html"), home + "</body></html>\n");
  routes.push("site.example / 200 0 text/html;charset=utf-8 home.html");
  const sampleRoutes = readFileSync(path.join(source, "sampleweb", "routes.txt"), "utf8").split("\n");
  for (const line of sampleRoutes) {
    const fields = line.trim().split(/\s+/);
    if (fields.length === 6 && fields[0].endsWith(".sample.test")) {
      fields[5] = fields[5] === "-" ? "-" : path.join(source, "sampleweb", fields[5]);
      routes.push(fields.join(" "));
    }
  }
  writeFileSync(path.join(web, "routes.txt"), routes.join("\n") + "\n");
  return { web, problems: Object.keys(faults).length };
};

// The CSV lines as lists of fields (no field of the sample web holds a
// line break), without what differs between two runs: the times, and the
// note of a retry, since whether the sample web's dropped first
// connection costs the audit a retry of its own or the transport quietly
// asks again on a fresh connection depends on connection reuse.
const csvRows = (text) => {
  const rows = [];
  for (const line of text.replace(/^\uFEFF/, "").split("\r\n").filter((l) => l !== "")) {
    const fields = [];
    let field = "";
    let quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (quoted) {
        if (c === '"' && line[i + 1] === '"') { field += '"'; ++i; }
        else if (c === '"') quoted = false;
        else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ",") { fields.push(field); field = ""; }
      else field += c;
    }
    fields.push(field);
    rows.push(fields);
  }
  const header = rows[0] || [];
  const timing = ["fetch_ms", "audited_at"].map((name) => header.indexOf(name));
  const note = header.indexOf("note");
  return rows.map((fields, row) => fields
    .map((field, column) => (row > 0 && column === note ? field.split("; ").filter((part) => part !== "after a retry").join("; ") : field))
    .filter((_, column) => !timing.includes(column))
    .join("\u001f"));
};

// The page's Chinese words say what po/zh_CN.po says, where it has them.
const checkWords = () => {
  const context = {};
  vm.runInNewContext(readFileSync(path.join(source, "webpage", "words.js"), "utf8") + "\nthis.words = CHINESE_WORDS;", context);
  const po = readFileSync(path.join(source, "po", "zh_CN.po"), "utf8");
  const catalogue = new Map();
  const unquote = (block) => [...block.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => JSON.parse(`"${m[1]}"`)).join("");
  for (const entry of po.matchAll(/(?:msgctxt ("(?:[^"\\]|\\.)*")\n)?msgid ((?:"(?:[^"\\]|\\.)*"\n)+)msgstr ((?:"(?:[^"\\]|\\.)*"\n)+)/g)) {
    const key = (entry[1] ? unquote(entry[1]) + "|" : "") + unquote(entry[2]);
    catalogue.set(key, unquote(entry[3]));
  }
  const differing = Object.entries(context.words).filter(([key, text]) => catalogue.has(key) && catalogue.get(key) !== text);
  check(differing.length === 0, "the page's Chinese words are the catalogue's: " + JSON.stringify(differing));
};

const run = async () => {
  checkWords();
  // What `tevrak demo` finds on the same sample web: the rows to expect
  // and their groups of ten (1-10, 11-20, ...).
  const demo = JSON.parse(execFileSync(tevrak, ["demo", "--json", "--html", "", "--no-history"],
                                       { env: environment, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  const PARTNERS = demo.partners.length;
  // The good rows stand in their groups of ten; the others above them.
  const groupSizes = [];
  for (const partner of demo.partners.filter((p) => p.verdict === "ok")) {
    const group = Math.floor((partner.index - 1) / 10);
    groupSizes[group] = (groupSizes[group] || 0) + 1;
  }
  const VERDICT_ORDER = ["failed", "no-back-link", "script-only", "nofollow", "link-farm", "stale-snapshot", "search-refused", "ok"];
  const attentionKinds = new Set(demo.partners.filter((p) => p.verdict !== "ok").map((p) => p.verdict));
  check(PARTNERS >= 18, `the demo finds its partners (${PARTNERS})`);
  const { server, origin, errors } = await startServer();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-proxy-server", "--lang=en-US"],
    env: { ...process.env, FONTCONFIG_FILE: fontConfig },
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    const dialogs = [];
    page.on("dialog", async (dialog) => { dialogs.push(dialog.message()); await dialog.dismiss(); });
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    await page.goto(origin + "/audit", { waitUntil: "load" });
    const heading = await page.$eval("#partners-head", (row) => row.cells[1].textContent);
    check(heading === "Verdict", `the table's titles are English for an English browser (${heading})`);

    // What was on the page when the slow partner's row came.
    await page.evaluate((slow) => {
      window.seen = { rowsBeforeSlow: null };
      new MutationObserver(() => {
        if (window.seen.rowsBeforeSlow === null && document.querySelector(`tr.row[data-host="${slow}"]`)) {
          window.seen.rowsBeforeSlow = document.querySelectorAll("tr.row").length - 1;
        }
      }).observe(document.getElementById("partners"), { childList: true, subtree: true });
    }, SLOW_PARTNER);
    await page.type("#domain", "chayuan.example");
    await page.click("#start");
    await page.waitForSelector("body[data-audit=done], body[data-audit=failed]", { timeout: 60000 });
    check((await page.$eval("body", (body) => body.dataset.audit)) === "done",
          "the audit finished: " + (await page.$eval("#problem", (p) => p.textContent)));

    const seen = await page.evaluate(() => window.seen);
    check(seen.rowsBeforeSlow >= 1, `rows were on the page while the slow partner was pending (${seen.rowsBeforeSlow})`);

    const table = await page.evaluate(() => ({
      rows: document.querySelectorAll("#partners tr.row").length,
      groups: [...document.querySelectorAll("#partners tbody.block")].map((body) => ({
        heading: body.rows[0].textContent,
        rows: body.querySelectorAll("tr.row").length,
        indexes: [...body.querySelectorAll("tr.row")].map((row) => Number(row.dataset.index)),
      })),
    }));
    check(table.rows === PARTNERS, `${PARTNERS} rows at the end (${table.rows})`);
    check(JSON.stringify(table.groups.map((g) => g.rows)) === JSON.stringify(groupSizes.filter(Boolean)),
          "the good rows in groups of ten: " + JSON.stringify(table.groups.map((g) => g.rows)));
    const attention = await page.evaluate(() => ({
      first: document.querySelector("#partners tbody") && document.querySelector("#partners tbody").id,
      verdicts: [...document.querySelectorAll("#attention tr.row")].map((row) => row.dataset.verdict),
      actions: [...document.querySelectorAll("#actions li")].map((item) => item.textContent),
    }));
    check(attention.first === "attention" && attention.verdicts.length === demo.partners.filter((p) => p.verdict !== "ok").length &&
          attention.verdicts.every((v, i) => i === 0 || VERDICT_ORDER.indexOf(attention.verdicts[i - 1]) <= VERDICT_ORDER.indexOf(v)),
          "the rows that need attention stand first, worst first: " + attention.verdicts.join(","));
    check(attention.actions.length === attentionKinds.size && attention.actions.some((line) => line.startsWith("5 partners failed to answer")),
          "the summary's action lines are shown: " + JSON.stringify(attention.actions));
    check(table.groups.length > 0 && table.groups[0].heading === "links 1–10", "the first group's heading: " + (table.groups[0] || {}).heading);
    check(table.groups.every((g) => g.indexes.every((index, i) => i === 0 || g.indexes[i - 1] < index)), "rows stand in page order within a group");

    const images = await page.$$eval("td.back img", (all) => all.map((img) => ({ src: img.getAttribute("src"), loaded: img.complete && img.naturalWidth > 0 })));
    check(images.length >= PARTNERS - 2 && images.every((img) => img.loaded), `the yes/no images loaded (${images.filter((i) => i.loaded).length} of ${images.length})`);
    check(images.some((img) => img.src === "/linkimg/y.gif") && images.some((img) => img.src === "/linkimg/n.gif"), "both images are used");

    await page.click("#problems-only");
    const filtered = await page.$$eval("#partners tr.row", (rows) => rows.map((row) => ({ verdict: row.dataset.verdict, shown: row.getClientRects().length > 0 })));
    const problems = filtered.filter((row) => row.verdict !== "ok");
    check(filtered.filter((row) => row.verdict === "ok").length > 0 && filtered.every((row) => row.shown === (row.verdict !== "ok")),
          `"problems only" hides the good rows and shows the ${problems.length} others`);
    await page.click("#problems-only");

    const csvAddress = await page.$eval("#download-csv", (a) => a.href);
    const jsonAddress = await page.$eval("#download-json", (a) => a.href);
    const csv = await page.evaluate(async (address) => {
      const bytes = new Uint8Array(await (await fetch(address)).arrayBuffer());
      return { bom: bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf, text: new TextDecoder().decode(bytes) };
    }, csvAddress);
    const downloaded = csv.text;
    const expected = execFileSync(tevrak, ["demo", "--csv", "--html", ""], { env: environment, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    const got = csvRows(downloaded);
    const want = csvRows(expected);
    check(csv.bom && got.length === PARTNERS + 1, `the CSV download holds the partners (${got.length - 1})`);
    const differing = got.map((line, i) => [line, want[i]]).filter(([line, wanted]) => line !== wanted);
    check(got.length === want.length && differing.length === 0,
          "the CSV download equals `tevrak audit --csv` of the same web, the times aside" +
              (differing.length ? ":\n  page:  " + differing[0][0] + "\n  audit: " + differing[0][1] : ""));

    const document = JSON.parse(await page.evaluate(async (address) => (await fetch(address)).text(), jsonAddress));
    const markup = document.partners.find((p) => p.host === MARKUP_PARTNER);
    const cell = await page.$eval(`tr.row[data-host="${MARKUP_PARTNER}"] td.anchor`, (td) => ({ text: td.textContent, children: td.children.length }));
    check(markup && markup.anchor.includes("<img") && markup.anchor.includes("<b>") && cell.text === markup.anchor && cell.children === 0,
          `the anchor text with markup shows as text (${cell.text})`);
    check(dialogs.length === 0 && (await page.title()) !== "1" && pageErrors.length === 0,
          "no script of the web ran, and the page raised nothing: " + JSON.stringify([dialogs, pageErrors]));

    const wide = await page.evaluate(() => {
      const frame = document.querySelector(".frame");
      const table = document.getElementById("partners");
      return {
        table: table.scrollWidth - frame.clientWidth,
        cells: [...table.querySelectorAll("td")].filter((cell) => cell.scrollWidth > cell.clientWidth + 1).map((cell) => cell.className),
      };
    });
    check(wide.table <= 0 && wide.cells.length === 0,
          `at 1400 px the table fits its frame and no cell is wider than its column (${JSON.stringify(wide)})`);

    await page.setViewport({ width: 390, height: 844 });
    const narrow = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      form: document.getElementById("domain").getBoundingClientRect().right - document.documentElement.clientWidth,
      cells: [...document.querySelectorAll("#partners td")].filter((cell) => cell.scrollWidth > cell.clientWidth + 1).map((cell) => cell.className),
    }));
    check(narrow.page <= 0 && narrow.form <= 0 && narrow.cells.length === 0,
          `usable at 390 px: nothing wider than the screen, no cell wider than its card (${JSON.stringify(narrow)})`);

    const chinese = await browser.newPage();
    await chinese.goto(origin + "/audit?lang=zh", { waitUntil: "load" });
    const words = await chinese.evaluate(() => [document.getElementById("start").textContent, document.getElementById("partners-head").cells[1].textContent]);
    check(words[0] === "检查" && words[1] === "结论", "Chinese words for a Chinese browser: " + words.join(", "));
    // The second audit of the site in this server's history: its headline
    // says so in the page's language.
    await chinese.goto(origin + "/?lang=zh&domain=chayuan.example", { waitUntil: "load" });
    await chinese.waitForSelector("body[data-audit=done], body[data-audit=failed]", { timeout: 60000 });
    const headline = await chinese.$eval("#changes-headline", (h) => h.textContent);
    check(/^自 \d{4}-\d{2}-\d{2} 以来(没有变化|有 \d+ 处变化)$/.test(headline), "the changes' headline in Chinese: " + headline);
    // A failed partner's cause in the page's language, not the JSON's English.
    const cause = await chinese.$eval('tr.row[data-host="yuanyi.example"] td.note', (td) => td.textContent);
    check(cause.includes("页面不存在（HTTP 404）"), "a failed partner's cause in Chinese: " + cause);
  } finally {
    await browser.close();
    server.kill("SIGTERM");
    await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on("exit", resolve)));
    if (server.exitCode !== 0) failures.push("the server's exit status " + server.exitCode + ": " + errors());
  }
  await auditHundredPartners();
};

// An audit of 100 partners, each answering after 100 ms: when it is done
// the problems stand at the top of the page, above the fold, with what to
// do; these are the screenshots of the README.
const auditHundredPartners = async () => {
  const { web, problems } = writeHundredPartnerWeb();
  const { server, origin, errors } = await startServer(web);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-proxy-server", "--lang=en-US"],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.goto(origin + "/?domain=site.example", { waitUntil: "load" });
    await page.waitForSelector("body[data-audit=done], body[data-audit=failed]", { timeout: 90000 });
    const seen = await page.evaluate(() => ({
      rows: document.querySelectorAll("#partners tr.row").length,
      firstRows: [...document.querySelectorAll("#partners tr.row")].slice(0, 8).map((row) => row.dataset.verdict),
      actions: document.querySelectorAll("#actions li").length,
      attentionTop: document.getElementById("attention") ? document.getElementById("attention").getBoundingClientRect().top : -1,
    }));
    check(seen.rows === 100, `100 rows after the audit of 100 partners (${seen.rows})`);
    check(seen.firstRows.length === problems && seen.firstRows.every((verdict) => verdict !== "ok"),
          "the problems are the first rows: " + seen.firstRows.join(","));
    check(seen.actions >= 4, `what to do, a line per kind (${seen.actions})`);
    check(seen.attentionTop >= 0 && seen.attentionTop < 900, `the problems stand above the fold at 1400 px (${Math.round(seen.attentionTop)} px)`);
    if (screenshots) {
      await page.screenshot({ path: path.join(screenshots, "audit-page-1400.png"), clip: { x: 0, y: 0, width: 1400, height: 1300 } });
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
      // The top of the page: the problems come first as cards, the rest below.
      await page.screenshot({ path: path.join(screenshots, "audit-page-390.png"), clip: { x: 0, y: 0, width: 390, height: 2200 } });
    }
  } finally {
    await browser.close();
    server.kill("SIGTERM");
    await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on("exit", resolve)));
    if (server.exitCode !== 0) failures.push("the hundred-partner server's exit status " + server.exitCode + ": " + errors());
  }
};

try {
  await run();
} catch (error) {
  failures.push(String(error && error.stack ? error.stack : error));
  console.log("FAIL " + failures[failures.length - 1]);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("all checks passed");
