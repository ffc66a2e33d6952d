// A small W3C WebDriver client for the page's tests in WebKitGTK: starts
// Debian's WebKitWebDriver on a free port, opens a session on its
// MiniBrowser, and offers what the tests do to a page (go to an address,
// run a script, click an element, press a key, take a screenshot).
import {spawn} from "node:child_process";
import net from "node:net";

export const WEBKIT_DRIVER = process.env.MORVANE_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";
export const MINIBROWSER = process.env.MORVANE_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// How long one command may take before the test says which one did not answer.
export const ANSWER_MS = 60000;

// The W3C key codes of the keys the tests press.
const KEYS = {Escape: "\uE00C", Enter: "\uE007", Tab: "\uE004"};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

class WebDriverSession {
  constructor(driver, base, id) {
    this.driver = driver;
    this.base = base;
    this.id = id;
  }

  // One command; it fails with its name where the driver gives no answer
  // within ANSWER_MS.
  async command(method, route, body) {
    let response;
    try {
      response = await fetch(`${this.base}/session/${this.id}${route}`, {
        method,
        headers: {"Content-Type": "application/json"},
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(ANSWER_MS),
      });
    } catch (error) {
      if (error && error.name === "TimeoutError") {
        throw new Error(`WebKitWebDriver gave no answer to ${method} ${route} within ${ANSWER_MS / 1000} s`);
      }
      throw error;
    }
    const answer = await response.json();
    if (!response.ok) {
      const error = answer.value || {};
      throw new Error(`WebDriver ${method} ${route}: ${error.error || response.status}: ${error.message || ""}`);
    }
    return answer.value;
  }

  goto(url) {
    return this.command("POST", "/url", {url});
  }

  // Runs `fn` (a self-contained function) in the page with `args`; gives its
  // result, awaited when it is a promise.
  evaluate(fn, ...args) {
    return this.command("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
                 .then((value) => done({value}), (error) => done({error: String(error && error.stack || error)}));`,
      args,
    }).then((result) => {
      if (result && result.error) throw new Error(`in the page: ${result.error}`);
      return result ? result.value : undefined;
    });
  }

  async click(selector) {
    const element = await this.command("POST", "/element", {using: "css selector", value: selector});
    const id = Object.values(element)[0];
    await this.command("POST", `/element/${id}/click`, {});
  }

  // One press of a key (a character, or a name in KEYS) through the browser's
  // own input, as a viewer's.
  press(key) {
    const value = KEYS[key] || key;
    return this.command("POST", "/actions", {actions: [{type: "key", id: "keyboard", actions: [
      {type: "keyDown", value}, {type: "keyUp", value}]}]});
  }

  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  async close() {
    try {
      await this.command("DELETE", "");
    } finally {
      this.driver.kill("SIGTERM");
    }
  }
}

// WebKitWebDriver and a session on a fresh MiniBrowser with `env` (e.g. the
// sound server), at `width` x `height`.
export async function launchWebKit({env = {}, width = 1024, height = 768, log = () => {}} = {}) {
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], {env: {...process.env, ...env}, stdio: ["ignore", "pipe", "pipe"]});
  driver.stdout.on("data", (data) => log(`webdriver: ${String(data).trim()}`));
  driver.stderr.on("data", (data) => log(`webdriver: ${String(data).trim()}`));
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      const status = await fetch(`${base}/status`);
      if (status.ok) break;
    } catch (notYet) {
      // The driver is still starting.
    }
    if (Date.now() > deadline || driver.exitCode !== null) {
      driver.kill("SIGTERM");
      throw new Error("WebKitWebDriver did not answer");
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const response = await fetch(`${base}/session`, {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify({capabilities: {alwaysMatch: {
      "webkitgtk:browserOptions": {binary: MINIBROWSER, args: ["--automation", `--geometry=${width}x${height}`]},
    }}}),
  });
  const answer = await response.json();
  if (!response.ok) {
    driver.kill("SIGTERM");
    throw new Error(`WebKitWebDriver gave no session: ${JSON.stringify(answer.value)}`);
  }
  const session = new WebDriverSession(driver, base, answer.value.sessionId);
  session.version = answer.value.capabilities.browserVersion;
  return session;
}
