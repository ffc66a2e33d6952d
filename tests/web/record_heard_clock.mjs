#!/usr/bin/env node
// Records an engine's audio clock for heard_clock_test.mjs: a page plays a
// tone on Web Audio to a private PulseAudio server and, at every animation
// frame for a few seconds, notes the page time, the context's currentTime,
// its output latency and its output timestamp. Writes
// fixtures/heard_clock_ENGINE.json (or heard_clock_ENGINE_NAME.json: a
// recording kept for what it shows, e.g. a clock that stood still on a loaded
// machine). Run on an X display (xvfb-run) with the web tests' puppeteer-core
// installed in NPM_FOLDER:
//   xvfb-run -a node tests/web/record_heard_clock.mjs chromium|firefox|webkit NPM_FOLDER [SECONDS [NAME]]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";

import {loadPuppeteer} from "./browser.mjs";
import {openEngine} from "./engines.mjs";
import {startPulse} from "./pulse_server.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [engine, npmFolder, seconds = "4", name = ""] = process.argv.slice(2);
if (!["chromium", "firefox", "webkit"].includes(engine) || !npmFolder || !(Number(seconds) > 0) ||
    !/^[a-z0-9_]*$/.test(name)) {
  console.error("usage: record_heard_clock.mjs chromium|firefox|webkit NPM_FOLDER [SECONDS [NAME]]");
  process.exit(2);
}
const SECONDS = Number(seconds);

const probe = `<!doctype html><html lang="en"><title>clock</title><button id="play">play</button><script>
document.getElementById("play").addEventListener("click", async () => {
  const context = new AudioContext({sampleRate: 44100});
  const tone = context.createOscillator();
  const quiet = context.createGain();
  quiet.gain.value = 0.1;
  tone.connect(quiet).connect(context.destination);
  tone.start();
  await context.resume();
  window.samples = [];
  const begin = performance.now();
  const note = () => {
    const stamp = context.getOutputTimestamp();
    window.samples.push({now: performance.now(), currentTime: context.currentTime,
                         latency: context.outputLatency || context.baseLatency || 0, state: context.state,
                         stamp: {contextTime: stamp.contextTime, performanceTime: stamp.performanceTime}});
    if (performance.now() - begin < ${SECONDS * 1000}) requestAnimationFrame(note);
    else window.done = true;
  };
  note();
});
</script></html>`;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "morvane-clock."));
const pulse = await startPulse(scratch);
let browser = null;
try {
  const puppeteer = engine === "webkit" ? null : loadPuppeteer(npmFolder);
  browser = await openEngine(engine, puppeteer, {env: pulse.env});
  fs.writeFileSync(path.join(scratch, "probe.html"), probe);
  await browser.goto(pathToFileURL(path.join(scratch, "probe.html")).href);
  await browser.click("#play");
  const deadline = Date.now() + SECONDS * 1000 + 20000;
  while (!(await browser.evaluate(() => window.done === true))) {
    if (Date.now() > deadline) throw new Error("the tone's clock was not recorded");
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  const samples = await browser.evaluate(() => window.samples);
  // The timestamp is on the page's clock where its page time stays near now.
  const onPageClock = samples.every((s) => s.stamp.performanceTime === 0 || Math.abs(s.now - s.stamp.performanceTime) < 1000);
  const round = (x, digits) => Number(x.toFixed(digits));
  const fixture = {
    engine: browser.name,
    version: browser.version,
    stampOnPageClock: onPageClock,
    samples: samples.filter((s) => s.stamp.performanceTime > 0 || s.currentTime > 0).map((s) => ({
      now: round(s.now, 3), currentTime: round(s.currentTime, 6), latency: round(s.latency, 6), state: s.state,
      stamp: {contextTime: round(s.stamp.contextTime, 6), performanceTime: round(s.stamp.performanceTime, 3)}})),
  };
  const out = path.join(here, "fixtures", `heard_clock_${engine}${name ? `_${name}` : ""}.json`);
  fs.mkdirSync(path.dirname(out), {recursive: true});
  fs.writeFileSync(`${out}.part`, `${JSON.stringify(fixture, null, 0).replace(/\},\{"now"/g, '},\n{"now"')}\n`);
  fs.renameSync(`${out}.part`, out);
  console.log(`${out}: ${fixture.samples.length} samples of ${fixture.engine} ${fixture.version}` +
              `, its timestamps ${onPageClock ? "on" : "off"} the page's clock`);
} finally {
  if (browser) await browser.close();
  await pulse.stop();
  fs.rmSync(scratch, {recursive: true, force: true});
}
