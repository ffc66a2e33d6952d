// Which context time of an audio context is leaving the speakers at a moment
// of the page's clock (performance.now()), by one rule for every browser.
//
// The output timestamp (getOutputTimestamp: context time `contextTime` was
// heard at page time `performanceTime`) is the best reading where it is on
// the page's clock, so it is used only while it is: its page time within a
// second before now (or half a second after: an output may stamp the moment
// a sample will be heard), and advancing at the rate of now. Some browsers give a page
// time on a clock of their own (ahead by many seconds, or running at twice
// the rate); there, and wherever no timestamp is given, the heard time is the
// context's time less its output latency. A timestamp seen running fast over
// two spans in a row is not trusted again for that context: a reading that
// changes between the two rules back and forth would shake the picture. (An
// output that stalls holds its timestamp still, and catches up within one
// span when it goes on; while it stands, the distance to now sets it aside.
// An output that renders late keeps its page time on now and lets its
// context time fall behind: that is what is heard.)
//
// Nothing is heard that has not been rendered: the heard time is never past
// the context's own time, so an output that stalls stops the reading.
const HEARD_STAMP_BEFORE_MS = 1000;   // a timestamp's page time at most this long before now
const HEARD_STAMP_AFTER_MS = 500;     // or this long after it
const HEARD_RATE_SPAN_MS = 200;       // the page time over which its rate is judged
const HEARD_RATE_HIGH = 1.5;          // page ms per ms of now: faster keeps a clock of its own

class HeardClock {
  constructor() {
    this.reset();
  }

  // A new audio context: nothing known of its timestamps.
  reset() {
    this.mark = null;           // {now, performanceTime}: where the current span began
    this.fastSpans = 0;         // spans in a row over which the timestamp ran fast
    this.offRate = false;       // it kept running fast: not on the page's clock
  }

  // The heard context time, in seconds, at page time `now` (ms), from the
  // context's readings: `stamp` (getOutputTimestamp's, or null), its
  // `currentTime` and its output latency in seconds.
  heard(stamp, now, currentTime, latency) {
    let heard = currentTime - latency;
    if (stamp && this.onPageClock(stamp, now)) {
      heard = stamp.contextTime + (now - stamp.performanceTime) / 1000;
    }
    return Math.min(heard, currentTime);
  }

  // Whether `stamp` is on the page's clock at `now`; judges its rate on the way.
  onPageClock(stamp, now) {
    if (!(stamp.performanceTime > 0) || !Number.isFinite(stamp.contextTime) || this.offRate) return false;
    const mark = this.mark;
    if (!mark || now < mark.now) {
      this.mark = {now: now, performanceTime: stamp.performanceTime};
    } else if (now - mark.now >= HEARD_RATE_SPAN_MS) {
      const rate = (stamp.performanceTime - mark.performanceTime) / (now - mark.now);
      this.fastSpans = rate > HEARD_RATE_HIGH ? this.fastSpans + 1 : 0;
      if (this.fastSpans >= 2) {
        this.offRate = true;
        return false;
      }
      this.mark = {now: now, performanceTime: stamp.performanceTime};
    }
    return stamp.performanceTime >= now - HEARD_STAMP_BEFORE_MS && stamp.performanceTime <= now + HEARD_STAMP_AFTER_MS;
  }
}
