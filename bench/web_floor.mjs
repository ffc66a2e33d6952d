#!/usr/bin/env node
// The floor under the page's cost: the triangle streams of morvane-floor-bench
// (bench/floor_bench.cpp, which also writes them out) drawn in headless
// Chromium with WebGL 1 (SwiftShader) from a blank page, the same buffers,
// shaders, texture, states and frames as there, beside the same streams drawn
// on Mesa's llvmpipe. Nothing of the show and no fixed-function layer: the
// ratio is what the browser's rasteriser costs against Mesa's on this CPU.
// Prints a Markdown table. Not a test: bench/web_run.sh runs it.
//   web_floor.mjs --floor-bench EXE --npm-cache DIR [--runs N] [--frames N] [--warmup N]
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {pathToFileURL} from "node:url";

import {launch, loadPuppeteer, openPage} from "../tests/web/browser.mjs";
import {treeCpu} from "./web_cpu.mjs";

const args = {runs: "3", frames: "60", warmup: "30"};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
for (const needed of ["floor-bench", "npm-cache"]) {
  if (!args[needed]) {
    console.error("usage: web_floor.mjs --floor-bench EXE --npm-cache DIR [--runs N] [--frames N] [--warmup N]");
    process.exit(2);
  }
}
const [runs, frames, warmup] = [Number(args.runs), Number(args.frames), Number(args.warmup)];

