// The page's rule for the position the show follows (platform/web/page/
// music_progress.js over heard_clock.js) on each engine's audio clock as
// recorded (fixtures/heard_clock_*.json), and on those recordings changed the
// ways outputs were seen to go wrong: a context time that stands still and
// then catches up (WebKitGTK on a loaded machine), one that goes on late from
// where it stood, an output that stops for good, one the browser suspended, a
// page that draws no frame for a while, and music slow to start. Runs under
// node alone.
//
// While the music plays the position must never stand still for as long as
// the show's clock takes for silence (show/show_clock.h: a second), and
// nothing may say the output stopped; the picture must go on at the page's
// pace through a standstill and be back on the music when it moves; an output
// that renders nothing for good must be said to have stopped, and one that
// does not run must not be carried on.
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import vm from "node:vm";

import {check, runCases} from "./checks.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const page = path.join(here, "..", "..", "platform", "web", "page");
const scripts = ["heard_clock.js", "music_progress.js"].map((f) => fs.readFileSync(path.join(page, f), "utf8"));
const {HeardClock, MusicProgress} = vm.runInNewContext(`${scripts.join("\n")}\n({HeardClock, MusicProgress})`, {});

const SILENCE_LIMIT_MS = 1000;  // the show's clock takes a position this long still for silence
const GRACE_MS = 200;           // the rule's: a reading this long still is carried on
const STILL_MS = 4000;          // the rule's: a running output this long still stopped
const BREAK_MS = 500;           // the rule's: a gap between readings this long is a break
const FRAME_MS = 16;

// The rule over samples ({now, currentTime, latency, stamp, state or running}): at
// each, the reading (ms since the music's start), the position and what
// stopped() says.
function replay(samples) {
  const clock = new HeardClock();
  const progress = new MusicProgress();
  const start = samples[0].currentTime;
  let highest = -Infinity;
  return samples.map((s) => {
    const reading = (clock.heard(s.stamp, s.now, s.currentTime, s.latency) - start) * 1000;
    // The context's state where the recording has it, else running unless the case says not.
    const running = s.running !== undefined ? s.running : (s.state || "running") === "running";
    const position = progress.at(s.now, reading, running);
    // An output timestamp carried to now may step back a little: what was
    // heard is the highest reading yet.
    const moved = reading > highest;
    highest = Math.max(highest, reading);
    return {now: s.now, reading: highest, moved, position, stopped: progress.stopped()};
  });
}

// The longest time the position stood still while it was given (from its
// first move on, a break between two readings counting as no standstill),
// and where that ended.
function longestStill(out) {
  let longest = 0;
  let at = 0;
  let since = null;
  for (let i = 1; i < out.length; i++) {
    const aBreak = out[i].now - out[i - 1].now >= BREAK_MS;
    if (out[i].position > out[i - 1].position || since === null && out[i].position > 0) since = out[i].now;
    else if (aBreak && since !== null) since = out[i].now;
    else if (since !== null && out[i].now - since > longest) {
      longest = out[i].now - since;
      at = out[i].now;
    }
  }
  return {longest, at};
}

function neverBack(name, out) {
  const back = out.find((o, i) => i > 0 && o.position < out[i - 1].position);
  check(!back, `${name}: the position never goes back${back ? ` (it did at ${back.now.toFixed(0)} ms)` : ""}`);
}



// Music that plays throughout: never still for the show's silence limit, nor
// for longer than the grace and a frame (the longest time between two
// readings, a break left out), never said to have stopped.
function plays(name, out) {
  neverBack(name, out);
  const still = longestStill(out);
  const frame = Math.max(...out.slice(1).map((o, i) => o.now - out[i].now).filter((gap) => gap < BREAK_MS));
  check(still.longest < SILENCE_LIMIT_MS && still.longest <= GRACE_MS + frame,
        `${name}: the position never stands still for a second while the music plays, nor longer than ` +
        `${GRACE_MS} ms and a frame of ${frame.toFixed(0)} ms (${still.longest.toFixed(0)} ms at most, up to ${still.at.toFixed(0)} ms)`);
  const said = out.find((o) => o.stopped);
  check(!said, `${name}: the output is never said to have stopped (${said ? `at ${said.now.toFixed(0)} ms` : "never"})`);
}

