#!/usr/bin/env node
// The page's cost per scene beside the native program's, in one run: each
// scene at 1024 x 768 from the start of its longest hold, show time advancing
// 1/60 s a frame, the scene switched to afresh before each run, the same
// warm-up, runs and frames on both sides.
//   native: morvane-bench (OSMesa, llvmpipe), its CPU ms per frame over all threads;
//   page:   build-web/morvane.html in headless Chromium (WebGL on SwiftShader),
//           each frame drawn and finished by the page's test hook; CPU ms per
//           frame over every process of the browser (the page's WebAssembly and
//           its WebGL calls, the GPU process that rasterises, the browser);
//           and each scene a second time with a 1 x 1 scissor, which leaves the
//           GPU process its vertex and triangle work without the pixels.
// Prints a Markdown table. Not a test: bench/web_run.sh runs it.
//   web_bench.mjs --native-bench EXE --page HTML --npm-cache DIR [--runs N] [--frames N] [--warmup N]
//                 [--scenes A,B] [--page-only 1] [--pixels-cut 0]
// --scenes measures only the scenes named; --page-only 1 leaves the native
// program out and --pixels-cut 0 the second drawing with a 1 x 1 scissor (their
// columns show "-"): for comparing two builds of the page side by side (the
// native benchmark still names the scenes and their holds).
import {spawnSync} from "node:child_process";
import {launch, loadPuppeteer} from "../tests/web/browser.mjs";
import {treeCpu} from "./web_cpu.mjs";
import {drawFrames, openShow, restartScene, windowSize} from "./web_show.mjs";

const args = {runs: "3", frames: "60", warmup: "30", "page-only": "0", "pixels-cut": "1"};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
for (const needed of ["native-bench", "page", "npm-cache"]) {
  if (!args[needed]) {
    console.error("usage: web_bench.mjs --native-bench EXE --page HTML --npm-cache DIR [--runs N] [--frames N] " +
                  "[--warmup N] [--scenes A,B] [--page-only 1] [--pixels-cut 0]");
    process.exit(2);
  }
}
const [runs, frames, warmup] = [Number(args.runs), Number(args.frames), Number(args.warmup)];
const [width, height] = [1024, 768];
const BASELINE = "baseline: clear + finish";

function output(command, commandArgs) {
  const result = spawnSync(command, commandArgs, {encoding: "utf8", maxBuffer: 1 << 24});
  if (result.status !== 0) throw new Error(`${command} failed: ${result.stderr}`);
  return result.stdout;
}

// Where each scene's runs start: the native benchmark's own choice.
const allHolds = output(args["native-bench"], ["--list-holds"]).trim().split("\n").map((line) => {
  const [name, start] = line.split("\t");
  return {name, start: Number(start)};
});
const chosen = args.scenes ? args.scenes.split(",") : allHolds.map((h) => h.name);
for (const name of chosen) {
  if (!allHolds.some((h) => h.name === name)) {
    console.error(`web_bench.mjs: no scene '${name}' (the scenes: ${allHolds.map((h) => h.name).join(", ")})`);
    process.exit(2);
  }
}
const holds = allHolds.filter((h) => chosen.includes(h.name));
const pageOnly = args["page-only"] === "1";

// --- native ------------------------------------------------------------------------------

const nativeText = pageOnly ? "" : output(args["native-bench"], [
  "--sizes", `${width}x${height}`, "--runs", String(runs), "--frames", String(frames), "--warmup", String(warmup),
  ...(args.scenes ? ["--scenes", args.scenes] : [])]);
const native = new Map();
for (const line of nativeText.split("\n")) {
  const cells = line.split("|").map((c) => c.trim());
  if (cells.length > 7 && (cells[2] === BASELINE || holds.some((h) => h.name === cells[2]))) {
    native.set(cells[2], {fps: Number(cells[3]), cpu: Number(cells[6])});
  }
}
const renderer = (/renderer: (.*)/.exec(nativeText) || [])[1] || "unknown";

// --- the page ------------------------------------------------------------------------------

