#!/usr/bin/env node
// The page in a real browser (headless Chromium, WebGL on SwiftShader), used
// the way a person uses it. Builds build-web/ (scripts/build-web.sh) from this
// native build's assets, then checks:
// - the release: build-web/morvane.html is one file that loads nothing else,
//   and the zip holds it and the readme;
// - the dialog, opened from file://: its nine controls where the template and
//   the Linux dialog's units put them, the defaults, Cancel and the close box
//   ("you may close this tab", and the dialog again on request);
// - MORVANE at 640 x 480 in the page: a canvas of that drawing size, the music
//   heard; frames of every scene at chosen show times against the native
//   offscreen frames (at most 0.2 % of pixels off by more than 8/255);
// - the music as the browser decodes it against the native decoder's: the
//   same length, every sample within a small tolerance;
// - the show's clock against the heard position in the running show: never
//   back, within 5 ms, also after two seconds behind another tab;
// - q and Esc end the show: music stopped, full screen left, the dialog back;
//   full screen left by the browser ends it too;
// - full screen at 640 x 480: the picture scaled to the screen, 4:3, black bars;
// - a damaged MP3, a browser without WebGL and a lost WebGL context each give
//   their message in the page, and the way back to the dialog; a browser
//   without Web Audio gives "snd err" and keeps the dialog;
// - the page from a static web server, and on a phone-sized touch screen,
//   where a tap brings the show's close button;
// - the dialog for a finger on phones and tablets: every target at least
//   44 x 44 px (dialog_touch.mjs); and by keyboard alone, from the page's load
//   to the show and back: Tab's order, a visible focus ring on every control,
//   Enter and Esc (dialog_keyboard.mjs);
// - the sound devices the browser lists (two fake outputs): in the dialog
//   after the default output, chosen with setSinkId before the music starts,
//   "snd err" for one the browser refuses (sound_devices.mjs);
// - the show at 60, 120 and 144 frames a second of the page's clock draws the
//   same frame at the same show time (display_rates.mjs).
//
// MORVANE_SKIP_WEB=1 skips the test in a quick local loop (exit 77); CI never skips.
import fs from "node:fs";
import path from "node:path";
import {pathToFileURL} from "node:url";

import {launch, loadPuppeteer, openPage, waitForState} from "./browser.mjs";
import {check, differing, Failure, FRAME_TOLERANCE} from "./checks.mjs";
import {clockFollows} from "./clock_follows.mjs";
import {choose} from "./dialog_actions.mjs";
import {dialogKeyboard} from "./dialog_keyboard.mjs";
import {readDialogTemplate} from "./dialog_template.mjs";
import {dialogTouch} from "./dialog_touch.mjs";
import {displayRates} from "./display_rates.mjs";
import {soundDevices} from "./sound_devices.mjs";
import {serve} from "./static_server.mjs";
import {log, prepare, repo, run, webBuild} from "./test_setup.mjs";

// Scenes in timeline order: a show time inside each scene's hold phase.
const FRAME_TIMES = [8000, 20000, 40000, 55000, 90000, 100000, 112000, 140000];
const MUSIC_FRAMES = 6456960;   // 5605 MP3 frames of 1152 samples
const SAMPLE_TOLERANCE = 2;     // 16-bit steps between two decoders' roundings

// --- the release ---------------------------------------------------------------------

