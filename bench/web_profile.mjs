#!/usr/bin/env node
// Where the page's main thread spends a scene's frames: Chromium's sampling
// profiler over the frames bench/web_bench.mjs measures (the scene from the
// start of its longest hold, after its warm-up), the functions by their own
// time. The profiler counts wall time, waits for the GPU process included
// (they show as the WebGL call that waited). For WebAssembly functions by
// name, build the page with function names kept:
//   emcmake cmake ... -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
// Not a test: a tool for finding what to make faster.
//   web_profile.mjs --native-bench EXE --page HTML --npm-cache DIR --scenes A,B
//                   [--frames N] [--warmup N] [--top N]
import {spawnSync} from "node:child_process";
import path from "node:path";

import {launch, loadPuppeteer} from "../tests/web/browser.mjs";
import {drawFrames, openShow, restartScene, windowSize} from "./web_show.mjs";

const args = {frames: "120", warmup: "30", top: "30"};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
for (const needed of ["native-bench", "page", "npm-cache", "scenes"]) {
  if (!args[needed]) {
    console.error("usage: web_profile.mjs --native-bench EXE --page HTML --npm-cache DIR --scenes A,B " +
                  "[--frames N] [--warmup N] [--top N]");
    process.exit(2);
  }
}
const [frames, warmup, top] = [Number(args.frames), Number(args.warmup), Number(args.top)];

const listed = spawnSync(args["native-bench"], ["--list-holds"], {encoding: "utf8"});
if (listed.status !== 0) throw new Error(`--list-holds failed: ${listed.stderr}`);
const holds = new Map(listed.stdout.trim().split("\n").map((line) => {
  const [name, start] = line.split("\t");
  return [name, Number(start)];
}));
const scenes = args.scenes.split(",");
for (const name of scenes) {
  if (!holds.has(name)) {
    console.error(`web_profile.mjs: no scene '${name}' (the scenes: ${[...holds.keys()].join(", ")})`);
    process.exit(2);
  }
}

// Own time per function from a profile's nodes and samples.
function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const times = new Map();
  let total = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byId.get(profile.samples[i]);
    const dt = profile.timeDeltas[i + 1] ?? 0;
    const frame = node.callFrame;
    const url = frame.url ? path.basename(frame.url.split("?")[0]) : "";
    const name = `${frame.functionName || "(anonymous)"}${url ? ` ${url}` : ""}`;
    times.set(name, (times.get(name) ?? 0) + dt);
    total += dt;
  }
  return {times, total};
}

const puppeteer = loadPuppeteer(args["npm-cache"]);
const browser = await launch(puppeteer, windowSize);
try {
  const page = await openShow(browser, args.page);
  const session = await page.createCDPSession();
  await session.send("Profiler.enable");
  await session.send("Profiler.setSamplingInterval", {interval: 100});
  for (const name of scenes) {
    const start = holds.get(name);
    await restartScene(page, start);
    await drawFrames(page, start, 0, warmup);
    await restartScene(page, start);
    await session.send("Profiler.start");
    await drawFrames(page, start, 0, frames);
    const {profile} = await session.send("Profiler.stop");
    const {times, total} = selfTimes(profile);
    console.log(`## ${name}: ${frames} frames, ${(total / 1000 / frames).toFixed(2)} ms of samples a frame`);
    console.log("");
    console.log("| function | ms/frame | share |");
    console.log("|---|---:|---:|");
    const rows = [...times.entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
    for (const [fn, us] of rows) {
      console.log(`| ${fn} | ${(us / 1000 / frames).toFixed(3)} | ${(100 * us / total).toFixed(1)} % |`);
    }
    console.log("");
  }
} finally {
  await browser.close();
}
