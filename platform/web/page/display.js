// The show's stage in the page (platform/web/display.cpp drives it): a black
// stage over the whole page with one canvas whose drawing buffer has the size
// the viewer chose. The canvas is shown at that size, smaller where the page
// is smaller; in full screen it is scaled to fill the screen, its shape kept,
// with black bars beside it or above and below.
//
// The program's frame loop waits in nextWake for the next animation frame, a
// key or the loss of the WebGL context, whichever comes first.
const WAKE_FRAME = 0;
const WAKE_KEY = 1;
const WAKE_CONTEXT_LOST = 2;

class PageDisplay {
  constructor(stage, desk) {
    this.stage = stage;
    this.desk = desk;
    this.canvas = null;
    this.keys = [];
    this.lost = false;
    this.waiting = null;
    this.frameRequest = 0;
    this.paused = false;     // tests draw chosen show times while the loop waits
    this.onFrame = null;     // tests: called after each drawn frame with the show's time
    this.framesDrawn = 0;
    this.onOpen = null;      // the page: the show has the screen now
    this.onKey = (event) => this.key(event);
    this.onLayout = () => this.layout();
    this.onLost = (event) => {
      event.preventDefault();
      this.lost = true;
      this.wake(WAKE_CONTEXT_LOST);
    };
  }

  open(width, height, fullscreen) {
    this.close();
    const canvas = document.createElement("canvas");
    canvas.id = "morvane-canvas";
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute("aria-label", "Morvane");
    canvas.addEventListener("webglcontextlost", this.onLost);
    this.canvas = canvas;
    this.keys = [];
    this.lost = false;
    this.framesDrawn = 0;
    this.stage.replaceChildren(canvas);
    this.stage.hidden = false;
    this.desk.hidden = true;
    window.addEventListener("keydown", this.onKey, true);
    window.addEventListener("resize", this.onLayout);
    document.addEventListener("fullscreenchange", this.onLayout);
    document.addEventListener("webkitfullscreenchange", this.onLayout);
    if (fullscreen) this.enterFullscreen();
    this.layout();
    if (this.onOpen) this.onOpen();
  }

  // Full screen where the browser allows it (the MORVANE press is the user's
  // gesture it asks for); where it refuses, the show stays in the page. Esc is
  // kept for the show where the browser lets a page have it in full screen.
  enterFullscreen() {
    const stage = this.stage;
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    if (!request) return;
    try {
      const asked = request.call(stage, {navigationUI: "hide"});
      if (asked && asked.then) {
        asked.then(() => {
          if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(["Escape"]).catch(() => {});
        }).catch(() => {});
      }
    } catch (refused) {
      // The show goes on in the page.
    }
  }

  isFullscreen() {
    return (document.fullscreenElement || document.webkitFullscreenElement) === this.stage;
  }

  // The canvas's size on the page: the largest of its shape that fits, never
  // larger than its drawing size outside full screen.
  layout() {
    if (!this.canvas) return;
    const full = this.isFullscreen();
    this.stage.classList.toggle("fullscreen", full);
    const roomWidth = this.stage.clientWidth || window.innerWidth;
    const roomHeight = this.stage.clientHeight || window.innerHeight;
    let scale = Math.min(roomWidth / this.canvas.width, roomHeight / this.canvas.height);
    if (!full) scale = Math.min(scale, 1);
    this.canvas.style.width = `${Math.floor(this.canvas.width * scale)}px`;
    this.canvas.style.height = `${Math.floor(this.canvas.height * scale)}px`;
  }

  // A key as the show's keyboard callback gets it: its 8-bit character code
  // (Esc is 27); keys with no such code and chords with Ctrl, Alt or the
  // system key are not passed on.
  key(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    let code = -1;
    if (event.key === "Escape" || event.key === "Esc") code = 27;
    else if (event.key.length === 1 && event.key.charCodeAt(0) < 256) code = event.key.charCodeAt(0);
    if (code < 0) return;
    if (code === 27) event.preventDefault();
    this.keys.push(code);
    this.wake(WAKE_KEY);
  }

  nextKey() {
    return this.keys.length > 0 ? this.keys.shift() : -1;
  }

  nextWake() {
    if (this.lost) return Promise.resolve(WAKE_CONTEXT_LOST);
    if (this.keys.length > 0) return Promise.resolve(WAKE_KEY);
    return new Promise((resolve) => {
      this.waiting = resolve;
      this.requestFrame();
    });
  }

  requestFrame() {
    if (this.frameRequest || this.paused || !this.waiting) return;
    this.frameRequest = requestAnimationFrame(() => {
      this.frameRequest = 0;
      this.wake(WAKE_FRAME);
    });
  }

  wake(reason) {
    if (!this.waiting) return;
    const resolve = this.waiting;
    this.waiting = null;
    resolve(reason);
  }

  setPaused(paused) {
    this.paused = paused;
    if (paused && this.frameRequest) {
      cancelAnimationFrame(this.frameRequest);
      this.frameRequest = 0;
    }
    if (!paused) this.requestFrame();
  }

  frameDrawn(elapsedMs) {
    this.framesDrawn += 1;
    if (this.onFrame) this.onFrame(elapsedMs);
  }

  // Leaves full screen (the display restored); the canvas stays until close.
  restore() {
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (this.isFullscreen()) {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      if (exit) {
        const left = exit.call(document);
        if (left && left.catch) left.catch(() => {});
      }
    }
  }

  // Gives the canvas and its WebGL context back and hides the stage.
  close() {
    window.removeEventListener("keydown", this.onKey, true);
    window.removeEventListener("resize", this.onLayout);
    document.removeEventListener("fullscreenchange", this.onLayout);
    document.removeEventListener("webkitfullscreenchange", this.onLayout);
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    this.waiting = null;
    this.onFrame = null;
    if (this.canvas) {
      this.canvas.removeEventListener("webglcontextlost", this.onLost);
      const context = this.lost ? null : this.canvas.getContext("webgl");
      const loser = context && context.getExtension("WEBGL_lose_context");
      if (loser) loser.loseContext();
      this.canvas.remove();
      this.canvas = null;
    }
    this.stage.hidden = true;
    this.stage.classList.remove("fullscreen");
  }
}