const puppeteer = loadPuppeteer(args["npm-cache"]);
const browser = await launch(puppeteer, windowSize);
const web = new Map();
const pixelsCut = new Map();  // the same frames with the pixels cut away
let webRenderer = "unknown";
try {
  const page = await openShow(browser, args.page);
  webRenderer = await page.evaluate(() => {
    const gl = window.morvanePage.display.canvas.getContext("webgl");
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  });
  // The music plays on meanwhile (the page's audio thread, about 1 % of a core).
  const draw = (start, first, count, cut = false) => drawFrames(page, start, first, count, cut);
  const pid = browser.process().pid;
  const measure = async (name, restart, drawFrames, into = web) => {
    const cpu = {all: 0, renderer: 0, main: 0, "gpu-process": 0};
    const fps = [];
    for (let run = 0; run < runs; run++) {
      await restart();
      const before = treeCpu(pid);
      const wallStart = process.hrtime.bigint();
      await drawFrames();
      const seconds = Number(process.hrtime.bigint() - wallStart) / 1e9;
      const after = treeCpu(pid);
      for (const kind of Object.keys(cpu)) cpu[kind] += after[kind] - before[kind];
      fps.push(frames / seconds);
    }
    fps.sort((a, b) => a - b);
    const perFrame = (seconds) => seconds * 1000 / (runs * frames);
    into.set(name, {fps: fps[Math.floor(fps.length / 2)], cpu: perFrame(cpu.all),
                   renderer: perFrame(cpu.renderer), main: perFrame(cpu.main),
                   gpu: perFrame(cpu["gpu-process"])});
    process.stderr.write(`web_bench: ${name}${into === web ? "" : ", pixels cut away,"} done\n`);
  };
  for (const {name, start} of holds) {
    const restart = () => restartScene(page, start);
    await restart();
    await draw(start, 0, warmup);
    await measure(name, restart, () => draw(start, 0, frames));
    if (args["pixels-cut"] !== "0") await measure(name, restart, () => draw(start, 0, frames, true), pixelsCut);
  }
  // The floor under every scene, last (it sets the clear colour behind the
  // layer's back): clear colour and depth, then read a pixel back.
  await measure(BASELINE, async () => {}, () => page.evaluate((n) => {
    const gl = window.morvanePage.display.canvas.getContext("webgl");
    const pixel = new Uint8Array(4);
    gl.clearColor(0, 0, 0, 0);
    for (let k = 0; k < n; k++) {
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
  }, frames));
} finally {
  await browser.close();
}

// --- the report ----------------------------------------------------------------------------

console.log(`Native: ${pageOnly ? "not measured" : renderer}. Page: Chromium ${output("/usr/bin/chromium", ["--version"]).trim().replace(/^Chromium /, "")}, ` +
            `WebGL on ${webRenderer}.`);
console.log(`${runs} runs of ${frames} frames after ${warmup} frames of warm-up, at ${width}x${height}.`);
console.log("");
console.log("| scene | native fps | native CPU ms/frame | page fps | page CPU ms/frame | of it: page's process | of that: its main thread | of it: GPU process | GPU process with the pixels cut away | page / native | within 1.5 x |");
console.log("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|:-:|");
for (const name of [BASELINE, ...holds.map((h) => h.name)]) {
  const n = native.get(name);
  const w = web.get(name);
  if (!w || (!n && !pageOnly)) continue;
  const cut = pixelsCut.get(name);
  const ratio = n ? w.cpu / n.cpu : NaN;
  console.log(`| ${name} | ${n ? n.fps.toFixed(1) : "-"} | ${n ? n.cpu.toFixed(2) : "-"} | ${w.fps.toFixed(1)} | ` +
              `${w.cpu.toFixed(2)} | ${w.renderer.toFixed(2)} | ${w.main.toFixed(2)} | ${w.gpu.toFixed(2)} | ` +
              `${cut ? cut.gpu.toFixed(2) : "-"} | ${n ? ratio.toFixed(2) : "-"} | ${n ? (ratio <= 1.5 ? "yes" : "no") : "-"} |`);
}
