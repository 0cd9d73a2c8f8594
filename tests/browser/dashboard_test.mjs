// The dashboard of `tevrak serve` in a real browser (Debian's Chromium
// through puppeteer-core), on a free port of 127.0.0.1: after three
// recorded audits of the sample web (its states 1, 2 and 1), the sites'
// list and the site page with one bar per audit, whose counts are read
// from the chart's data attributes; then a schedule a few seconds ahead,
// whose audit must come at its time and show on the open dashboard
// without a reload. Exits 77 (skipped) when Chromium or puppeteer-core is
// missing.
//
//   node dashboard_test.mjs --tevrak PROGRAM --registry FILE --source DIR [--screenshots DIR]
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import {
  check, chromium, failures, fontConfig, puppeteer, registry, screenshots, source, tevrak,
} from "./browser_harness.mjs";

const SITE = "chayuan.example";
const folder = mkdtempSync(path.join(tmpdir(), "tevrak-dashboard-"));
const database = path.join(folder, "history.sqlite");
const environment = {
  ...process.env,
  HOME: folder,
  XDG_DATA_HOME: folder,
  XDG_CONFIG_HOME: folder,
  TEVRAK_REGISTRY: registry,
  LANGUAGE: "",
  LC_ALL: "C.UTF-8",
  LANG: "C.UTF-8",
  // The schedule's time of day is local time: the test's clock and the
  // server's must read it alike.
  TZ: "UTC",
};
delete environment.TEVRAK_HISTORY;
delete environment.http_proxy;