function projectVersion() {
  const cmake = fs.readFileSync(path.join(repo, "CMakeLists.txt"), "utf8");
  return /project\(morvane VERSION ([0-9.]+)/.exec(cmake)[1];
}

function release() {
  const page = path.join(webBuild, "morvane.html");
  check(fs.existsSync(page), "build-web/morvane.html was built");
  const html = fs.readFileSync(page, "utf8");
  const external = [...html.matchAll(/\b(?:src|href)\s*=\s*["']([^"']+)["']/gi)].map((m) => m[1]);
  check(external.every((url) => url.startsWith("data:") || url.startsWith("#")),
        `the page names no file or address to load (${external.length} references, all inline)`);
  check(html.includes("data:application/octet-stream;base64,"), "the WebAssembly module is inside the page");
  check(!/SharedArrayBuffer|new Worker\(/.test(html.replace(/typeof SharedArrayBuffer/g, "")),
        "the page uses no threads (no SharedArrayBuffer, no worker)");
  const zip = path.join(webBuild, `morvane-${projectVersion()}-web.zip`);
  check(fs.existsSync(zip), `the zip ${path.basename(zip)} was made`);
  const names = run("python3", ["-c", "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", zip])
    .split("\n").filter(Boolean).sort();
  check(JSON.stringify(names) === JSON.stringify(["morvane.html", "readme.txt"]),
        `the zip holds the page and the readme (${names.join(", ")})`);
}

// --- the dialog ------------------------------------------------------------------------

// The Linux dialog's plan on this machine (the FLTK dialog's font and units).
function linuxPlan(tool) {
  const plan = {controls: []};
  for (const line of run(tool, []).split("\n")) {
    const f = line.split("\t");
    if (f[0] === "units") plan.units = [Number(f[1]), Number(f[2])];
    if (f[0] === "size") plan.size = [Number(f[1]), Number(f[2])];
    if (f[0] === "control") plan.controls.push({id: Number(f[2]), kind: f[3], rect: f.slice(4, 8).map(Number)});
  }
  return plan;
}

// a × b / c rounded half away from zero, as the window systems convert dialog units.
const scaled = (a, b, c) => Math.sign(a * b) * Math.floor((Math.abs(a * b) + Math.floor(c / 2)) / c);

// What the page shows in front: its state, whether the setup dialog is there
// and visible, the desk's text (a notice), and the page's address scheme.
function inFront(page) {
  return page.evaluate(() => {
    const dialog = document.querySelector(".setup-dialog");
    const desk = document.getElementById("desk");
    return {
      state: document.body.dataset.state,
      dialog: Boolean(dialog) && !desk.hidden && dialog.getBoundingClientRect().width > 0,
      text: desk.hidden ? "" : desk.innerText.replace(/\s+/g, " ").trim(),
      protocol: location.protocol,
      runs: window.morvanePage.runs,
    };
  });
}

async function dialogControls(page) {
  return page.evaluate(() => {
    const client = document.querySelector(".setup-dialog .client");
    const controls = [...client.querySelectorAll(".control")].map((e) => ({
      id: Number(e.dataset.controlId),
      kind: [...e.classList].find((c) => c !== "control" && !c.startsWith("align") && c !== "middle" && c !== "sunken"),
      rect: [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight],
      text: e.tagName === "SELECT" ? "" : e.textContent,
      checked: e.querySelector("input") ? e.querySelector("input").checked : null,
    }));
    const select = client.querySelector("select");
    return {
      caption: document.querySelector(".setup-dialog .caption").textContent,
      size: [client.offsetWidth, client.offsetHeight],
      controls,
      devices: [...select.options].map((o) => o.textContent),
      selected: select.selectedIndex,
    };
  });
}

async function theDialog(puppeteer, scratch, template, plan) {
  const browser = await launch(puppeteer);
  try {
    const url = pathToFileURL(path.join(webBuild, "morvane.html")).href;
    const page = await openPage(browser, url, log);
    await waitForState(page, "dialog");
    const opened = await inFront(page);
    check(opened.protocol === "file:" && opened.dialog, "the page opened from file:// shows the setup dialog");
    await page.screenshot({path: path.join(scratch, "dialog.png")});
    const shown = await dialogControls(page);
    check(shown.caption === template.caption, `the dialog's caption is "${template.caption}"`);
    check(shown.controls.length === template.controls.length && template.controls.length === 9,
          `nine controls (${shown.controls.length})`);
    check(shown.controls.every((c, i) => c.id === template.controls[i].id), "the controls in template order");
    // The units the page measured, from the client area's size.
    const [bx, by] = [1, 2].map((axis) => {
      const [units, pixels, div] = axis === 1 ? [template.cx, shown.size[0], 4] : [template.cy, shown.size[1], 8];
      for (let base = 1; base < 40; base++) if (scaled(units, base, div) === pixels) return base;
      return 0;
    });
    check(bx === plan.units[0] && by === plan.units[1],
          `the page's dialog units ${bx} x ${by} are the Linux dialog's ${plan.units[0]} x ${plan.units[1]}`);
    template.controls.forEach((t, i) => {
      const c = shown.controls[i];
      const want = [scaled(t.x, bx, 4), scaled(t.y, by, 8), scaled(t.cx, bx, 4), scaled(t.cy, by, 8)];
      if (c.kind === "icon") [want[2], want[3]] = [32, 32];
      if (c.kind === "combo-box") want[3] = Math.min(want[3], by + 8);
      check(JSON.stringify(c.rect) === JSON.stringify(want),
            `control ${t.id} "${t.text && t.text.name || ""}" at ${c.rect} px, where its ${t.x},${t.y} ${t.cx}x${t.cy} du put it`);
      check(JSON.stringify(c.rect) === JSON.stringify(plan.controls[i].rect), `control ${t.id} where the Linux dialog has it`);
      if (t.text && t.text.name !== undefined && c.kind !== "combo-box") {
        check(c.text === t.text.name, `control ${t.id} reads "${t.text.name}"`);
      }
    });
    const byId = new Map(shown.controls.map((c) => [c.id, c]));
    check(byId.get(1004).checked && !byId.get(1003).checked && !byId.get(1005).checked,
          '"  800 x 600" is checked at the start');
    check(byId.get(1002).checked, '"Fullscreen" is checked at the start');
    check(shown.devices[0] === "Default output" && shown.selected === 0,
          `the device list starts with the browser's default output, selected (${shown.devices.join(" | ")})`);
    // The radio buttons uncheck one another.
    await page.click('[data-control-id="1005"]');
    const radios = await page.evaluate(() => [1003, 1004, 1005].map((id) =>
      document.querySelector(`[data-control-id="${id}"] input`).checked));
    check(JSON.stringify(radios) === "[false,false,true]", "a click on 1024 x 768 unchecks 800 x 600");

    // Cancel: the program ends; a page cannot close itself.
    await page.click('[data-control-id="2"]');
    await waitForState(page, "ended");
    const ended = await page.evaluate(() => document.querySelector("#desk").innerText);
    check(/You may close this tab/.test(ended), `Cancel ends the program: "${ended.replace(/\s+/g, " ").trim()}"`);
    await page.screenshot({path: path.join(scratch, "ended.png")});
    await page.click("#desk button");
    await waitForState(page, "dialog");
    const again = await inFront(page);
    check(again.dialog && again.runs === opened.runs + 1, "the dialog comes back on request, in a new run of the program");
    await page.click(".setup-dialog .close-box");
    await waitForState(page, "ended");
    const closed = await inFront(page);
    check(!closed.dialog && /You may close this tab/.test(closed.text),
          `the close box ends the program as Cancel does: "${closed.text}"`);
  } finally {
    await browser.close();
  }
}

// --- the show ------------------------------------------------------------------------

// Opens the dialog, picks the size and the full-screen flag, presses MORVANE,
// and waits until the music is heard. `paused`: the frame loop waits, so that
// the test draws the show times it chooses.
async function startShow(page, {size = "640x480", fullscreen = false, paused = false} = {}) {
  await choose(page, {size, fullscreen});
  if (paused) await page.evaluate(() => window.morvanePage.display.setPaused(true));
  await page.click('[data-control-id="1"]');
  await waitForState(page, "show");
  await page.waitForFunction(() => window.morvanePage.music.positionMs() > 0, {timeout: 30000, polling: 20});
}

function readRgba(file) {
  return new Uint8Array(fs.readFileSync(file));
}

async function framesMatch(page, args, scratch) {
  const [w, h] = [640, 480];
  const prefix = path.join(scratch, "native_");
  run(args["frame-reference"], [String(w), String(h), prefix, ...FRAME_TIMES.map(String)], {timeout: 600000});
  const size = await page.evaluate(() => [window.morvanePage.display.canvas.width, window.morvanePage.display.canvas.height]);
  check(size[0] === w && size[1] === h, `the show's canvas draws at the chosen ${w} x ${h}`);
  for (const t of FRAME_TIMES) {
    const encoded = await page.evaluate((ms) => window.morvanePage.renderAt(ms), t);
    check(encoded !== null, `the page drew the show at ${t} ms`);
    const web = new Uint8Array(Buffer.from(encoded, "base64"));
    fs.writeFileSync(path.join(scratch, `web_${t}.rgba`), web);
    const native = readRgba(`${prefix}${t}.rgba`);
    check(web.length === native.length && web.length === w * h * 4, `frame ${t} ms: both ${w} x ${h}`);
    let lit = 0;
    for (let i = 0; i < web.length; i += 4) if (web[i] + web[i + 1] + web[i + 2] > 30) lit++;
    check(lit > w * h / 50, `frame ${t} ms shows a picture (${lit} lit pixels)`);
    const off = differing(web, native);
    check(off <= w * h * FRAME_TOLERANCE, `frame ${t} ms matches the native frame: ${(100 * off / (w * h)).toFixed(3)} % ` +
          "of pixels off by more than 8/255 (at most 0.2 %)");
  }
}

async function musicMatches(page, args, scratch) {
  const raw = path.join(scratch, "native.raw");
  run(args["decode-music"], [path.join(args["native-build"], "assets", "138.mp3"), raw], {timeout: 300000});
  const native = new Int16Array(fs.readFileSync(raw).buffer.slice(0));
  const info = await page.evaluate(() => {
    const buffer = window.morvanePage.music.decoded.buffer;
    return {length: buffer.length, channels: buffer.numberOfChannels, rate: buffer.sampleRate};
  });
  check(info.channels === 2 && info.rate === 44100, `the browser decodes 2 channels at 44 100 Hz (${info.channels}, ${info.rate})`);
  check(info.length === MUSIC_FRAMES && native.length === 2 * MUSIC_FRAMES,
        `the browser's decoding is ${info.length} frames long, as the native decoder's (${native.length / 2})`);
  let worst = 0;
  let worstAt = 0;
  let squares = 0;
  let signal = 0;
  const chunk = 1 << 19;
  for (let start = 0; start < info.length; start += chunk) {
    const encoded = await page.evaluate((from, count) => {
      const buffer = window.morvanePage.music.decoded.buffer;
      const end = Math.min(from + count, buffer.length);
      const left = buffer.getChannelData(0);
      const right = buffer.getChannelData(1);
      const samples = new Int16Array((end - from) * 2);
      const s16 = (x) => Math.max(-32768, Math.min(32767, Math.round(x * 32768)));
      for (let i = from; i < end; i++) {
        samples[2 * (i - from)] = s16(left[i]);
        samples[2 * (i - from) + 1] = s16(right[i]);
      }
      let text = "";
      const bytes = new Uint8Array(samples.buffer);
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }, start, chunk);
    const bytes = Buffer.from(encoded, "base64");
    const web = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
    for (let i = 0; i < web.length; i++) {
      const n = native[2 * start + i];
      const d = Math.abs(web[i] - n);
      if (d > worst) {
        worst = d;
        worstAt = start + (i >> 1);
      }
      squares += d * d;
      signal += n * n;
    }
  }
  const ratio = 10 * Math.log10(squares / Math.max(signal, 1));
  check(worst <= SAMPLE_TOLERANCE, `every sample within ${SAMPLE_TOLERANCE} of the native decoder's ` +
        `(largest ${worst} at frame ${worstAt}; difference ${ratio.toFixed(1)} dB below the music)`);
}

// Records, at every drawn frame, the show's time and the heard position that
// the test works out itself from the audio context's output timestamp, at the
// moment the frame read its clock (whole milliseconds of the page's clock:
// half a millisecond is added for the truncation).
async function recordClock(page, milliseconds) {
  await page.evaluate(() => {
    const music = window.morvanePage.music;
    window.clockSamples = [];
    window.morvanePage.display.onFrame = (elapsed, clockMs) => {
      const stamp = music.context.getOutputTimestamp();
      const heard = stamp.contextTime + (clockMs + 0.5 - stamp.performanceTime) / 1000;
      window.clockSamples.push({elapsed, heard: (heard - music.startTime) * 1000, at: clockMs});
    };
  });
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
  return page.evaluate(() => {
    window.morvanePage.display.onFrame = null;
    return window.clockSamples;
  });
}

async function theShow(puppeteer, args, scratch) {
  const browser = await launch(puppeteer);
  try {
    const page = await openPage(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href, log);
    // The frames first, before any frame of the running show is drawn: the
    // same frames in the same order as the native side draws them.
    await startShow(page, {size: "640x480", paused: true});
    const started = await page.evaluate(() => {
      const music = window.morvanePage.music;
      return [document.body.dataset.state, music.context.state, music.positionMs(), music.duration,
              document.getElementById("morvane-canvas") !== null];
    });
    check(started[0] === "show" && started[1] === "running" && started[2] > 0 &&
          Math.round(started[3] * 44100) === MUSIC_FRAMES && started[4],
          `MORVANE starts the show on its canvas and its music is heard (the audio context ${started[1]}, ` +
          `${started[2]} ms of ${started[3].toFixed(1)} s heard)`);
    const css = await page.evaluate(() => [window.morvanePage.display.canvas.offsetWidth,
                                           window.morvanePage.display.canvas.offsetHeight]);
    check(css[0] === 640 && css[1] === 480, `in the page the show is shown at 640 x 480 (${css.join(" x ")})`);
    await framesMatch(page, args, scratch);
    await musicMatches(page, args, scratch);

    await page.evaluate(() => window.morvanePage.display.setPaused(false));
    clockFollows(await recordClock(page, 4000), "the running show");
    await page.screenshot({path: path.join(scratch, "show.png")});
    // Another tab in front for 2 s: the page is hidden and draws no frame,
    // the music plays on; shown again, the picture is where the music is.
    const other = await browser.newPage();
    await other.bringToFront();
    await new Promise((resolve) => setTimeout(resolve, 300));
    const hidden = await page.evaluate(() => [document.visibilityState, window.morvanePage.display.framesDrawn]);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const stillHidden = await page.evaluate(() => window.morvanePage.display.framesDrawn);
    check(hidden[0] === "hidden" && stillHidden === hidden[1],
          "behind another tab the page is hidden and draws no frame");
    await page.bringToFront();
    await new Promise((resolve) => setTimeout(resolve, 300));
    clockFollows(await recordClock(page, 3000), "shown again after 2 s behind another tab");
    await other.close();

    await page.keyboard.press("q");
    await waitForState(page, "dialog");
    const stopped = await page.evaluate(() => window.morvanePage.music.context === null &&
                                              document.getElementById("morvane-canvas") === null);
    check(stopped, "q ends the show: the music stopped, the canvas gone, the dialog back");
  } finally {
    await browser.close();
  }
}

async function fullScreen(puppeteer, scratch) {
  const browser = await launch(puppeteer, {width: 1280, height: 720});
  try {
    const page = await openPage(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href, log);
    await startShow(page, {size: "640x480", fullscreen: true});
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 10000});
    await page.waitForFunction(() => window.morvanePage.display.canvas.offsetHeight > 480, {timeout: 10000});
    const box = await page.evaluate(() => {
      const canvas = window.morvanePage.display.canvas.getBoundingClientRect();
      return {screen: [window.innerWidth, window.innerHeight], canvas: [canvas.x, canvas.y, canvas.width, canvas.height],
              drawing: [window.morvanePage.display.canvas.width, window.morvanePage.display.canvas.height]};
    });
    const [sw, sh] = box.screen;
    const [x, y, w, h] = box.canvas;
    check(box.drawing[0] === 640 && box.drawing[1] === 480, "full screen draws at the chosen 640 x 480");
    check(Math.abs(w / h - 4 / 3) < 0.01 && (Math.abs(h - sh) <= 1 || Math.abs(w - sw) <= 1),
          `the picture is scaled to the ${sw} x ${sh} screen, 4:3 kept (${w} x ${h})`);
    check(Math.abs(x - (sw - w) / 2) <= 1 && Math.abs(y - (sh - h) / 2) <= 1, `centred, with black bars (at ${x}, ${y})`);
    await page.screenshot({path: path.join(scratch, "fullscreen.png")});
    await page.keyboard.press("Escape");
    await waitForState(page, "dialog");
    const left = await page.evaluate(() => document.fullscreenElement === null && window.morvanePage.music.context === null);
    check(left, "Esc ends the show: full screen left, the music stopped, the dialog back");
    // Full screen left by the browser itself (its own control, or Esc kept by
    // the browser): the viewer asked to stop, as with Esc.
    await startShow(page, {size: "640x480", fullscreen: true});
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 10000});
    await page.evaluate(() => document.exitFullscreen());
    await waitForState(page, "dialog", 10000);
    const ended = await page.evaluate(() => window.morvanePage.music.context === null &&
                                            document.getElementById("morvane-canvas") === null);
    check(ended, "leaving full screen by the browser ends the show: the music stopped, the dialog back");
  } finally {
    await browser.close();
  }
}

