// What the page's tests share: a check that stops the scenario with what it
// claimed, and the frame comparison the frame tests use.
export class Failure extends Error {}

export function check(condition, what) {
  if (!condition) throw new Failure(what);
  console.log(`  ok: ${what}`);
}

// Runs `judge` on each of `cases` (arrays whose first element names the
// case): "ok" or "FAIL" with the failed check for each, and exits 1 when any
// failed (once everything printed has been written). An error that is no
// check's failure ends the run at once.
export function runCases(cases, judge) {
  let failed = 0;
  for (const item of cases) {
    try {
      judge(...item);
      console.log(`ok: ${item[0]}`);
    } catch (error) {
      if (!(error instanceof Failure)) throw error;
      failed++;
      console.log(`FAIL: ${error.message}`);
    }
  }
  process.exitCode = failed === 0 ? 0 : 1;
}

// Pixels whose largest colour difference exceeds `threshold`/255 (alpha left
// out) between two RGBA frames of the same size.
export function differing(a, b, threshold = 8) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    if (d > threshold) count++;
  }
  return count;
}

// At most this share of a frame's pixels may differ by more than 8/255
// between two renderers of the same show time.
export const FRAME_TOLERANCE = 0.002;
