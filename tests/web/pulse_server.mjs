// A private PulseAudio server for a browser under test: one null sink at the
// music's rate, and a recorder on its monitor that keeps what the sink played
// (16-bit stereo) with the moments its pieces arrived, so that a test can
// tell which sample was heard when (on the page's epoch clock, ms).
import {spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export const RATE = 44100;
const SINK = "morvane_null";

export async function startPulse(scratch) {
  const dir = fs.mkdtempSync(path.join(path.resolve(scratch), "pulse."));
  const socket = path.join(dir, "native");
  const env = {...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir, PULSE_STATE_PATH: dir};
  delete env.DISPLAY;
  const log = fs.openSync(path.join(dir, "daemon.log"), "w");
  const daemon = spawn("pulseaudio", [
    "--system=false", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false", "--log-target=stderr",
    "-L", `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    "-L", `module-null-sink sink_name=${SINK} rate=${RATE} channels=2`], {env, stdio: ["ignore", log, log]});
  const client = {PULSE_SERVER: `unix:${socket}`};
  const deadline = Date.now() + 20000;
  for (;;) {
    const sinks = spawnSync("pactl", ["list", "short", "sinks"], {env: {...process.env, ...client}, encoding: "utf8"});
    if ((sinks.stdout || "").includes(SINK)) break;
    if (Date.now() > deadline || daemon.exitCode !== null) {
      daemon.kill("SIGTERM");
      throw new Error(`the private PulseAudio server did not start (${fs.readFileSync(path.join(dir, "daemon.log"), "utf8").trim()})`);
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  let recorder = null;
  const pieces = [];
  const arrivals = [];      // [epoch ms, frames recorded up to then]
  let frames = 0;
  return {
    env: client,
    // Starts recording the sink's monitor afresh: a recorder still running
    // from before is stopped and what it recorded dropped.
    record() {
      if (recorder && recorder.exitCode === null) recorder.kill("SIGTERM");
      pieces.length = 0;
      arrivals.length = 0;
      frames = 0;
      recorder = spawn("parec", ["-d", `${SINK}.monitor`, "--format=s16le", `--rate=${RATE}`, "--channels=2",
                                 "--raw", "--latency-msec=10"], {env: {...process.env, ...client},
                                                                 stdio: ["ignore", "pipe", "ignore"]});
      const mine = recorder;
      recorder.stdout.on("data", (data) => {
        if (recorder !== mine) return;
        pieces.push(data);
        frames += data.length / 4;
        arrivals.push([performance.timeOrigin + performance.now(), frames]);
      });
    },
    // Stops the recorder: the samples (interleaved Int16Array), the epoch
    // moment its first sample was played (the earliest any piece's arrival
    // allows: a piece arrives after its samples played, never before) and
    // the time from then to the last piece's arrival.
    async recording() {
      if (recorder) {
        recorder.kill("SIGTERM");
        await new Promise((resolve) => recorder.exitCode !== null ? resolve() : recorder.on("exit", resolve));
      }
      const bytes = Buffer.concat(pieces);
      const samples = new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + (bytes.length & ~1)));
      const start = Math.min(...arrivals.map(([at, count]) => at - count * 1000 / RATE));
      // The time from the first sample to the last piece's arrival: more than
      // the samples last where the recorder lost some of the monitor.
      const spanMs = arrivals.length ? arrivals[arrivals.length - 1][0] - start : 0;
      return {samples, start, spanMs};
    },
    async stop() {
      if (recorder && recorder.exitCode === null) recorder.kill("SIGTERM");
      daemon.kill("SIGTERM");
      await new Promise((resolve) => daemon.exitCode !== null ? resolve() : daemon.on("exit", resolve));
      fs.rmSync(dir, {recursive: true, force: true});
    },
  };
}
