// The page around the program. Each run of the program is a fresh instance of
// it, as a new process would be: the setup dialog, then the show. The quit
// keys end the run and the page starts the next one, so the viewer is back at
// the dialog. Cancel ends the program; a page cannot close its own tab, so it
// says that the tab may be closed and offers the dialog again. Whatever stops
// the show (no WebGL, a lost context, music that does not decode) is said in
// the page, never left as a blank canvas.
//
// The program reaches the page as Module.page: the dialog, the message box,
// the display and the music below, and the reports fatal(), contextLost() and
// musicProblem().
class MorvanePage {
  constructor() {
    this.desk = document.getElementById("desk");
    this.stage = document.getElementById("stage");
    this.dialog = new PageDialog(this.desk);
    followPointerKind(document.documentElement, () => this.dialog.fit());
    this.display = new PageDisplay(this.stage, this.desk);
    this.music = new PageMusic(this);
    this.display.onOpen = () => this.setState("show");
    this.module = null;       // the running instance of the program
    this.problem = null;      // what the run reported before it ended
    this.errorLines = [];     // the program's last lines on stderr
    this.runs = 0;
    this.setState("loading");
  }

  setState(state) {
    this.state = state;
    document.body.dataset.state = state;
  }

  // --- what the program calls --------------------------------------------------

  messageBox(text, caption, owned) {
    return showMessageBox(text, caption);
  }

  fatal(what) {
    this.problem = {title: "Morvane cannot go on", text: `${what.charAt(0).toUpperCase()}${what.slice(1)}.`};
  }

  contextLost() {
    this.problem = {
      title: "The show stopped",
      text: "The browser took the page's WebGL context away (the graphics driver was reset, or the browser " +
            "needed the memory). The show cannot go on drawing.",
    };
  }

  musicProblem(text) {
    this.problem = {title: "The music cannot be played", text: text};
  }

  // --- the runs ----------------------------------------------------------------

  async start(createProgram) {
    this.createProgram = createProgram;
    if (typeof WebAssembly !== "object") {
      await this.notice({title: "Morvane cannot run here", text: "This browser has no WebAssembly."}, null);
      return;
    }
    for (;;) await this.runOnce();
  }

  async runOnce() {
    this.runs += 1;
    this.problem = null;
    this.errorLines = [];
    this.setState("loading");
    await this.music.listOutputs();
    let outcome;
    try {
      this.module = await this.createProgram({
        page: this,
        print: (line) => console.log(line),
        printErr: (line) => {
          console.warn(line);
          this.errorLines.push(line);
        },
      });
      this.setState("dialog");
      const code = await this.module.ccall("main", "number", ["number", "number"], [0, 0], {async: true});
      outcome = {exited: false, code: code};
    } catch (error) {
      if (error && error.name === "ExitStatus") {
        outcome = {exited: true, code: error.status};
      } else {
        outcome = {exited: true, code: -1};
        const why = error && error.message ? error.message : String(error);
        this.problem = this.problem || {title: "Morvane stopped", text: `The program failed: ${why}`};
      }
    }
    this.module = null;
    this.dialog.end();
    this.display.close();
    this.display.setPaused(false);
    this.music.stop();

    if (this.problem) {
      await this.notice(this.problem, "Back to the setup");
    } else if (outcome.exited && outcome.code === 0) {
      // The quit keys: straight back to the dialog.
    } else if (!outcome.exited && outcome.code === 0) {
      this.setState("ended");
      await this.notice({title: "Morvane has ended", text: "You may close this tab."}, "Show the setup again");
    } else {
      const last = this.errorLines.length > 0 ? this.errorLines[this.errorLines.length - 1] : "";
      await this.notice({title: "Morvane stopped", text: last || `The program ended with code ${outcome.code}.`},
                        "Back to the setup");
    }
  }

  // A notice in place of the dialog; resolves when its button is pressed
  // (never, when it has none).
  notice(problem, buttonText) {
    if (this.state !== "ended") this.setState("notice");
    return new Promise((resolve) => {
      const box = document.createElement("section");
      box.className = "window notice";
      box.setAttribute("role", "alert");
      const title = document.createElement("div");
      title.className = "titlebar";
      const caption = document.createElement("span");
      caption.className = "caption";
      caption.textContent = problem.title;
      title.appendChild(caption);
      const body = document.createElement("div");
      body.className = "message-body";
      const text = document.createElement("p");
      text.textContent = problem.text;
      body.appendChild(text);
      box.append(title, body);
      if (buttonText) {
        const again = document.createElement("button");
        again.type = "button";
        again.className = "ok";
        again.textContent = buttonText;
        again.addEventListener("click", () => {
          box.remove();
          resolve();
        });
        body.appendChild(again);
      }
      this.desk.replaceChildren(box);
      this.desk.hidden = false;
      const button = box.querySelector("button");
      if (button) button.focus({preventScroll: true});
    });
  }

  // --- for the page's tests --------------------------------------------------------

  // Draws the running show at a show time and reads the frame back: RGBA,
  // bottom row first, as base64. null when no show runs.
  renderAt(elapsedMs) {
    if (!this.module || !this.display.canvas || !this.module._web_test_render_at(elapsedMs)) return null;
    return this.readFrame();
  }

  // The frame in the canvas's drawing buffer: RGBA, bottom row first, as
  // base64. Read it before the browser shows the frame (in display.onFrame),
  // which clears the buffer.
  readFrame() {
    const canvas = this.display.canvas;
    const gl = canvas.getContext("webgl");
    const pixels = new Uint8Array(canvas.width * canvas.height * 4);
    gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return btoa(text);
  }

  // Overwrites the embedded track in the running program with junk, so that
  // MORVANE meets a damaged MP3.
  damageMusic() {
    const start = this.module._web_test_music_bytes();
    const size = this.module._web_test_music_size();
    for (let i = 0; i < size; i++) this.module.HEAPU8[start + i] = (i * 7919 + 13) & 0xff;
    return size;
  }
}
