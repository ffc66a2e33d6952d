// The music's position that the show follows (music.js asks for it on every
// frame), from the heard reading (heard_clock.js) and what the browser says
// of its output, by one rule for every engine: music that plays is never
// taken for music that stopped.
//
// A heard reading that stands still is no evidence by itself: some outputs
// render in bursts on a loaded machine, and their context time stands still
// for a second, then catches up at once, while the music goes on (or the
// sink fills the gap). So:
//  - while the reading moves, the position is the reading;
//  - once it has stood still for PROGRESS_GRACE_MS while the output runs
//    (the context "running", the track still being rendered), the position
//    goes on with the page's clock from where the reading last moved, and the
//    picture with it;
//  - when the reading moves again it is followed as soon as it is not behind;
//    while it is behind (an output that went on from where it stood, late),
//    the position creeps on at PROGRESS_CREEP of the page's pace: the picture
//    all but waits for the music, and the show does not take the wait for a
//    silence;
//  - the output stopped when it says so (music.js: the context closed), or
//    when the reading stood still for PROGRESS_STILL_MS while the output
//    said it ran: that long, no output renders music. An output that is not
//    running (suspended) carries nothing: its position stands still, which
//    the show's clock notices.
// A break between two readings (no frame drawn for a while: a hidden page,
// a stalled main thread; a gap of PROGRESS_BREAK_MS and PROGRESS_BREAK_FACTOR
// times the usual one, so that a slow machine's frames, all of them long,
// count in full) counts as no standstill: the standstill is counted afresh
// from there, and a carried position goes on from where it stood.
// The position never goes back.
const PROGRESS_GRACE_MS = 200;    // longer than any step of a running reading
const PROGRESS_CREEP = 0.1;       // the pace while the reading is behind
const PROGRESS_STILL_MS = 4000;   // a running output rendering nothing this long stopped
const PROGRESS_BREAK_MS = 500;    // a gap between readings at least this long,
const PROGRESS_BREAK_FACTOR = 4;  // and this many times the usual gap, is a break

class MusicProgress {
  constructor() {
    this.reset();
  }

  // A new start of the music: nothing heard yet.
  reset() {
    this.positionMs = 0;       // the position given, ms (fractional)
    this.reading = -Infinity;  // the highest reading yet, ms
    this.stillSince = null;    // the page time from which the reading's standstill is counted
    this.carryFrom = 0;        // the position a carry goes on from, ms
    this.carryAt = null;       // and the page time it goes on from
    this.lastNow = null;       // the page time of the last reading
    this.usualGap = 0;         // the recent readings' mean gap, ms
    this.lastStill = 0;        // how long the reading had stood still at the last reading, ms
    this.running = false;      // whether the output ran at the last reading
  }

  // The position at page time `now` (ms), from `readingMs` (the heard time
  // since the track's start, ms; at or below 0 until its first sound is
  // heard) and `running` (the output runs and renders the track). 0 until
  // the music is heard; whole ms from then on.
  at(now, readingMs, running) {
    const dt = this.lastNow === null ? 0 : Math.max(0, now - this.lastNow);
    const aBreak = dt >= PROGRESS_BREAK_MS && dt >= PROGRESS_BREAK_FACTOR * this.usualGap;
    this.lastStill = this.stillSince === null || this.lastNow === null ? 0 : this.lastNow - this.stillSince;
    this.usualGap = this.lastNow === null ? 0 : (this.usualGap * (PROGRESS_BREAK_FACTOR - 1) + dt) / PROGRESS_BREAK_FACTOR;
    this.lastNow = now;
    this.running = running;
    if (readingMs > this.reading) {
      this.reading = readingMs;
      if (readingMs >= this.positionMs) this.positionMs = readingMs;
      else if (running && this.positionMs > 0) this.positionMs += dt * PROGRESS_CREEP;
      this.stillSince = now;
      this.carryFrom = this.positionMs;  // the reading, or a position ahead of it
      this.carryAt = now;
    } else if (this.stillSince === null || aBreak || !running) {
      // A carry under way goes on at once after a break; else the grace begins.
      const carrying = running && aBreak && this.stillSince !== null && this.lastStill >= PROGRESS_GRACE_MS;
      this.stillSince = carrying ? now - PROGRESS_GRACE_MS : now;
      this.carryFrom = Math.max(this.positionMs, this.reading, 0);
      this.carryAt = now;
    } else if (now - this.stillSince >= PROGRESS_GRACE_MS) {
      this.positionMs = Math.max(this.positionMs, this.carryFrom + (now - this.carryAt));
    }
    return this.positionMs > 0 ? Math.max(1, Math.floor(this.positionMs)) : 0;
  }

  // Why the output stopped, as of the last reading: null while it renders.
  stopped() {
    if (!this.running || this.stillSince === null || this.lastNow - this.stillSince < PROGRESS_STILL_MS) return null;
    return `the browser's sound output rendered nothing for ${PROGRESS_STILL_MS / 1000} seconds`;
  }
}
