// What every browser test here shares: its arguments, the checks that skip
// it (exit 77) when Chromium, the tests' fonts or puppeteer-core are
// missing, the fontconfig file Chromium is given, and a check that prints
// each finding and keeps the failures.
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

export const SKIP = 77;

const argument = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
export const tevrak = argument("--tevrak");
export const registry = argument("--registry");
export const source = argument("--source");
export const screenshots = argument("--screenshots") || process.env.TEVRAK_SCREENSHOTS;
export const chromium = process.env.TEVRAK_CHROMIUM || "/usr/bin/chromium";

if (!existsSync(chromium)) {
  console.log(`SKIP: no Chromium at ${chromium} (scripts/test installs Debian's chromium)`);
  process.exit(SKIP);
}
// The fonts Chromium may use: a fontconfig file of the tests' own, so that
// the layout measured here is the same on every machine (see fonts/).
const fontSet = process.env.TEVRAK_TEST_FONTS || "dejavu-wqy";
export const fontConfig = path.join(source, "tests", "browser", "fonts", `${fontSet}.conf`);
const missingFonts = existsSync(fontConfig)
  ? [...readFileSync(fontConfig, "utf8").matchAll(/<dir>([^<]+)<\/dir>/g)].map((m) => m[1]).filter((dir) => !existsSync(dir))
  : [fontConfig];
if (missingFonts.length) {
  console.log(`SKIP: the browser tests' fonts are not installed (${missingFonts.join(", ")}; scripts/test installs them)`);
  process.exit(SKIP);
}
export let puppeteer;
try {
  puppeteer = createRequire(import.meta.url)("puppeteer-core");
} catch {
  console.log("SKIP: puppeteer-core is not installed (scripts/test runs npm ci in tests/browser)");
  process.exit(SKIP);
}

export const failures = [];
export const check = (condition, what) => {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) failures.push(what);
};
