// The three browser engines the page is tested in, behind one small face:
// Chromium (Debian's chromium, headless, through puppeteer-core), Firefox
// (Debian's firefox-esr in a window on the test's X display: headless it has
// no WebGL here; through puppeteer-core's WebDriver BiDi) and WebKitGTK
// (Debian's MiniBrowser through WebKitWebDriver, webdriver.mjs). Each gives
// goto, evaluate (a self-contained function and its arguments), click (a CSS
// selector), press (a key as the viewer presses it), screenshot (PNG bytes),
// errors (the page's uncaught errors so far) and close.
import {spawnSync} from "node:child_process";

import {launch, launchWithProfile} from "./browser.mjs";
import {ANSWER_MS, launchWebKit} from "./webdriver.mjs";

export const FIREFOX = process.env.MORVANE_FIREFOX || "/usr/bin/firefox-esr";

// Collects the page's uncaught errors and rejections from its first script
// on (WebDriver has no hook before the page's scripts: the tests that use it
// add this at load and read window.morvaneErrors).
export function watchErrors() {
  window.morvaneErrors = window.morvaneErrors || [];
  window.addEventListener("error", (event) => window.morvaneErrors.push(String(event.message)));
  window.addEventListener("unhandledrejection", (event) => window.morvaneErrors.push(String(event.reason)));
}

// `promise` (the browser doing `what`), failed with a message that names it
// where no answer comes within ANSWER_MS (puppeteer's own limit, 180 s by
// default, names only the protocol command).
function answered(name, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${name} gave no answer to ${what} within ${ANSWER_MS / 1000} s`)),
                       ANSWER_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// In the page: the viewport point at the centre of the element `selector`
// names, scrolled into view first where it is not. Read synchronously: a
// check that waits for the page's next rendering update (puppeteer's own
// click waits for an IntersectionObserver's first report) never answers in a
// browser that renders no update, and Firefox over BiDi has been seen not to.
function clickPoint(selector) {
  const element = document.querySelector(selector);
  if (!element) return {missing: true};
  let box = element.getBoundingClientRect();
  if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
    element.scrollIntoView({block: "nearest", inline: "nearest"});
    box = element.getBoundingClientRect();
  }
  return {x: box.left + box.width / 2, y: box.top + box.height / 2, empty: box.width === 0 || box.height === 0};
}

// A script's first line, to name it in a message.
const describe = (fn) => String(fn).split("\n")[0].slice(0, 80);

// A puppeteer browser's first page behind the common face.
async function puppeteerFace(browser, name, log) {
  const page = (await browser.pages())[0] || await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => {
    errors.push(error.message);
    log(`page error: ${error.message}`);
  });
  page.on("console", (message) => log(`console.${message.type()}: ${message.text()}`));
  return {
    name,
    version: await browser.version(),
    page,
    goto: (url) => page.goto(url, {waitUntil: "load", timeout: ANSWER_MS}),
    evaluate: (fn, ...args) => answered(name, `the script ${describe(fn)}`, page.evaluate(fn, ...args)),
    // A click of the pointer at the element's centre, as the viewer's.
    click: (selector) => answered(name, `a click on ${selector}`, (async () => {
      const point = await page.evaluate(clickPoint, selector);
      if (point.missing || point.empty) throw new Error(`${name}: nothing to click at ${selector}`);
      await page.mouse.click(point.x, point.y);
    })()),
    press: (key) => answered(name, `the key ${key}`, page.keyboard.press(key)),
    screenshot: async () => Buffer.from(await answered(name, "a screenshot", page.screenshot())),
    errors: async () => errors.slice(),
    close: () => browser.close(),
  };
}

// Firefox on a display with no window manager never has the focus, and
// refuses full screen to a page without it: the window is given the X focus
// and a click at its bottom left corner, on the page's empty desk.
function focusWindow(name, height) {
  const focus = spawnSync("sh", ["-c", `w=$(xdotool search --onlyvisible --name "${name}" | tail -1) && [ -n "$w" ] && ` +
                                       `xdotool windowfocus --sync "$w" mousemove --window "$w" 8 ${height - 8} click 1`],
                          {encoding: "utf8", timeout: 20000});
  if (focus.status !== 0) throw new Error(`the ${name} window could not be focused (${(focus.stderr || "").trim()})`);
}

async function openFirefox(puppeteer, {env, width, height, log}) {
  const browser = await launchWithProfile(puppeteer, "morvane-firefox", {
    browser: "firefox",
    executablePath: FIREFOX,
    headless: false,
    defaultViewport: null,
    env: {...process.env, ...env},
    args: [`--width=${width}`, `--height=${height}`],
    // Each operation has its own limit (answered above); this one only
    // keeps a command without an answer from outliving the test.
    protocolTimeout: 2 * ANSWER_MS,
    extraPrefsFirefox: {
      // The page's sound may start from the MORVANE click alone.
      "media.autoplay.default": 0,
      "media.autoplay.blocking_policy": 0,
      // Full screen at once, without its notice and transition.
      "full-screen-api.warning.timeout": 0,
      "full-screen-api.transition-duration.enter": "0 0",
      "full-screen-api.transition-duration.leave": "0 0",
    },
  }, (profile) => ({userDataDir: profile}));
  const face = await puppeteerFace(browser, "Firefox", log);
  const goto = face.goto;
  face.goto = async (url) => {
    await goto(url);
    focusWindow("Mozilla Firefox", height);
  };
  return face;
}

async function openWebKit({env, width, height, log}) {
  const session = await launchWebKit({env, width, height, log});
  return {
    name: "WebKitGTK",
    version: session.version,
    goto: async (url) => {
      await session.goto(url);
      await session.evaluate(watchErrors);
    },
    evaluate: (fn, ...args) => session.evaluate(fn, ...args),
    click: (selector) => session.click(selector),
    press: (key) => session.press(key),
    screenshot: () => session.screenshot(),
    errors: () => session.evaluate(() => window.morvaneErrors || []),
    close: () => session.close(),
  };
}

// Opens `engine` ("chromium", "firefox" or "webkit") with `env` added to its
// environment (the sound server), its window or screen `width` x `height`.
export async function openEngine(engine, puppeteer, {env = {}, width = 1024, height = 768, log = () => {}} = {}) {
  if (engine === "firefox") return openFirefox(puppeteer, {env, width, height, log});
  if (engine === "webkit") return openWebKit({env, width, height, log});
  if (engine === "chromium") {
    const saved = {};
    for (const [key, value] of Object.entries(env)) {
      saved[key] = process.env[key];
      process.env[key] = value;
    }
    try {
      return await puppeteerFace(await launch(puppeteer, {width, height}), "Chromium", log);
    } finally {
      for (const [key, value] of Object.entries(saved)) {
        if (value === undefined) delete process.env[key];
        else process.env[key] = value;
      }
    }
  }
  throw new Error(`no engine "${engine}"`);
}
