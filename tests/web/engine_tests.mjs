#!/usr/bin/env node
// The page in another browser engine than Chromium's, used the way a person
// uses it: Firefox or WebKitGTK (engines.mjs) in a window on the test's X
// display, its sound going to a private PulseAudio server whose null sink is
// recorded (pulse_server.mjs). Checks:
// - the dialog, opened from file://, with its controls;
// - MORVANE at 640 x 480 in the page: the music heard at the sound server is
//   the native decoding of the track, sample for sample (pcm_match), with no
//   warning that it did not start or stopped;
// - the picture at a few moments: the native frame of its show time, and
//   that show time the music's position heard at that moment (within 0.1 s);
// - q ends the show, back to the dialog; in full screen one Esc ends it;
// - no uncaught error in the page.
// Builds build-web/ first (scripts/build-web.sh), as web_tests.mjs does.
//   engine_tests.mjs --engine firefox|webkit --native-build DIR --frame-reference EXE
//                    --decode-music EXE --pcm-match EXE --scratch DIR
// MORVANE_SKIP_WEB=1 skips it in a quick local loop (exit 77); CI never skips.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {pathToFileURL} from "node:url";

import {loadPuppeteer} from "./browser.mjs";
import {check, differing, Failure, FRAME_TOLERANCE} from "./checks.mjs";
import {openEngine} from "./engines.mjs";
import {RATE, startPulse} from "./pulse_server.mjs";
import {log, prepare, run, webBuild} from "./test_setup.mjs";

const SHOT_TIMES = [3000, 8000];     // show times at which the picture is taken
const IN_STEP_MS = 100;              // the picture's show time against the music heard
const LOUD = 256;                    // a sample this far from 0 is sound, not silence

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `fn` in the page until it gives a true value; gives that value.
async function waitFor(browser, what, fn, timeout = 30000, ...args) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await browser.evaluate(fn, ...args);
    if (value) return value;
    if (Date.now() > deadline) throw new Failure(`timed out after ${timeout / 1000} s waiting for ${what}`);
    await sleep(100);
  }
}

const waitForState = (browser, state, timeout) =>
  waitFor(browser, `the page's state "${state}"`, (wanted) => document.body.dataset.state === wanted, timeout, state);

// Sets the size and the full-screen flag in the dialog, as clicks.
async function choose(browser, fullscreen) {
  await browser.click('[data-control-id="1003"]');
  const checked = await browser.evaluate(() => document.querySelector('[data-control-id="1002"] input').checked);
  if (checked !== fullscreen) await browser.click('[data-control-id="1002"]');
}

// In the page: from the first frame at or past each of `times`, its show
// time, the epoch moment its clock was read and its pixels (RGBA, bottom row
// first, base64), read before the browser shows it.
function takeShots(times) {
  const page = window.morvanePage;
  window.morvaneShots = [];
  const wanted = times.slice();
  page.display.onFrame = (elapsed, clockMs) => {
    if (wanted.length === 0 || elapsed < wanted[0]) return;
    wanted.shift();
    window.morvaneShots.push({elapsed, at: performance.timeOrigin + clockMs + 0.5, pixels: page.readFrame()});
  };
}

// The first frame at or after `from`, of interleaved stereo samples, with sound in it.
function firstSound(samples, from = 0) {
  for (let i = 2 * from; i < samples.length; i++) if (Math.abs(samples[i]) >= LOUD) return i >> 1;
  return -1;
}

// The music's position (ms) heard at the epoch moment `at`: where the
// recording from that moment on is found in the native decoding within a
// second of `near` (ms), sample for sample, carried back to the moment. The
// first stretch of WINDOW frames that matches is taken, from the first sound
// at or after the moment and within half a second of it: a sink that played
// a gap of silence there, or dropped music in favour of silence, garbles a
// few frames at each such edge. null where nothing matches.
function heardPosition(recording, native, at, near) {
  const WINDOW = 1024;
  const STEP = 256;
  const rec = recording.samples;
  const moment = Math.round((at - recording.start) * RATE / 1000);
  const matches = (r, p) => {
    let i = 0;
    while (i < 2 * WINDOW && Math.abs(rec[2 * r + i] - native[2 * p + i]) <= 2) i++;
    return i === 2 * WINDOW;
  };
  for (let r = firstSound(rec, moment); r >= 0 && r - moment <= RATE / 2 && 2 * (r + WINDOW) <= rec.length;
       r = firstSound(rec, r + STEP)) {
    const centre = Math.round((near * RATE) / 1000) + (r - moment);
    for (let d = 0; d <= RATE; d++) {
      for (const p of d === 0 ? [centre] : [centre - d, centre + d]) {
        if (p >= 0 && 2 * (p + WINDOW) <= native.length && matches(r, p)) return (p - (r - moment)) * 1000 / RATE;
      }
    }
  }
  return null;
}