async function problems(puppeteer, scratch) {
  // A damaged MP3: the program's track overwritten before MORVANE.
  let browser = await launch(puppeteer);
  try {
    const page = await openPage(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href, log);
    await waitForState(page, "dialog");
    await page.evaluate(() => window.morvanePage.damageMusic());
    await page.click('[data-control-id="1002"]');
    await page.click('[data-control-id="1"]');
    await waitForState(page, "notice", 60000);
    const text = await page.evaluate(() => document.querySelector("#desk").innerText);
    check(/The music cannot be played/.test(text) && /could not decode/.test(text),
          `a damaged MP3 is told in the page: "${text.replace(/\s+/g, " ").trim()}"`);
    await page.screenshot({path: path.join(scratch, "damaged_music.png")});
    await page.click("#desk button");
    await waitForState(page, "dialog");
    const back = await inFront(page);
    check(back.dialog && back.text.indexOf("cannot be played") < 0, "and the dialog comes back, the message gone");

    // A lost WebGL context in the middle of the show.
    await startShow(page, {size: "640x480"});
    await page.evaluate(() => window.morvanePage.display.canvas.getContext("webgl")
      .getExtension("WEBGL_lose_context").loseContext());
    await waitForState(page, "notice");
    const lost = await page.evaluate(() => [document.querySelector("#desk").innerText,
                                            window.morvanePage.music.context === null]);
    check(/The show stopped/.test(lost[0]) && /WebGL/.test(lost[0]) && lost[1],
          `a lost WebGL context stops the music and is told: "${lost[0].replace(/\s+/g, " ").trim()}"`);
  } finally {
    await browser.close();
  }

  // A browser without Web Audio: the sound device cannot be opened, and the
  // dialog says "snd err" as on the other platforms, and stays.
  browser = await launch(puppeteer);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.goto(pathToFileURL(path.join(webBuild, "morvane.html")).href, {waitUntil: "load"});
    await waitForState(page, "dialog");
    await page.click('[data-control-id="1"]');
    await page.waitForSelector(".message-box", {timeout: 30000});
    const box = await page.evaluate(() => [document.querySelector(".message-box .caption").textContent,
                                           document.querySelector(".message-box p").textContent]);
    check(box[0] === "snd err" && /^could not /.test(box[1]),
          `without Web Audio MORVANE gives "${box[0]}" / "${box[1].replace(/\n/g, " | ")}"`);
    await page.screenshot({path: path.join(scratch, "snd_err.png")});
    await page.click(".message-box .ok");
    await page.waitForFunction(() => !document.querySelector(".message-box"), {timeout: 5000});
    const still = await page.evaluate(() => [document.body.dataset.state, Boolean(document.querySelector(".setup-dialog"))]);
    check(still[0] === "dialog" && still[1], "the box closes with OK and the dialog stays");
    await page.click('[data-control-id="2"]');
    await waitForState(page, "ended");
    const cancelled = await inFront(page);
    check(!cancelled.dialog && /You may close this tab/.test(cancelled.text),
          `Cancel then ends the program: "${cancelled.text}"`);
  } finally {
    await browser.close();
  }

  // A browser that gives no WebGL.
  browser = await launch(puppeteer, {extraArgs: ["--disable-webgl", "--disable-3d-apis"]});
  try {
    const page = await openPage(browser, pathToFileURL(path.join(webBuild, "morvane.html")).href, log);
    await waitForState(page, "dialog");
    await page.click('[data-control-id="1002"]');
    await page.click('[data-control-id="1"]');
    await waitForState(page, "notice");
    const text = await page.evaluate(() => [document.querySelector("#desk").innerText,
                                            document.getElementById("morvane-canvas") === null]);
    check(/no WebGL/.test(text[0]) && text[1],
          `without WebGL the page says so, with no blank canvas: "${text[0].replace(/\s+/g, " ").trim()}"`);
    await page.screenshot({path: path.join(scratch, "no_webgl.png")});
  } finally {
    await browser.close();
  }
}

