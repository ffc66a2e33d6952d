// CPU time of the browser, from /proc: for the page's benchmarks.
import {spawnSync} from "node:child_process";
import fs from "node:fs";

function output(command, commandArgs) {
  const result = spawnSync(command, commandArgs, {encoding: "utf8"});
  if (result.status !== 0) throw new Error(`${command} failed: ${result.stderr}`);
  return result.stdout;
}

// CPU seconds (user and system) of a process and all its descendants, from
// /proc, in all and by the kind of Chromium process (renderer: the page's
// process; gpu-process: SwiftShader; browser: the rest), and of the renderers'
// main threads alone ("main": the page's JavaScript and WebAssembly and its
// WebGL calls; the renderer's other threads composite the frames and play the
// music, work that grows with the time a frame takes, not with the page's).
export function treeCpu(root) {
  const tick = Number(output("getconf", ["CLK_TCK"]).trim());
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch (gone) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const parent = Number(fields[1]);
    let kind = "browser";
    try {
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${entry}/cmdline`, "utf8"));
      if (type) kind = type[1];
    } catch (gone) {
      continue;
    }
    let main = 0;
    if (kind === "renderer") {
      try {
        const task = fs.readFileSync(`/proc/${entry}/task/${entry}/stat`, "utf8");
        const taskFields = task.slice(task.lastIndexOf(")") + 2).split(" ");
        main = (Number(taskFields[11]) + Number(taskFields[12])) / tick;
      } catch (gone) {
        continue;
      }
    }
    times.set(Number(entry), {kind, main, seconds: (Number(fields[11]) + Number(fields[12])) / tick});
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const total = {all: 0, renderer: 0, main: 0, "gpu-process": 0};
  const stack = [root];
  while (stack.length > 0) {
    const pid = stack.pop();
    const t = times.get(pid);
    if (t) {
      total.all += t.seconds;
      if (t.kind in total) total[t.kind] += t.seconds;
      total.main += t.main;
    }
    stack.push(...(children.get(pid) || []));
  }
  return total;
}