async function theShow(browser, args, scratch, pulse) {
  const url = pathToFileURL(path.join(webBuild, "morvane.html")).href;
  const opened = Date.now();
  await browser.goto(url);
  await waitForState(browser, "dialog", 60000);
  const controls = await browser.evaluate(() => [
    document.querySelectorAll(".setup-dialog [data-control-id]").length,
    (document.querySelector('[data-control-id="1"]') || {}).textContent]);
  check(controls[0] >= 9 && /MORVANE/.test(controls[1]),
        `${browser.name} ${browser.version} shows the dialog in ${((Date.now() - opened) / 1000).toFixed(1)} s: ` +
        `${controls[0]} controls, the default button "${controls[1]}"`);

  await choose(browser, false);
  pulse.record();
  await browser.click('[data-control-id="1"]');
  await waitForState(browser, "show", 30000);
  await browser.evaluate(takeShots, SHOT_TIMES);
  // While the show runs, only the number of shots is asked for: a frame's
  // pixels (1.6 MB as text) are fetched once the show is over and the page
  // is idle, in slices, never as one answer from a page busy drawing.
  const deadline = Date.now() + 90000;
  while (await browser.evaluate(() => window.morvaneShots.length) < SHOT_TIMES.length) {
    if (Date.now() > deadline) throw new Failure(`the show reached ${SHOT_TIMES.join(" and ")} ms of show time`);
    await sleep(250);
  }
  const said = await browser.evaluate(() => window.morvanePage.errorLines.slice());
  check(!said.some((line) => /did not start|sound stopped|in silence/.test(line)),
        `the page never says the music is silent or stopped (${said.length ? said.join(" | ") : "nothing said"})`);
  await browser.press("q");
  await waitForState(browser, "dialog", 20000);
  const ended = await browser.evaluate(() => window.morvanePage.music.context === null &&
                                             document.getElementById("morvane-canvas") === null);
  check(ended, "q ends the show: the music stopped, the canvas gone, the dialog back");
  const recording = await pulse.recording();
  return {shots: await fetchShots(browser), recording};
}

// The shots taken in the page, their pixels read in slices of SLICE characters.
async function fetchShots(browser) {
  const SLICE = 1 << 18;
  const shots = await browser.evaluate(() => window.morvaneShots.map(({elapsed, at, pixels}) =>
    ({elapsed, at, length: pixels.length})));
  for (const [index, shot] of shots.entries()) {
    const parts = [];
    for (let from = 0; from < shot.length; from += SLICE) {
      parts.push(await browser.evaluate((i, start, size) => window.morvaneShots[i].pixels.substr(start, size),
                                        index, from, SLICE));
    }
    shot.pixels = parts.join("");
    check(shot.pixels.length === shot.length, `shot ${index} read whole (${shot.pixels.length} of ${shot.length} characters)`);
    delete shot.length;
  }
  return shots;
}

async function fullScreen(browser) {
  await choose(browser, true);
  await browser.click('[data-control-id="1"]');
  await waitFor(browser, "the show in full screen", () => document.body.dataset.state === "show" &&
                document.fullscreenElement !== null && window.morvanePage.music.positionMs() > 500, 30000);
  await browser.press("Escape");
  try {
    await waitForState(browser, "dialog", 10000);
  } catch (error) {
    const where = await browser.evaluate(() => [document.body.dataset.state, String(document.fullscreenElement),
                                                document.hasFocus()]);
    throw new Failure(`one Esc in full screen did not end the show (state, full screen, focus: ${where.join(", ")})`);
  }
  const left = await browser.evaluate(() => document.fullscreenElement === null && window.morvanePage.music.context === null);
  check(left, "one Esc in full screen ends the show: full screen left, the music stopped, the dialog back");
}

