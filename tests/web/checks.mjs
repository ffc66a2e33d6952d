// What the page's tests share: a check that stops the scenario with what it
// claimed, and the frame comparison the frame tests use.
export class Failure extends Error {}

export function check(condition, what) {
  if (!condition) throw new Failure(what);
  console.log(`  ok: ${what}`);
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