async function servedAndPhone(puppeteer, scratch) {
  const server = await serve(webBuild);
  const browser = await launch(puppeteer);
  try {
    const page = await browser.newPage();
    page.on("pageerror", (error) => log(`page error: ${error.message}`));
    // A phone: 390 x 844 CSS pixels, touch, three device pixels to one.
    await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
                        userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile"});
    await page.goto(`${server.url}morvane.html`, {waitUntil: "load"});
    await waitForState(page, "dialog");
    const served = await inFront(page);
    check(served.protocol === "http:" && served.dialog, "the page from a static web server shows the dialog");
    const fits = await page.evaluate(() => {
      const r = document.querySelector(".setup-dialog").getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom, window.innerWidth, window.innerHeight, r.width];
    });
    check(fits[0] >= 0 && fits[1] >= 0 && fits[2] <= fits[4] && fits[3] <= fits[5] && fits[6] > fits[4] * 0.8,
          `on a phone the dialog fills the screen's width and fits it (${fits.slice(0, 4).map(Math.round)})`);
    await page.screenshot({path: path.join(scratch, "phone.png")});
    await page.tap('[data-control-id="1003"]');
    await page.tap('[data-control-id="1002"]');
    await page.tap('[data-control-id="1"]');
    await waitForState(page, "show");
    await page.waitForFunction(() => window.morvanePage.music.positionMs() > 0, {timeout: 30000});
    const shown = await page.evaluate(() => {
      const c = window.morvanePage.display.canvas;
      return [c.width, c.height, c.offsetWidth, c.offsetHeight, window.innerWidth];
    });
    check(shown[0] === 640 && shown[1] === 480 && shown[2] <= shown[4] && Math.abs(shown[2] / shown[3] - 4 / 3) < 0.02,
          `taps start the show; it draws at 640 x 480, shown ${shown[2]} x ${shown[3]} to fit the phone`);
    // A phone has no Esc: a tap shows the show's close button, which ends it.
    await page.tap("#morvane-canvas");
    await page.waitForSelector(".close-show.shown", {timeout: 5000});
    await page.tap(".close-show");
    await waitForState(page, "dialog");
    const ended = await page.evaluate(() => window.morvanePage.music.context === null);
    check(ended, "a tap on the show brings its close button, which ends the show and the music");
  } finally {
    await browser.close();
    await server.close();
  }
}

