// The show's stage in the page (platform/web/display.cpp drives it): a black
// stage over the whole page with one canvas whose drawing buffer has the size
// the viewer chose. The canvas is shown at that size, smaller where the page
// is smaller; in full screen it is scaled to fill the screen, its shape kept,
// with black bars beside it or above and below.
//
// The program's frame loop waits in nextWake for the next animation frame, a
// key, the stage's close button or the loss of the WebGL context, whichever
// comes first. The close button is the page's close box for the show: it
// shows while the pointer moves or a finger taps the stage (a phone has no Esc).
// Leaving full screen during a full-screen show is the viewer asking to stop
// as well: most browsers keep Esc for themselves in full screen and only tell
// the page that full screen was left, and the browser's own control to leave
// it means the same.
const WAKE_FRAME = 0;
const WAKE_KEY = 1;
const WAKE_CONTEXT_LOST = 2;
const WAKE_CLOSE = 3;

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
    this.placer = null;      // the program's letterbox rule: (frame w, h, room w, h, enlarge) -> [x, y, w, h]
    this.onOpen = null;      // the page: the show has the screen now
    this.onKey = (event) => this.key(event);
    this.onLayout = () => this.layout();
    this.onFullscreenChange = () => {
      this.fullscreenChanged();
      this.layout();
    };
    this.wasFullscreen = false;  // the stage had the screen during this show
    this.restoring = false;      // the program itself is leaving full screen
    this.onLost = (event) => {
      event.preventDefault();
      this.lost = true;
      this.wake(WAKE_CONTEXT_LOST);
    };
    this.closeRequested = false;
    this.pageTitle = document.title;
    this.closeButton = document.createElement("button");
    this.closeButton.type = "button";
    this.closeButton.className = "close-show";
    this.closeButton.setAttribute("aria-label", "End the show");
    this.closeButton.textContent = "\u00d7";
    this.closeButton.addEventListener("click", (event) => {
      event.stopPropagation();
      this.closeRequested = true;
      this.wake(WAKE_CLOSE);
    });
    this.hideCloseTimer = 0;
    // The pointer and the close button show while the pointer moves or a
    // finger taps, and hide again 2.5 s later.
    this.onPointer = () => {
      this.stage.classList.add("pointer");
      this.closeButton.classList.add("shown");
      clearTimeout(this.hideCloseTimer);
      this.hideCloseTimer = setTimeout(() => {
        this.stage.classList.remove("pointer");
        this.closeButton.classList.remove("shown");
      }, 2500);
    };
  }

  open(title, width, height, fullscreen, placer) {
    this.close();
    this.placer = placer;
    document.title = title;
    const canvas = document.createElement("canvas");
    canvas.id = "morvane-canvas";
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute("aria-label", "Morvane");
    canvas.addEventListener("webglcontextlost", this.onLost);
    this.canvas = canvas;
    this.keys = [];
    this.lost = false;
    this.closeRequested = false;
    this.wasFullscreen = false;
    this.restoring = false;
    this.framesDrawn = 0;
    this.stage.replaceChildren(canvas, this.closeButton);
    this.stage.addEventListener("pointermove", this.onPointer);
    this.stage.addEventListener("pointerdown", this.onPointer);
    this.stage.hidden = false;
    this.desk.hidden = true;
    window.addEventListener("keydown", this.onKey, true);
    window.addEventListener("resize", this.onLayout);
    document.addEventListener("fullscreenchange", this.onFullscreenChange);
    document.addEventListener("webkitfullscreenchange", this.onFullscreenChange);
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
          // A phone turns to the picture's landscape shape where it may.
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
        }).catch(() => {});
      }
    } catch (refused) {
      // The show goes on in the page.
    }
  }

  isFullscreen() {
    return (document.fullscreenElement || document.webkitFullscreenElement) === this.stage;
  }

  // Full screen taken or left: left by anything but the program's own
  // restore, it ends the show as the close button does.
  fullscreenChanged() {
    if (!this.canvas) return;
    if (this.isFullscreen()) {
      this.wasFullscreen = true;
    } else if (this.wasFullscreen && !this.restoring) {
      this.wasFullscreen = false;
      this.closeRequested = true;
      this.wake(WAKE_CLOSE);
    }
  }

  // The canvas's place on the page, by the show's letterbox rule (the
  // program's web_letterbox): the largest of its shape that fits, centred,
  // never larger than its drawing size outside full screen.
  layout() {
    if (!this.canvas || !this.placer) return;
    const full = this.isFullscreen();
    this.stage.classList.toggle("fullscreen", full);
    const roomWidth = this.stage.clientWidth || window.innerWidth;
    const roomHeight = this.stage.clientHeight || window.innerHeight;
    const [x, y, width, height] = this.placer(this.canvas.width, this.canvas.height, roomWidth, roomHeight, full);
    Object.assign(this.canvas.style, {left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px`});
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
    if (this.closeRequested) return Promise.resolve(WAKE_CLOSE);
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

  // After a frame: the show's time it was drawn at, and the clock reading
  // (whole ms of performance.now()) that the show's time was worked out from.
  frameDrawn(elapsedMs, clockMs) {
    this.framesDrawn += 1;
    if (this.onFrame) this.onFrame(elapsedMs, clockMs);
  }

  // Leaves full screen (the display restored); the canvas stays until close.
  restore() {
    this.restoring = true;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (screen.orientation && screen.orientation.unlock) {
      try {
        screen.orientation.unlock();
      } catch (notLocked) {
        // Nothing was locked.
      }
    }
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
    this.stage.removeEventListener("pointermove", this.onPointer);
    this.stage.removeEventListener("pointerdown", this.onPointer);
    clearTimeout(this.hideCloseTimer);
    this.closeButton.classList.remove("shown");
    this.stage.classList.remove("pointer");
    this.closeButton.remove();
    document.title = this.pageTitle;
    window.removeEventListener("resize", this.onLayout);
    document.removeEventListener("fullscreenchange", this.onFullscreenChange);
    document.removeEventListener("webkitfullscreenchange", this.onFullscreenChange);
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