// The position is never behind the music heard, and ahead of it only by
// what the reading fell behind the page's clock: at most the largest lag the
// reading gathered against the page's time (a standstill, a slow output).
function neverBehindNorFarAhead(name, out) {
  let lagged = 0;
  for (let i = 0, least = Infinity; i < out.length; i++) {
    const lag = out[i].now - out[i].reading;
    least = Math.min(least, lag);
    lagged = Math.max(lagged, lag - least);
  }
  const behind = out.find((o) => o.reading > 1 && o.position < Math.floor(o.reading) - 1);
  check(!behind, `${name}: the position is never behind the reading` +
        `${behind ? ` (at ${behind.now.toFixed(0)} ms: ${behind.position} for ${behind.reading.toFixed(1)})` : ""}`);
  const ahead = Math.max(0, ...out.filter((o) => o.reading > 1).map((o) => o.position - o.reading));
  check(ahead <= lagged + 2 * FRAME_MS, `${name}: ahead of the reading by at most what it fell behind the page's ` +
        `clock (${ahead.toFixed(0)} ms, fell behind ${lagged.toFixed(0)} ms at most)`);
}

// The position is the reading (within a ms) from `from` (page ms) on.
function onReading(name, out, from = -Infinity) {
  const off = out.filter((o) => o.now >= from && o.reading > 1 && Math.abs(o.position - Math.floor(o.reading)) > 1);
  check(off.length === 0, `${name}: the position is the heard reading` +
        `${from > -Infinity ? ` from ${from.toFixed(0)} ms on` : ""} (${off.length} readings off` +
        `${off.length ? `, first at ${off[0].now.toFixed(0)} ms: ${off[0].position} for ${off[0].reading.toFixed(1)}` : ""})`);
}

// After a standstill that ended at `end` (page ms), the position is on the
// reading again once the reading, at the recording's own rate, has caught up
// with a position that crept on at a tenth of the page's pace from how far
// ahead it was then (with a tenth of a second to spare).
function backOnReading(name, out, end) {
  const first = out.find((o) => o.now >= end && o.moved);
  const ahead = Math.max(0, first.position - first.reading);
  const rate = (out[out.length - 1].reading - out[0].reading) / (out[out.length - 1].now - out[0].now);
  onReading(name, out, first.now + ahead / (rate - 0.1) + 100);
}

const readFixture = (name) => JSON.parse(fs.readFileSync(path.join(here, "fixtures", name), "utf8"));

// The context's readings of `s` held at those of `at` (the output renders nothing).
const held = (s, at) => ({...s, currentTime: at.currentTime, stamp: at.stamp && {...at.stamp}});

// The samples from `from` for `ms` of page time hold the readings they had
// at `from`; after that the recording goes on as it was: the context time
// catches up at once.
function stoodStill(samples, from, ms) {
  const at = samples.find((s) => s.now >= from);
  return samples.map((s) => s.now >= at.now && s.now < at.now + ms ? held(s, at) : s);
}

// As above, but after the standstill the output goes on from where it stood,
// `ms` late (its samples one frame apart through the standstill).
function wentOnLate(samples, from, ms) {
  const m = samples.findIndex((s) => s.now >= from);
  const still = [];
  for (let t = FRAME_MS; t < ms; t += FRAME_MS) still.push({...samples[m], now: samples[m].now + t});
  const later = samples.slice(m).map((s) => ({...s, now: s.now + ms, stamp: s.stamp && {
    contextTime: s.stamp.contextTime, performanceTime: s.stamp.performanceTime + ms}}));
  return [...samples.slice(0, m), ...still, ...later];
}

// The readings from `from` on held for good, with frames going on for `ms` past the recording.
function stoppedForGood(samples, from, ms, running = true) {
  const m = samples.findIndex((s) => s.now >= from);
  const last = samples[samples.length - 1];
  const more = [];
  for (let t = FRAME_MS; t <= ms; t += FRAME_MS) more.push({...last, now: last.now + t});
  return [...samples.slice(0, m), ...[...samples.slice(m), ...more].map((s) => ({...held(s, samples[m]), running}))];
}

// No frame drawn for `ms` from `from` (a page behind another tab): the samples in between left out.
const noFrames = (samples, from, ms) => samples.filter((s) => s.now < from || s.now >= from + ms);

// The music's first sound comes `ms` late: the context time stands at its
// start for that long, then the recording goes on, as late.
function slowStart(samples, ms) {
  const first = samples[0];
  const wait = [];
  for (let t = 0; t < ms; t += FRAME_MS) wait.push({...first, now: first.now - ms + t});
  return [...wait, ...samples];
}

const fixtures = fs.readdirSync(path.join(here, "fixtures")).filter((f) => /^heard_clock_.*\.json$/.test(f)).sort();
check(fixtures.length >= 3, `a recording of each engine's clock (${fixtures.join(", ")})`);

