// The clock check itself, on made-up frame records: it must pass a page that
// follows the heard position, including one that slews away a jump of the
// browser's own reading, and fail one that drifts or lets a jump stand.
// Runs under node alone, no browser.
import {clockFollows} from "./clock_follows.mjs";
import {Failure} from "./checks.mjs";

// 200 frames 16 ms apart from page time 1000 ms; `at(i, t)` gives [show, heard].
function frames(at) {
  return Array.from({length: 200}, (_, i) => {
    const t = 1000 + i * 16;
    const [elapsed, heard] = at(i, t);
    return {at: t, elapsed, heard};
  });
}

// The heard reading jumps back by 16 ms at frame 50 (page time 1800 ms).
const jumpBack = (i, t) => t - (i >= 50 ? 16 : 0);

const cases = [
  ["follows 1 ms behind", frames((i, t) => [t - 1, t]), true],
  ["slews a jump of the reading away (time constant 250 ms)",
   frames((i, t) => [Math.round(jumpBack(i, t) + (i < 50 ? 0 : 16 * Math.exp(-(t - 1800) / 250))), jumpBack(i, t)]),
   true],
  ["runs 3 % fast", frames((i, t) => [Math.round(t * 1.03 - 30), t]), false],
  ["drifts 6 ms off with no jump of the reading", frames((i, t) => [t + Math.min(6, i * 0.1), t]), false],
  ["moves further off after a jump", frames((i, t) => [Math.round(jumpBack(i, t) + (i < 50 ? 0 : 16 + (i - 50) * 0.5)),
                                                       jumpBack(i, t)]), false],
  ["lets a jump stand for good", frames((i, t) => [t, jumpBack(i, t)]), false],
  ["steps back", frames((i, t) => [i === 100 ? t - 40 : t, t]), false],
];

let wrong = 0;
for (const [name, samples, holds] of cases) {
  let passed = true;
  try {
    clockFollows(samples, name);
  } catch (error) {
    if (!(error instanceof Failure)) throw error;
    passed = false;
  }
  const right = passed === holds;
  if (!right) wrong++;
  console.log(`${right ? "ok" : "WRONG"}: ${name}: the check ${passed ? "passes" : "fails"}`);
}
process.exit(wrong === 0 ? 0 : 1);
