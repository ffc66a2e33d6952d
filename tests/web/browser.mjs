// Headless Chromium for the page's tests and benchmark: puppeteer-core, pinned
// in package.json and package-lock.json beside this file, installed with npm
// into a cache folder when missing or changed; Debian's chromium, drawing
// WebGL with SwiftShader, with nothing that reaches the network on its own.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// Installs the pinned puppeteer-core into `cache` (npm ci) unless the same
// lock file was installed there before; gives the module.
export function loadPuppeteer(folder) {
  const cache = path.resolve(folder);
  fs.mkdirSync(cache, {recursive: true});
  const lock = fs.readFileSync(path.join(here, "package-lock.json"), "utf8");
  const stamp = path.join(cache, "installed-lock.json");
  const installed = fs.existsSync(stamp) ? fs.readFileSync(stamp, "utf8") : "";
  if (installed !== lock || !fs.existsSync(path.join(cache, "node_modules", "puppeteer-core"))) {
    fs.copyFileSync(path.join(here, "package.json"), path.join(cache, "package.json"));
    fs.writeFileSync(path.join(cache, "package-lock.json"), lock);
    // npm's own report goes to stderr: stdout may be a benchmark's report.
    const npm = spawnSync("npm", ["ci", "--no-audit", "--no-fund", "--loglevel=error"],
                          {cwd: cache, stdio: ["ignore", 2, 2], timeout: 600000});
    if (npm.status !== 0) throw new Error(`npm ci of puppeteer-core failed (${npm.status})`);
    fs.writeFileSync(stamp, lock);
  }
  return createRequire(path.join(cache, "package.json"))("puppeteer-core");
}

export const chromiumPath = process.env.MORVANE_CHROMIUM || "/usr/bin/chromium";

// puppeteer.launch(options) with a fresh profile folder of its own (under
// the name `prefix`), given to `profileOptions(folder)` for the launch's
// options, and removed by the browser's close() or a failed launch.
export async function launchWithProfile(puppeteer, prefix, options, profileOptions) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `${prefix}.`));
  let browser;
  try {
    browser = await puppeteer.launch({...options, ...profileOptions(profile)});
  } catch (error) {
    fs.rmSync(profile, {recursive: true, force: true});
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, {recursive: true, force: true});
    }
  };
  return browser;
}

// A fresh headless Chromium with its own profile folder, removed by close().
export function launch(puppeteer, {width = 800, height = 600, extraArgs = []} = {}) {
  return launchWithProfile(puppeteer, "morvane-chromium", {
    executablePath: chromiumPath,
    headless: true,
    defaultViewport: null,
  }, (profile) => ({args: [
    "--no-sandbox",
    // WebGL on the CPU: ANGLE over SwiftShader.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
    // Quiet: no updates, sync, probes or QUIC on its own.
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--no-default-browser-check", "--disable-quic",
    "--disable-features=Translate,MediaRouter,OptimizationHints",
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
    // Full screen takes the screen's size: the same as the window's.
    `--screen-info={${width}x${height}}`,
    ...extraArgs,
  ]}));
}

// A page of the browser that reports the page's own errors on the console.
export function openPage(browser, url, log = () => {}) {
  return openPageWith(browser, url, null, [], log);
}

// The same, with `setup(...args)` (a self-contained function, or null) run in
// the page before the page's own scripts, on every load.
export async function openPageWith(browser, url, setup, args = [], log = () => {}) {
  const page = await browser.newPage();
  page.on("console", (message) => log(`console.${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  if (setup) await page.evaluateOnNewDocument(setup, ...args);
  await page.goto(url, {waitUntil: "load", timeout: 60000});
  return page;
}

export function waitForState(page, state, timeout = 30000) {
  return page.waitForFunction((wanted) => document.body.dataset.state === wanted, {timeout, polling: 50}, state);
}
