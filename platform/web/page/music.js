// The music on Web Audio (platform/web/web_audio_music.cpp drives it): the
// embedded MP3 decoded by the browser at the track's own rate, played once
// from a buffer source, and the position the listener hears.
//
// The heard position is the context time leaving the speakers now, by the
// rule of heard_clock.js (the output's timestamp where it is on the page's
// clock, else the context's time less its output latency), carried over a
// reading that stands still while the output runs by the rule of
// music_progress.js. It never goes back.
class PageMusic {
  constructor(page) {
    this.page = page;
    this.outputs = [{name: "Default output", id: ""}];
    this.context = null;
    this.decoding = null;
    this.source = null;
    this.startTime = 0;      // the context time at which the track's first sample plays
    this.duration = 0;       // seconds
    this.heardClock = new HeardClock();
    this.progress = new MusicProgress();
    this.sourceEnded = false;  // the source rendered the whole track
    this.taps = [];          // tests: extra nodes the track also plays into
    this.decoded = null;     // the last decoding and the bytes' fingerprint, kept for the next run
    this.failureText = "";   // why the last init failed
    // A browser that suspends a hidden page's sound gets it going again when
    // the page is shown; the show's clock waits for the music meanwhile.
    this.onVisible = () => {
      if (document.visibilityState === "visible" && this.source && this.context && this.context.state !== "running" &&
          this.context.state !== "closed") {
        this.context.resume().catch(() => {});
      }
    };
    document.addEventListener("visibilitychange", this.onVisible);
  }

  // The outputs the dialog lists: the browser's default, then every output
  // device the browser names where a page may choose one (setSinkId).
  async listOutputs() {
    this.outputs = [{name: "Default output", id: ""}];
    const Context = window.AudioContext || window.webkitAudioContext;
    const choosable = Context && typeof Context.prototype.setSinkId === "function";
    if (!choosable || !navigator.mediaDevices || !navigator.mediaDevices.enumerateDevices) return;
    const devices = await Promise.race([
      navigator.mediaDevices.enumerateDevices().catch(() => []),
      new Promise((resolve) => setTimeout(() => resolve([]), 1000))]);
    for (const device of devices) {
      if (device.kind !== "audiooutput" || !device.label) continue;
      if (device.deviceId === "" || device.deviceId === "default" || device.deviceId === "communications") continue;
      this.outputs.push({name: device.label, id: device.deviceId});
    }
  }

  outputCount() {
    return this.outputs.length;
  }

  outputName(index) {
    return this.outputs[index] ? this.outputs[index].name : "";
  }

  // A fresh audio context at the mixing rate, on the chosen output, running.
  // On failure the context is closed, so that the next try starts afresh on
  // the output it asks for (never on one a failed try chose), and failure()
  // says why.
  async init(output, rate) {
    this.closeContext();
    this.failureText = "";
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return this.fail("this browser has no Web Audio");
    try {
      this.context = new Context({sampleRate: rate});
    } catch (unsupportedRate) {
      this.context = new Context();
    }
    const chosen = this.outputs[output];
    if (output > 0 && chosen) {
      if (typeof this.context.setSinkId !== "function") return this.fail("this browser cannot choose a sound device");
      try {
        await this.context.setSinkId(chosen.id);
      } catch (refused) {
        // NotFoundError: gone since it was listed; AbortError: it could not be switched to.
        const barred = refused && (refused.name === "NotAllowedError" || refused.name === "SecurityError");
        return this.fail(barred ? "the browser does not let the page use it" : "the device is missing or in use");
      }
    }
    if (this.context.state === "running") return true;
    // A browser that wants a user gesture first keeps the promise waiting.
    const running = await Promise.race([
      this.context.resume().then(() => this.context.state === "running", () => false),
      new Promise((resolve) => setTimeout(() => resolve(false), 3000))]);
    return running || this.fail("the browser did not start its sound output");
  }

  fail(why) {
    this.failureText = why;
    this.closeContext();
    return false;
  }

  // Why the last init failed, in the viewer's words.
  failure() {
    return this.failureText;
  }

  open(bytes, rate) {
    this.decoding = this.decode(bytes, rate);
    // Nobody may be waiting yet: a failure is taken up by start().
    this.decoding.catch(() => {});
  }

  async decode(bytes, rate) {
    const print = PageMusic.fingerprint(bytes);
    if (this.decoded && this.decoded.print === print) return this.decoded.buffer;
    const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    const decoder = new Offline(2, 1, rate);
    const buffer = await new Promise((resolve, reject) => {
      const promise = decoder.decodeAudioData(bytes.buffer, resolve, reject);
      if (promise && promise.catch) promise.catch(reject);
    });
    this.decoded = {print: print, buffer: buffer};
    return buffer;
  }

  // FNV-1a over the bytes and their count: the same track decodes once per page.
  static fingerprint(bytes) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) {
      hash ^= bytes[i];
      hash = Math.imul(hash, 0x01000193);
    }
    return `${bytes.length}:${hash >>> 0}`;
  }

  // Plays the decoded track from its start; resolves once its first sound is
  // heard (or after 3 s of a silent output), false when it cannot play.
  async start() {
    let buffer;
    try {
      buffer = await this.decoding;
    } catch (error) {
      const why = error && error.message ? error.message : String(error);
      this.page.musicProblem(`The browser could not decode the music (${why}).`);
      return false;
    }
    if (!this.context || !buffer || buffer.length === 0) {
      this.page.musicProblem("The browser could not decode the music: it holds no sound.");
      return false;
    }
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    for (const tap of this.taps) source.connect(tap(this.context));
    this.duration = buffer.duration;
    this.heardClock.reset();
    this.progress.reset();
    this.sourceEnded = false;
    source.onended = () => {
      if (this.source === source) this.sourceEnded = true;
    };
    this.startTime = this.context.currentTime;
    source.start(this.startTime);
    this.source = source;
    const deadline = performance.now() + 3000;
    while (this.positionMs() === 0 && performance.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    return true;
  }

  // The context time that is leaving the speakers now.
  heardContextTime() {
    const context = this.context;
    const stamp = typeof context.getOutputTimestamp === "function" ? context.getOutputTimestamp() : null;
    return this.heardClock.heard(stamp, performance.now(), context.currentTime,
                                 context.outputLatency || context.baseLatency || 0);
  }

  // The position heard now, ms: 0 until the music is heard (and once it is
  // silenced), at most the track's length.
  positionMs() {
    if (!this.source || !this.context) return 0;
    const running = this.context.state === "running" && !this.sourceEnded;
    const reading = (this.heardContextTime() - this.startTime) * 1000;
    return Math.min(this.progress.at(performance.now(), reading, running), Math.floor(this.duration * 1000));
  }

  ended() {
    return Boolean(this.source && this.context) && this.positionMs() >= Math.floor(this.duration * 1000);
  }

  // Null while the output plays; why, once the browser closed the context or
  // its output stood still for good while it said it ran.
  lost() {
    if (this.context && this.context.state === "closed") return "the browser closed the page's audio output";
    return this.source ? this.progress.stopped() : null;
  }

  silence() {
    this.stopSource();
  }

  stopSource() {
    if (!this.source) return;
    try {
      this.source.stop();
    } catch (notStarted) {
      // A source that never started has nothing to stop.
    }
    this.source.disconnect();
    this.source = null;
  }

  closeContext() {
    if (!this.context) return;
    this.context.close().catch(() => {});
    this.context = null;
  }

  stop() {
    this.stopSource();
    this.closeContext();
    this.decoding = null;
  }
}
