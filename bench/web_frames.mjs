#!/usr/bin/env node
// A fingerprint of every frame the page draws: the show from its start, drawn
// at 1024 x 768 every STEP ms of show time up to TO ms (each frame through
// the page's test hook, with every step of the show between two frames run as
// in a show), each frame's pixels read back whole and hashed (SHA-256) in the
// page. Prints one line per frame, "<show ms> <hash>", so that two builds of
// the page can be compared with diff: a change meant to leave the picture
// alone must leave every line as it was. Not a test: a tool for such changes.
//   web_frames.mjs --page HTML --npm-cache DIR [--step MS] [--to MS]
import {launch, loadPuppeteer} from "../tests/web/browser.mjs";
import {openShow, windowSize} from "./web_show.mjs";

const args = {step: "250", to: "152000"};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
if (!args.page || !args["npm-cache"]) {
  console.error("usage: web_frames.mjs --page HTML --npm-cache DIR [--step MS] [--to MS]");
  process.exit(2);
}
const [step, to] = [Number(args.step), Number(args.to)];
if (!(step > 0) || !(to >= 0)) {
  console.error("web_frames.mjs: --step must be above 0 and --to at least 0");
  process.exit(2);
}

const puppeteer = loadPuppeteer(args["npm-cache"]);
const browser = await launch(puppeteer, windowSize);
let failed = false;
try {
  const errors = [];
  const page = await openShow(browser, args.page,
                              (line) => { if (line.startsWith("page error")) errors.push(line); });
  // A batch of frames per evaluate keeps the protocol's messages few.
  const batch = 40;
  for (let first = 0; first <= to; first += batch * step) {
    const lines = await page.evaluate(async (from, count, every, last) => {
      const module = window.morvanePage.module;
      const gl = window.morvanePage.display.canvas.getContext("webgl");
      const [width, height] = [gl.drawingBufferWidth, gl.drawingBufferHeight];
      const pixels = new Uint8Array(width * height * 4);
      const out = [];
      for (let k = 0, ms = from; k < count && ms <= last; k++, ms += every) {
        if (!module._web_test_render_at(ms)) throw new Error(`no show to draw at ${ms} ms`);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", pixels));
        out.push(`${ms} ${Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("")}`);
      }
      return out;
    }, first, batch, step, to);
    for (const line of lines) console.log(line);
  }
  if (errors.length > 0) {
    console.error(`web_frames.mjs: the page reported errors:\n${errors.join("\n")}`);
    failed = true;
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