const startServer = (extra) =>
  new Promise((resolve, reject) => {
    const server = spawn(tevrak, ["serve", "--demo", "--listen", "127.0.0.1:0", "--db", database, ...extra],
                         { env: environment, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + errors)), 30000);
    server.stderr.on("data", (chunk) => {
      errors += chunk;
      const found = /the sites of the history at (http:\/\/127\.0\.0\.1:\d+)\//.exec(errors);
      if (found) {
        clearTimeout(timer);
        resolve({ server, origin: found[1], errors: () => errors });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}): ${errors}`)));
  });

const stopServer = async ({ server, errors }) => {
  server.kill("SIGTERM");
  await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on("exit", resolve)));
  if (server.exitCode !== 0) failures.push("the server's exit status " + server.exitCode + ": " + errors());
};

// A recorded audit of the sample web in the given state: its partners'
// verdicts, counted.
const recordAudit = (state) => {
  const document = JSON.parse(execFileSync(tevrak, ["demo", "--json", "--html", "", "--db", database, "--sampleweb-state", String(state)],
                                           { env: environment, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  const counts = {};
  for (const partner of document.partners) counts[partner.verdict] = (counts[partner.verdict] || 0) + 1;
  return { partners: document.partners.length, counts };
};

const fitsTheScreen = (page) => page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth);

const run = async () => {
  const expected = [1, 2, 1].map(recordAudit);
  check(expected.every((audit) => audit.partners >= 18), "three audits of the sample web are recorded: " + expected.map((a) => a.partners));
  check(JSON.stringify(expected[0].counts) !== JSON.stringify(expected[1].counts), "the second state changes the verdicts");

  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-proxy-server", "--lang=en-US"],
    env: { ...process.env, FONTCONFIG_FILE: fontConfig },
  });
  try {
    let served = await startServer([]);
    const page = await browser.newPage();
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    for (const width of [1400, 390]) {
      await page.setViewport({ width, height: 900 });
      await page.goto(served.origin + "/", { waitUntil: "load" });
      const rows = await page.$$eval("#site-rows tr.site", (all) => all.map((row) => ({
        site: row.dataset.site,
        audits: Number(row.dataset.audits),
        chips: Object.fromEntries([...row.querySelectorAll(".chip")].map((chip) => [chip.dataset.stack, Number(chip.dataset.count)])),
        spark: row.querySelector(".spark") ? row.querySelector(".spark").dataset.values.split(",").length : 0,
        link: row.querySelector("td.site a").getAttribute("href"),
      })));
      check(rows.length === 1 && rows[0].site === SITE && rows[0].audits === 3 && rows[0].spark === 3,
            `at ${width} px the dashboard lists ${SITE} with its three audits: ` + JSON.stringify(rows));
      check(rows.length === 1 && JSON.stringify(rows[0].chips) === JSON.stringify(Object.fromEntries(
              Object.entries(rows[0].chips).map(([stack]) => [stack, expected[2].counts[stack] || 0]))) &&
              Object.values(rows[0].chips).reduce((a, b) => a + b, 0) === expected[2].partners,
            `at ${width} px its verdict counts are the latest audit's`);
      check(await fitsTheScreen(page), `at ${width} px the dashboard is no wider than the screen`);
      if (screenshots) await page.screenshot({ path: path.join(screenshots, `dashboard-${width}.png`), fullPage: true });

      await page.click(`#site-rows tr.site[data-site="${SITE}"] td.site a`);
      await page.waitForSelector("svg.site-chart");
      const bars = await page.$$eval("svg.site-chart g.bar", (all) => all.map((bar) => ({ ...bar.dataset })));
      check(bars.length === 3, `at ${width} px the site page has one bar per audit (${bars.length})`);
      bars.forEach((bar, i) => {
        const wanted = expected[i];
        const differing = Object.keys(bar).filter((name) => !["audit", "date", "partners", "followed"].includes(name))
          .filter((stack) => Number(bar[stack]) !== (wanted.counts[stack.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase())] || 0));
        check(Number(bar.partners) === wanted.partners && differing.length === 0,
              `at ${width} px bar ${i + 1} counts the verdicts of audit ${i + 1}: ` + JSON.stringify(bar));
      });
      const segments = await page.$$eval("svg.site-chart g.bar:last-of-type rect.stack", (all) => all.reduce((sum, rect) => sum + Number(rect.dataset.count), 0));
      check(segments === expected[2].partners, `the last bar's segments add up to its partners (${segments})`);
      const partnerLinks = await page.$$eval("ul.partners a", (all) => all.map((a) => a.getAttribute("href")));
      check(partnerLinks.length === expected[2].partners && partnerLinks.every((href) => href.startsWith(`/site/${SITE}/partner/`)),
            "each partner of the latest audit links to its own history");
      const auditLinks = await page.$$eval("#audits tr.audit a", (all) => all.map((a) => a.getAttribute("href")));
      check(auditLinks.length === 3 && auditLinks.every((href) => /^\/api\/audits\/\d+\.json$/.test(href)), "each audit links to its report");
      check(await fitsTheScreen(page), `at ${width} px the site page is no wider than the screen`);
      if (screenshots) await page.screenshot({ path: path.join(screenshots, `dashboard-site-${width}.png`), fullPage: true });
    }
    // A partner's page: the chart's panels and the audits that listed it.
    const partnerPage = await browser.newPage();
    await partnerPage.goto(served.origin + `/site/${SITE}/partner/weiqi.example`, { waitUntil: "load" });
    const figures = await partnerPage.$$eval("svg.partner-chart g.figure", (all) => all.map((g) => g.dataset.figure));
    const failedDays = await partnerPage.$$eval("svg.partner-chart rect.failed-day", (all) => all.length);
    check(figures.join() === "baidu,google,outbound,snapshot-age" && failedDays === 1,
          `the partner failed in the second state, once: ${figures} ${failedDays}`);
    // The old address of the audit page still starts an audit there.
    const redirected = await fetch(served.origin + `/?domain=${SITE}&lang=zh`, { redirect: "manual" });
    check(redirected.status === 302 && redirected.headers.get("location") === `/audit?domain=${SITE}&lang=zh`,
          "/?domain=D goes on to the audit page: " + redirected.headers.get("location"));
    if (screenshots) {
      const chinese = await browser.newPage();
      for (const width of [1400, 390]) {
        await chinese.setViewport({ width, height: 900 });
        await chinese.goto(served.origin + "/?lang=zh", { waitUntil: "load" });
        await chinese.screenshot({ path: path.join(screenshots, `dashboard-zh-${width}.png`), fullPage: true });
        await chinese.goto(served.origin + `/site/${SITE}?lang=zh`, { waitUntil: "load" });
        await chinese.screenshot({ path: path.join(screenshots, `dashboard-site-zh-${width}.png`), fullPage: true });
      }
    }
    check(pageErrors.length === 0, "the pages raised nothing: " + JSON.stringify(pageErrors));
    await stopServer(served);

    // A schedule a few seconds ahead, in the server's local time (UTC here).
    const due = new Date(Math.ceil((Date.now() + 12000) / 1000) * 1000);
    const at = due.toISOString().slice(11, 19);
    served = await startServer(["--schedule", `${SITE},24h,${at}`]);
    // In front: a tab behind others has its timers slowed.
    await page.bringToFront();
    await page.setViewport({ width: 1400, height: 900 });
    await page.goto(served.origin + "/", { waitUntil: "load" });
    await page.evaluate(() => { window.notReloaded = true; });
    const shown = await page.$eval(`#site-rows tr.site[data-site="${SITE}"]`, (row) => ({
      audits: Number(row.dataset.audits),
      next: row.querySelector("time[data-next-run]") ? row.querySelector("time[data-next-run]").dataset.nextRun : null,
    }));
    check(shown.audits === 3 && shown.next !== null && Date.parse(shown.next) === due.getTime(),
          `the dashboard shows the next run at ${due.toISOString()}: ` + JSON.stringify(shown));
    await page.waitForFunction((site) => {
      const row = document.querySelector(`#site-rows tr.site[data-site="${site}"]`);
      return row && Number(row.dataset.audits) === 4;
    }, { timeout: 90000 }, SITE).catch((error) => {
      throw new Error(`the scheduled audit's row did not come (${error.message}); the server said:\n${served.errors()}`);
    });
    check(await page.evaluate(() => window.notReloaded === true), "the scheduled audit's row came without a reload");
    const listed = await (await fetch(served.origin + `/api/history?domain=${SITE}`)).json();
    const last = listed.audits[listed.audits.length - 1];
    check(listed.audits.length === 4 && Date.parse(last.started) >= due.getTime(),
          `the scheduled audit started on time, not before ${due.toISOString()}: ${last.started}`);
    const next = await page.$eval(`#site-rows tr.site[data-site="${SITE}"] time[data-next-run]`, (t) => t.dataset.nextRun).catch(() => null);
    check(next !== null && Date.parse(next) === due.getTime() + 86400000, "the next run is a day later: " + next);
    await stopServer(served);
  } finally {
    await browser.close();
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
