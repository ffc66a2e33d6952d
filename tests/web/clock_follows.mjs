// The check that the page's show clock follows the music it plays: every
// drawn frame's show time against the heard position the browser reports for
// the moment the frame's time was read (samples of {at, elapsed, heard}, ms).
import {check} from "./checks.mjs";

const CLOCK_TOLERANCE_MS = 5;

// The browser's own reading of what is heard can jump: its output timestamp
// (a fake output here, a real device elsewhere) is re-anchored when its
// audio thread was held up, and the reading then moves by more than the time
// between two frames. The show's clock never steps back, so it takes such a
// jump away by slewing (show/show_clock.h: at most a tenth of the time, time
// constant 250 ms). For a second after a jump the offset may be as large as
// the jump, never larger; everywhere else it stays within the tolerance.
const SLEW_WINDOW_MS = 1000;
const JUMP_MS = 2;  // frame to frame the reading keeps pace with the page clock within a few tenths of a ms

export function clockFollows(samples, what) {
  // SwiftShader on a busy machine may draw only a few frames a second.
  check(samples.length >= 5, `${what}: ${samples.length} frames drawn`);
  let back = 0;
  for (let i = 1; i < samples.length; i++) if (samples[i].elapsed < samples[i - 1].elapsed) back++;
  check(back === 0, `${what}: the show's clock never steps back`);
  const offsets = samples.map((s) => s.elapsed - s.heard);
  const mean = offsets.reduce((a, o) => a + o, 0) / offsets.length;
  let jump = 0;          // the size of the last jump of the heard reading
  let jumpAt = -Infinity;
  let jumps = 0;
  let worst = 0;         // outside the slew after a jump
  let worstAt = 0;
  const beyond = [];     // frames whose offset is larger than the jump before them allows
  for (let i = 0; i < samples.length; i++) {
    if (i > 0) {
      const paceError = (samples[i].heard - samples[i - 1].heard) - (samples[i].at - samples[i - 1].at);
      if (Math.abs(paceError) > JUMP_MS) {
        jump = Math.abs(paceError);
        jumpAt = samples[i].at;
        jumps++;
      }
    }
    const slewing = samples[i].at - jumpAt <= SLEW_WINDOW_MS;
    if (slewing) {
      if (Math.abs(offsets[i]) > jump + CLOCK_TOLERANCE_MS) beyond.push(i);
    } else if (Math.abs(offsets[i]) > Math.abs(worst)) {
      worst = offsets[i];
      worstAt = i;
    }
  }
  const failing = Math.abs(worst) > CLOCK_TOLERANCE_MS || beyond.length > 0;
  if (failing || process.env.MORVANE_WEB_VERBOSE) {
    const around = beyond.length > 0 ? beyond[0] : worstAt;
    for (let i = Math.max(0, around - 8); i < Math.min(samples.length, around + 8); i++) {
      console.log(`    ${what}: frame at ${samples[i].at} ms: show ${samples[i].elapsed} ms, ` +
                  `heard ${samples[i].heard.toFixed(2)} ms, offset ${offsets[i].toFixed(2)} ms`);
    }
  }
  check(beyond.length === 0,
        `${what}: after a jump of the browser's heard reading (${jumps} seen) the show's clock takes it away ` +
        `without ever being further off than the jump`);
  check(Math.abs(worst) <= CLOCK_TOLERANCE_MS,
        `${what}: the show's clock stays within ${CLOCK_TOLERANCE_MS} ms of the heard position ` +
        `(mean offset ${mean.toFixed(2)} ms, largest ${worst.toFixed(2)} ms over ${samples.length} frames)`);
}