async function main() {
  const {args, scratch} = prepare({
    usage: "web_tests.mjs --native-build DIR --frame-reference EXE --decode-music EXE --dialog-plan EXE --scratch DIR",
    needed: ["native-build", "frame-reference", "decode-music", "dialog-plan", "scratch"],
    prefix: () => "web-tests",
    purpose: "pictures and frames",
  });
  const puppeteer = loadPuppeteer(path.join(args.scratch, "npm"));
  const template = readDialogTemplate(new Uint8Array(fs.readFileSync(path.join(args["native-build"], "assets", "102.dlg"))));

  let scenarios = [
    ["release", "the release", async () => release()],
    ["dialog", "the setup dialog", () => theDialog(puppeteer, scratch, template, linuxPlan(args["dialog-plan"]))],
    ["show", "the show, its frames, its music and its clock", () => theShow(puppeteer, args, scratch)],
    ["fullscreen", "full screen", () => fullScreen(puppeteer, scratch)],
    ["problems", "a damaged MP3, a lost context, no Web Audio, no WebGL", () => problems(puppeteer, scratch)],
    ["devices", "the sound devices the browser lists", () => soundDevices(puppeteer, webBuild, scratch)],
    ["rates", "the show at 60, 120 and 144 frames a second", () => displayRates(puppeteer, webBuild, scratch)],
    ["served", "from a web server, on a phone", () => servedAndPhone(puppeteer, scratch)],
    ["touch", "the dialog for a finger, on phones and tablets", () => dialogTouch(puppeteer, webBuild, scratch)],
    ["keyboard", "the dialog by keyboard alone", () => dialogKeyboard(puppeteer, webBuild, scratch)],
  ];
  // MORVANE_WEB_ONLY=show,problems runs only those, in a quick local loop.
  if (process.env.MORVANE_WEB_ONLY) {
    const only = process.env.MORVANE_WEB_ONLY.split(",");
    scenarios = scenarios.filter(([key]) => only.includes(key));
  }
  let failed = 0;
  for (const [, name, scenario] of scenarios) {
    console.log(name);
    try {
      await scenario();
    } catch (error) {
      failed++;
      console.log(`  FAIL: ${error instanceof Failure ? error.message : error.stack}`);
    }
  }
  console.log(failed === 0 ? "all the page's checks hold" : `${failed} of ${scenarios.length} scenarios failed`);
  process.exit(failed === 0 ? 0 : 1);
}

await main();
