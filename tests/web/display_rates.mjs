// The show at the display's rate: requestAnimationFrame runs at 60, 120 or
// 144 Hz on real displays, and the show must look the same at every rate.
// The test gives the page its display: the page's frame callbacks wait until
// the test shows a frame, and performance.now() (the page's clock) reads that
// frame's moment. The show runs in silence ("No sound", on that clock), from
// show time 0 to the start of a scene with motion counted in steps, then one
// second of frames at the rate; the frame at the second's end is read back at
// each rate and compared with the one at 60 Hz. A page that advanced the
// motion per frame instead of per 1/60 s step shows the creatures twice as
// far on at 120 Hz.
import fs from "node:fs";
import path from "node:path";
import {pathToFileURL} from "node:url";

import {launch, openPageWith, waitForState} from "./browser.mjs";
import {check, differing, FRAME_TOLERANCE} from "./checks.mjs";
import {choose} from "./dialog_actions.mjs";
import {writePng} from "./png.mjs";

const RATES = [60, 120, 144];
// Stretches of show time in scenes whose motion advances per step: the cube
// creatures (from their fade-in) and the walking figure's star stream (from
// its hold). Each starts on a step and lasts a whole second, so that a frame
// at 60, 120 and 144 Hz falls on its end.
const STRETCHES = [[93700, 94700], [125200, 126200]];
const [WIDTH, HEIGHT] = [640, 480];

// Runs in the page before its own scripts (evaluateOnNewDocument): the
// display and the clock the test drives.
function installTestDisplay() {
  const realNow = performance.now.bind(performance);
  let held = null;  // the clock's reading while the test holds it
  let offset = 0;   // after a hold, the clock runs on from where it was held
  performance.now = () => (held !== null ? held : realNow() + offset);
  let nextId = 1;
  const callbacks = new Map();
  window.requestAnimationFrame = (callback) => {
    callbacks.set(nextId, callback);
    return nextId++;
  };
  window.cancelAnimationFrame = (id) => callbacks.delete(id);
  window.testDisplay = {
    // Stops the clock at a whole millisecond from now on (never back).
    hold() {
      held = Math.ceil(performance.now()) + 1;
      return held;
    },
    release() {
      if (held === null) return;
      offset = held - realNow();
      held = null;
    },
    pending: () => callbacks.size,
    // The display's next frame at clock reading `at`: once the page asked for
    // one, the clock moves there and the frame callbacks run.
    async frame(at) {
      while (callbacks.size === 0) await new Promise((resolve) => setTimeout(resolve, 1));
      held = at;
      const due = [...callbacks.values()];
      callbacks.clear();
      for (const callback of due) callback(at);
    },
  };
}

// One show at `rate`: the frames of each stretch from its start to its end,
// with the clock held at `start` ms when MORVANE is pressed (show time 0).
// Gives the show time of every frame drawn and the last frame of each
// stretch, and the one a step before it (the scene must move in one step for
// the comparison to mean anything).
async function showAtRate(page, rate) {
  await choose(page, {size: "640x480", fullscreen: false, device: "No sound"});
  const start = await page.evaluate(() => window.testDisplay.hold());
  await page.click('[data-control-id="1"]');
  await waitForState(page, "show");
  await page.waitForFunction(() => window.testDisplay.pending() > 0, {timeout: 30000, polling: 20});
  const result = await page.evaluate(async (rate, start, stretches) => {
    const page = window.morvanePage;
    const wanted = new Set(stretches.flatMap(([, to]) => [to, to - Math.ceil(1000 / 60)]));
    const frames = {};
    const times = [];
    let drawn = null;
    page.display.onFrame = (elapsed) => {
      if (wanted.has(elapsed)) frames[elapsed] = page.readFrame();
      drawn(elapsed);
    };
    for (const [from, to] of stretches) {
      const count = (to - from) * rate / 1000;
      for (let n = 0; n <= count; n++) {
        // n * 1000 first: a frame that falls on a whole millisecond reads it exactly.
        const at = start + from + n * 1000 / rate;
        times.push(await new Promise((resolve) => {
          drawn = resolve;
          window.testDisplay.frame(at);
        }));
      }
    }
    page.display.onFrame = null;
    return {frames, times};
  }, rate, start, STRETCHES);
  await page.keyboard.press("q");
  await waitForState(page, "dialog");
  await page.evaluate(() => window.testDisplay.release());
  return result;
}

// The show times the frames of each stretch fall on at `rate`, in whole ms.
function expectedTimes(rate) {
  return STRETCHES.flatMap(([from, to]) => {
    const count = (to - from) * rate / 1000;
    return Array.from({length: count + 1}, (_, n) => from + Math.floor(n * 1000 / rate));
  });
}

export async function displayRates(puppeteer, webBuild, scratch) {
  const browser = await launch(puppeteer);
  try {
    const page = await openPageWith(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href,
                                    installTestDisplay);
    const shows = {};
    for (const rate of RATES) {
      const show = await showAtRate(page, rate);
      const want = expectedTimes(rate);
      const wrong = show.times.findIndex((t, i) => t !== want[i]);
      check(show.times.length === want.length && wrong < 0,
            `at ${rate} Hz the show drew ${show.times.length} frames, each at its frame's moment on the clock` +
            (wrong >= 0 ? ` (frame ${wrong} at ${show.times[wrong]} ms, not ${want[wrong]})` : ""));
      shows[rate] = show;
    }
    for (const [, to] of STRETCHES) {
      const frameAt = (rate, t) => new Uint8Array(Buffer.from(shows[rate].frames[t], "base64"));
      const before = to - Math.ceil(1000 / 60);
      const reference = frameAt(60, to);
      writePng(path.join(scratch, `rate_60hz_${to}.png`), reference, WIDTH, HEIGHT);
      const moved = differing(reference, frameAt(60, before));
      const movedShare = (100 * moved / (WIDTH * HEIGHT)).toFixed(2);
      check(moved > WIDTH * HEIGHT * FRAME_TOLERANCE,
            `${to} ms: the picture moves between frames a step apart (${movedShare} % of pixels differ from ` +
            `the frame at ${before} ms), so the rates are compared where they can differ`);
      for (const rate of RATES.slice(1)) {
        const frame = frameAt(rate, to);
        writePng(path.join(scratch, `rate_${rate}hz_${to}.png`), frame, WIDTH, HEIGHT);
        const off = differing(frame, reference);
        const anyOff = differing(frame, reference, 0);
        check(off <= WIDTH * HEIGHT * FRAME_TOLERANCE,
              `${to} ms at ${rate} Hz: the frame is the one at 60 Hz (${anyOff} pixels differ at all, ` +
              `${off} by more than 8/255; at most ${100 * FRAME_TOLERANCE} %)`);
      }
    }
  } finally {
    await browser.close();
  }
}
