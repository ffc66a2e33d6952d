// What the page's browser tests share before their first check: the skip
// for a quick local loop, their command-line options, the page built from
// the native build's assets (scripts/build-web.sh) and a scratch folder for
// what they record, and the running of the native build's tools.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";

import {Failure} from "./checks.mjs";

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "..", "..");
export const webBuild = path.join(repo, "build-web");

// The browser's console and page errors, shown with MORVANE_WEB_VERBOSE=1.
export const log = (line) => { if (process.env.MORVANE_WEB_VERBOSE) console.log(`    ${line}`); };

// Runs a native tool; gives its output, a Failure naming it where it fails.
export function run(command, args, extra = {}) {
  const result = spawnSync(command, args, {encoding: "utf8", maxBuffer: 1 << 26, ...extra});
  if (result.status !== 0) {
    throw new Failure(`${command} ${args.join(" ")} ended with ${result.status}: ${(result.stderr || "").trim()}`);
  }
  return result.stdout;
}

// The options `--name value` given to the test, each of `needed` present and
// passing `valid` (else the `usage` line and exit 2); MORVANE_SKIP_WEB=1
// skips the test (exit 77; CI never skips). Then builds the page and makes a
// scratch folder under --scratch, named `prefix(args)`.XXXXXX, for what the
// test records (saying so, and `purpose`). Gives {args, scratch}.
export function prepare({usage, needed, valid = () => true, prefix, purpose}) {
  if (process.env.MORVANE_SKIP_WEB === "1") {
    console.log("MORVANE_SKIP_WEB=1: the web page's tests are skipped");
    process.exit(SKIP);
  }
  const args = {};
  const given = process.argv.slice(2);
  for (let i = 0; i < given.length; i += 2) args[given[i].replace(/^--/, "")] = given[i + 1];
  if (needed.some((name) => !args[name]) || !valid(args)) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  const scratch = fs.mkdtempSync(path.join(args.scratch, `${prefix(args)}.`));
  console.log(`building the page (scripts/build-web.sh); ${purpose} go to ${scratch}`);
  const build = spawnSync("bash", [path.join(repo, "scripts", "build-web.sh"), "--native-build", args["native-build"]],
                          {stdio: ["ignore", "inherit", "inherit"], timeout: 1800000});
  if (build.status !== 0) {
    console.error(`FAIL: scripts/build-web.sh ended with ${build.status}`);
    process.exit(1);
  }
  return {args, scratch};
}