// The music heard against the native decoding, and each shot against the
// native frame of its show time and against the music heard at its moment.
function judge(args, scratch, {shots, recording}) {
  const raw = path.join(scratch, "recorded.raw");
  fs.writeFileSync(raw, recording.samples);
  const heardSeconds = recording.samples.length / 2 / RATE;
  // A recorder that fell behind loses stretches of the monitor: told apart
  // from a sink that dropped music by the time the recording spans.
  console.log(`    the recorder kept ${heardSeconds.toFixed(3)} s of sound over ${(recording.spanMs / 1000).toFixed(3)} s`);
  const matched = spawnSync(args["pcm-match"], ["recorded", path.join(args["native-build"], "assets", "138.mp3"), raw,
                                                String(Math.floor(SHOT_TIMES[SHOT_TIMES.length - 1] / 1000) - 1)],
                            {encoding: "utf8", timeout: 300000});
  // What the sink skipped or garbled is told on every run, not only when verbose.
  for (const line of (matched.stdout || "").split("\n").filter(Boolean)) console.log(`    ${line}`);
  check(matched.status === 0, `the sound server played the music as the native decoder decodes it, sample for sample ` +
        `(${heardSeconds.toFixed(1)} s recorded${matched.status === 0 ? "" : `: ${(matched.stdout || "").trim().split("\n").pop()}`})`);

  const nativeRaw = path.join(scratch, "native.raw");
  run(args["decode-music"], [path.join(args["native-build"], "assets", "138.mp3"), nativeRaw], {timeout: 300000});
  const nativeBytes = fs.readFileSync(nativeRaw);
  const native = new Int16Array(nativeBytes.buffer.slice(nativeBytes.byteOffset, nativeBytes.byteOffset + nativeBytes.length));
  const times = shots.map((shot) => String(shot.elapsed));
  const prefix = path.join(scratch, "native_");
  run(args["frame-reference"], ["640", "480", prefix, ...times], {timeout: 600000});
  for (const shot of shots) {
    const heard = heardPosition(recording, native, shot.at, shot.elapsed);
    check(heard !== null, `the music heard when the frame at show time ${shot.elapsed} ms was drawn is found ` +
          "within a second of it (in the recording's first half second from that moment)");
    check(Math.abs(shot.elapsed - heard) <= IN_STEP_MS,
          `the frame at ${(heard / 1000).toFixed(2)} s of music heard shows show time ${(shot.elapsed / 1000).toFixed(2)} s ` +
          `(${(shot.elapsed - heard).toFixed(0)} ms apart, at most ${IN_STEP_MS})`);
    const web = new Uint8Array(Buffer.from(shot.pixels, "base64"));
    const reference = new Uint8Array(fs.readFileSync(`${prefix}${shot.elapsed}.rgba`));
    check(web.length === reference.length, `the frame at show time ${shot.elapsed} ms is 640 x 480`);
    const off = differing(web, reference);
    check(off <= 640 * 480 * FRAME_TOLERANCE, `the frame at show time ${shot.elapsed} ms is the native one: ` +
          `${(100 * off / (640 * 480)).toFixed(3)} % of pixels off by more than 8/255 (at most 0.2 %)`);
  }
}

async function main() {
  const {args, scratch} = prepare({
    usage: "engine_tests.mjs --engine firefox|webkit --native-build DIR --frame-reference EXE " +
           "--decode-music EXE --pcm-match EXE --scratch DIR",
    needed: ["engine", "native-build", "frame-reference", "decode-music", "pcm-match", "scratch"],
    valid: (given) => ["firefox", "webkit"].includes(given.engine),
    prefix: (given) => `${given.engine}-tests`,
    purpose: "recordings and frames",
  });
  const puppeteer = args.engine === "firefox" ? loadPuppeteer(path.join(args.scratch, "npm")) : null;
  const pulse = await startPulse(scratch);
  let browser = null;
  let failed = false;
  try {
    browser = await openEngine(args.engine, puppeteer, {env: pulse.env, width: 1024, height: 768, log});
    let show;
    try {
      show = await theShow(browser, args, scratch, pulse);
    } catch (error) {
      // A browser that stopped answering its driver (seen rarely in Firefox on
      // a loaded machine, the page itself still drawing) gets one more run in
      // a fresh browser; any check that failed, fails at once.
      if (error instanceof Failure || !/gave no answer/.test(String(error.message))) throw error;
      console.log(`  the browser stopped answering (${error.message}); once more in a fresh one`);
      await browser.close().catch(() => {});
      browser = null;
      browser = await openEngine(args.engine, puppeteer, {env: pulse.env, width: 1024, height: 768, log});
      show = await theShow(browser, args, scratch, pulse);
    }
    await fullScreen(browser);
    const errors = await browser.errors();
    check(errors.length === 0, `no uncaught error in the page (${errors.join(" | ") || "none"})`);
    fs.writeFileSync(path.join(scratch, "dialog.png"), await browser.screenshot());
    await browser.close();
    browser = null;
    judge(args, scratch, show);
  } catch (error) {
    failed = true;
    console.log(`  FAIL: ${error instanceof Failure ? error.message : error.stack}`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    await pulse.stop();
  }
  console.log(failed ? `the page failed in ${args.engine}` : `all the page's checks hold in ${args.engine}`);
  process.exit(failed ? 1 : 0);
}

await main();