const cases = [];
for (const file of fixtures) {
  const fixture = readFixture(file);
  const samples = fixture.samples;
  const name = `${fixture.engine} ${fixture.version}${fixture.note ? `, ${fixture.note}` : ""}`;
  // The recording as it was. One with a note was kept for a standstill of
  // its own; the others are made to stand still below, from their middle.
  cases.push([`${name}, as recorded`, samples, (out, what) => {
    plays(what, out);
    neverBehindNorFarAhead(what, out);
    if (!fixture.note) onReading(what, out);
  }]);
  if (fixture.note) continue;
  const middle = samples.find((s) => s.now >= (samples[0].now + samples[samples.length - 1].now) / 2).now;
  const lastMove = (out) => out.filter((o) => o.moved).pop().now;
  cases.push([`${name}, its context time still for 1.5 s, then caught up`, stoodStill(samples, middle, 1500),
    (out, what) => {
      plays(what, out);
      neverBehindNorFarAhead(what, out);
      // Through the standstill the picture goes on at the page's pace, from the grace on.
      const before = out.filter((o) => o.now < middle).pop();
      const end = out.filter((o) => o.now < middle + 1500).pop();
      check(end.position - before.position >= end.now - before.now - GRACE_MS - 2 * FRAME_MS,
            `${what}: the position goes on with the page's clock while the reading stands ` +
            `(${(end.position - before.position).toFixed(0)} ms over ${(end.now - before.now).toFixed(0)} ms)`);
      backOnReading(what, out, middle + 1500);
    }]);
  // A break (no frame drawn for 0.6 s) in the middle of a 2 s standstill:
  // the carried position goes on from where it stood.
  const quarter = samples.find((s) => s.now >= samples[0].now + (samples[samples.length - 1].now - samples[0].now) / 4).now;
  cases.push([`${name}, its context time still for 2 s with no frame drawn for 0.6 s in it`,
    noFrames(stoodStill(samples, quarter, 2000), quarter + 800, 600), (out, what) => {
      plays(what, out);
      neverBehindNorFarAhead(what, out);
    }]);
  cases.push([`${name}, its output late by 1.5 s from the middle`, wentOnLate(samples, middle, 1500),
    (out, what) => {
      plays(what, out);
      neverBehindNorFarAhead(what, out);
      backOnReading(what, out, middle + 1500);
    }]);
  cases.push([`${name}, its output stopped for good in the middle`, stoppedForGood(samples, middle, 6000),
    (out, what) => {
      neverBack(what, out);
      const last = lastMove(out);
      const said = out.find((o) => o.stopped);
      check(said && said.now - last >= STILL_MS && said.now - last <= STILL_MS + 2 * FRAME_MS,
            `${what}: the output is said to have stopped ${STILL_MS / 1000} s after its reading last moved ` +
            `(${said ? `${(said.now - last).toFixed(0)} ms after: ${said.stopped}` : "never"})`);
      const beforeSaid = longestStill(out.filter((o) => o.now < said.now));
      check(beforeSaid.longest < SILENCE_LIMIT_MS,
            `${what}: until then the position goes on (still for ${beforeSaid.longest.toFixed(0)} ms at most)`);
    }]);
  cases.push([`${name}, its context suspended in the middle`, stoppedForGood(samples, middle, 6000, false),
    (out, what) => {
      neverBack(what, out);
      const end = out[out.length - 1];
      check(end.position <= Math.floor(end.reading) + 1,
            `${what}: a suspended output is not carried on (${end.position} ms at the end, ${end.reading.toFixed(0)} ms heard)`);
      check(!out.some((o) => o.stopped), `${what}: the rule leaves a suspended output to the show's clock`);
    }]);
  cases.push([`${name}, no frame drawn for 3 s`, noFrames(samples, middle, 3000), (out, what) => {
    plays(what, out);
    onReading(what, out);
  }]);
  cases.push([`${name}, its first sound 2 s late`, slowStart(samples, 2000), (out, what) => {
    plays(what, out);
    neverBehindNorFarAhead(what, out);
    const first = out.find((o) => o.position > 0);
    check(first.now - out[0].now <= GRACE_MS + FRAME_MS,
          `${what}: the position moves from the grace on (${(first.now - out[0].now).toFixed(0)} ms)`);
    backOnReading(what, out, samples[0].now);
  }]);
}

runCases(cases, (name, samples, judge) => judge(replay(samples), name));