function output(command, commandArgs) {
  const result = spawnSync(command, commandArgs, {encoding: "utf8", maxBuffer: 1 << 26});
  if (result.status !== 0) throw new Error(`${command} failed: ${result.stderr}`);
  return result.stdout;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvane-floor."));
try {
  // --- native ----------------------------------------------------------------------------
  const nativeText = output(args["floor-bench"], ["--runs", String(runs), "--frames", String(frames),
                                                 "--warmup", String(warmup)]);
  const native = new Map();
  let renderer = "unknown";
  for (const line of nativeText.trim().split("\n")) {
    const cells = line.split("\t");
    if (cells[0] === "renderer") {
      renderer = cells[1];
    } else {
      native.set(cells[0], {cpu: Number(cells[1]), fps: Number(cells[2]), mean: Number(cells[3])});
    }
  }

  // --- the page ----------------------------------------------------------------------------
  const exported = path.join(work, "floor.json");
  output(args["floor-bench"], ["--export", exported]);
  const floor = JSON.parse(fs.readFileSync(exported, "utf8"));
  const blank = path.join(work, "floor.html");
  fs.writeFileSync(blank, `<!doctype html><html><body style="margin:0">` +
                   `<canvas id="floor" width="${floor.width}" height="${floor.height}"></canvas></body></html>\n`);

  const puppeteer = loadPuppeteer(args["npm-cache"]);
  const browser = await launch(puppeteer, {width: floor.width + 100, height: floor.height + 200});
  const page_results = new Map();
  let webRenderer = "unknown";
  try {
    const page = await openPage(browser, pathToFileURL(blank).href);
    // The context as the show's page asks for it (platform/web/display.cpp).
    webRenderer = await page.evaluate((floor) => {
      const gl = document.getElementById("floor").getContext("webgl", {
        alpha: false, depth: true, stencil: false, antialias: false, preserveDrawingBuffer: false});
      const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const compile = (stage, source) => {
        const shader = gl.createShader(stage);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
        return shader;
      };
      const programs = [false, true].map((textured) => {
        const program = gl.createProgram();
        gl.attachShader(program, compile(gl.VERTEX_SHADER, floor.vertexShader));
        gl.attachShader(program, compile(gl.FRAGMENT_SHADER, (textured ? floor.textureDefine : "") + floor.fragmentShader));
        ["a_position", "a_normal", "a_colour", "a_tex"].forEach((name, k) => gl.bindAttribLocation(program, k, name));
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error("the program does not link");
        gl.useProgram(program);
        gl.uniformMatrix4fv(gl.getUniformLocation(program, "u_projection"), false, floor.projection);
        gl.uniform3fv(gl.getUniformLocation(program, "u_light"), floor.light);
        if (textured) gl.uniform1i(gl.getUniformLocation(program, "u_texture"), 0);
        return program;
      });
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, floor.textureSize, floor.textureSize, 0, gl.RGB,
                    gl.UNSIGNED_BYTE, bytes(floor.texture));
      gl.viewport(0, 0, floor.width, floor.height);
      gl.clearColor(0, 0, 0.1, 1);
      gl.enable(gl.DEPTH_TEST);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      [[3, 0], [3, 3], [4, 6], [2, 10]].forEach(([size, offset], k) => {
        gl.vertexAttribPointer(k, size, gl.FLOAT, false, 48, offset * 4);
        gl.enableVertexAttribArray(k);
      });
      // One case made current: its buffers, program and blending.
      window.floorCase = (index) => {
        const c = floor.cases[index];
        gl.bufferData(gl.ARRAY_BUFFER, bytes(c.vertices), gl.STATIC_DRAW);
        const indices = bytes(c.indices);
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
        gl.useProgram(programs[c.textured ? 1 : 0]);
        if (c.added) {
          gl.blendFunc(gl.SRC_ALPHA, gl.ONE);
          gl.enable(gl.BLEND);
        } else {
          gl.disable(gl.BLEND);
        }
        window.floorCount = indices.length / 2;
      };
      window.floorFrames = (n) => {
        const pixel = new Uint8Array(4);
        for (let k = 0; k < n; k++) {
          gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
          gl.drawElements(gl.TRIANGLES, window.floorCount, gl.UNSIGNED_SHORT, 0);
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        }
      };
      // One more frame and the mean colour of its picture (read while the
      // frame is still the drawing buffer's: the page shows and clears it after).
      window.floorMean = () => {
        window.floorFrames(1);
        const rgba = new Uint8Array(floor.width * floor.height * 4);
        gl.readPixels(0, 0, floor.width, floor.height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        let sum = 0;
        for (let k = 0; k < rgba.length; k++) if (k % 4 !== 3) sum += rgba[k];
        return sum / (3 * floor.width * floor.height);
      };
      const info = gl.getExtension("WEBGL_debug_renderer_info");
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    }, floor);
    const pid = browser.process().pid;
    for (let index = 0; index < floor.cases.length; index++) {
      await page.evaluate((i) => window.floorCase(i), index);
      await page.evaluate((n) => window.floorFrames(n), warmup);
      const before = treeCpu(pid);
      // Each run its own evaluation, as in the scenes' benchmark.
      for (let run = 0; run < runs; run++) await page.evaluate((n) => window.floorFrames(n), frames);
      const after = treeCpu(pid);
      const perFrame = (kind) => (after[kind] - before[kind]) * 1000 / (runs * frames);
      page_results.set(floor.cases[index].name, {cpu: perFrame("all"), gpu: perFrame("gpu-process"),
                                                 mean: await page.evaluate(() => window.floorMean())});
      process.stderr.write(`web_floor: ${floor.cases[index].name} done\n`);
    }
  } finally {
    await browser.close();
  }

  // --- the report ----------------------------------------------------------------------------
  console.log(`Native: ${renderer} (ES 2, EGL surfaceless). Page: WebGL 1 on ${webRenderer}.`);
  console.log(`${runs} x ${frames} frames after ${warmup} frames of warm-up, at ${floor.width}x${floor.height}; ` +
              "the mean colour of the last frame shows that both drew the same picture.");
  console.log("");
  console.log("| stream | native CPU ms/frame | page CPU ms/frame | of it: GPU process | page / native | mean colour native / page |");
  console.log("|---|---:|---:|---:|---:|---:|");
  for (const c of floor.cases) {
    const n = native.get(c.name);
    const w = page_results.get(c.name);
    if (!n || !w) continue;
    console.log(`| ${c.name} | ${n.cpu.toFixed(2)} | ${w.cpu.toFixed(2)} | ${w.gpu.toFixed(2)} | ` +
                `${(w.cpu / n.cpu).toFixed(2)} | ${n.mean.toFixed(1)} / ${w.mean.toFixed(1)} |`);
  }
} finally {
  fs.rmSync(work, {recursive: true, force: true});
}
