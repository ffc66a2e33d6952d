// The page's rule for the heard context time (platform/web/page/heard_clock.js)
// on each browser engine's audio clock as it was recorded while the show's
// music played (fixtures/heard_clock_*.json: at each frame the page time, the
// context's currentTime and output latency, and its output timestamp), and
// on made-up clocks the recordings do not show. Runs under node alone.
//
// On every clock the rule must give a reading that is never past what was
// rendered, within half a second of the context's time less its latency,
// advances at the rate of the context's time (the music's) and never stands
// still for a second while the context renders: a page that misreads the clock declares the music silent or
// stopped, or draws the picture seconds away from the music heard.
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import vm from "node:vm";

import {check, runCases} from "./checks.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, "..", "..", "platform", "web", "page", "heard_clock.js"), "utf8");
const HeardClock = vm.runInNewContext(`${source}\nHeardClock`, {});

function readFixture(name) {
  return JSON.parse(fs.readFileSync(path.join(here, "fixtures", name), "utf8"));
}

// The rule over a recording: the heard time at each sample.
function replay(samples) {
  const clock = new HeardClock();
  return samples.map((s) => clock.heard(s.stamp, s.now, s.currentTime, s.latency));
}

// What the rule must hold to on any clock, as above (from `settleMs` after
// the first timestamp: a clock running off the page's rate is only seen as such
// over a while).
function holds(name, samples, heard, settleMs = 0) {
  const n = samples.length;
  const stamped = samples.find((s) => s.stamp && s.stamp.performanceTime > 0) || samples[0];
  for (let i = 0; i < n; i++) {
    const s = samples[i];
    check(heard[i] <= s.currentTime + 1e-9, `${name}: at ${s.now.toFixed(1)} ms nothing unrendered is heard ` +
          `(${heard[i].toFixed(3)} s, rendered ${s.currentTime.toFixed(3)} s)`);
    if (s.now - stamped.now < settleMs) continue;
    check(heard[i] >= s.currentTime - s.latency - 0.5,
          `${name}: at ${s.now.toFixed(1)} ms the reading is within half a second of the rendered sound ` +
          `(${heard[i].toFixed(3)} s, rendered ${s.currentTime.toFixed(3)} s less ${s.latency.toFixed(3)} s)`);
  }
  // The output's own rate: under load a context renders late and its time,
  // and what is heard, falls behind the page's clock.
  const rate = (heard[n - 1] - heard[0]) / (samples[n - 1].currentTime - samples[0].currentTime);
  check(Math.abs(rate - 1) < 0.03, `${name}: the reading advances at the rate of the context's time (${rate.toFixed(3)})`);
  let still = 0;
  for (let i = 1, since = samples[0].now; i < n; i++) {
    if (heard[i] > heard[i - 1] || samples[i].currentTime === samples[i - 1].currentTime) since = samples[i].now;
    still = Math.max(still, samples[i].now - since);
  }
  check(still < 1000, `${name}: the reading never stands still for a second while the context renders ` +
        `(${still.toFixed(0)} ms at most)`);
}

// The reading each engine's clock should give: its output timestamp carried
// to now where it is on the page's clock, else the context's time less its latency.
const fromStamp = (s) => Math.min(s.stamp.contextTime + (s.now - s.stamp.performanceTime) / 1000, s.currentTime);
const fromContext = (s) => s.currentTime - s.latency;

// A recording with its output timestamps' page times moved by `shiftMs` and
// run at `rate` times the page clock's rate from the first timestamp given.
function skewed(samples, rate, shiftMs) {
  const t0 = samples.find((s) => s.stamp && s.stamp.performanceTime > 0).now;
  return samples.map((s) => ({...s, stamp: s.stamp.performanceTime > 0 ? {
    contextTime: s.stamp.contextTime, performanceTime: t0 + (s.stamp.performanceTime - t0) * rate + shiftMs} : s.stamp}));
}

// A recording with no output timestamps (a browser without getOutputTimestamp).
const unstamped = (samples) => samples.map((s) => ({...s, stamp: null}));

// A recording whose output stalls for 1.5 s from its middle: the page goes
// on drawing while the context's time and its timestamp stand still, then
// both go on from where they stood, 1.5 s later on the page's clock.
const STALL_MS = 1500;
function stalled(samples) {
  const m = Math.floor(samples.length / 2);
  const at = samples[m];
  const still = [];
  for (let t = 16; t < STALL_MS; t += 16) still.push({...at, now: at.now + t});
  const later = samples.slice(m).map((s) => ({...s, now: s.now + STALL_MS, stamp: s.stamp && {
    contextTime: s.stamp.contextTime, performanceTime: s.stamp.performanceTime + STALL_MS}}));
  return [...samples.slice(0, m), ...still, ...later];
}

// The stalled recording: never past what was rendered, standing still while
// the output stands, and the output timestamp's reading again from a second
// after the stall.
function holdsOverStall(name, samples, heard) {
  const stallEnd = samples[Math.floor(samples.length / 2)].now + STALL_MS;
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    check(heard[i] <= s.currentTime + 1e-9, `${name}: at ${s.now.toFixed(1)} ms nothing unrendered is heard`);
    if (s.now > stallEnd + 1000) {
      check(Math.abs(heard[i] - fromStamp(s)) < 0.001,
            `${name}: at ${s.now.toFixed(1)} ms, after the stall, the reading is the output timestamp's again`);
    }
  }
}

const fixtures = fs.readdirSync(path.join(here, "fixtures")).filter((f) => /^heard_clock_.*\.json$/.test(f)).sort();
const cases = [];
for (const file of fixtures) {
  const fixture = readFixture(file);
  const name = `${fixture.engine} ${fixture.version}`;
  // A recording kept for a fault of its own (its note says which) is held to
  // what the rule must hold to on any clock; the others also to the reading
  // their engine's clock should give.
  const expected = fixture.note ? null : fixture.stampOnPageClock ? fromStamp : fromContext;
  cases.push([`${name} as recorded${fixture.note ? ` (${fixture.note})` : ""}`, fixture.samples, expected, 0]);
  if (fixture.stampOnPageClock) {
    cases.push([`${name}, its timestamps 31 s ahead`, skewed(fixture.samples, 1, 31000), fromContext, 0]);
    cases.push([`${name}, its timestamps at twice the rate from now`, skewed(fixture.samples, 2, 0), fromContext, 1000]);
    cases.push([`${name} without timestamps`, unstamped(fixture.samples), fromContext, 0]);
    cases.push([`${name}, its output stalled 1.5 s`, stalled(fixture.samples), null, 0]);
  }
}
check(fixtures.length >= 3, `a recording of each engine's clock (${fixtures.join(", ")})`);
runCases(cases, (name, samples, expected, settleMs) => {
  const heard = replay(samples);
  if (name.includes("stalled")) holdsOverStall(name, samples, heard);
  else holds(name, samples, heard, settleMs);
  if (expected) {
    // A second after the first timestamp, when the rule has judged their rate.
    const first = (samples.find((s) => s.stamp && s.stamp.performanceTime > 0) || samples[0]).now;
    const worst = Math.max(...samples.map((s, i) => s.now - first < 1000 ? 0 : Math.abs(heard[i] - expected(s))));
    check(worst < 0.001, `${name}: the reading is the ${expected === fromStamp ? "output timestamp's" : "context's"} ` +
          `(${(worst * 1000).toFixed(1)} ms off at most)`);
  }
});
