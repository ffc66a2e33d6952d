#!/usr/bin/env python3
"""Picture and sound in step on a real sound server.

Starts a private sound server with a null sink (PulseAudio, or PipeWire with
its PulseAudio service), records the sink's monitor with the moment each frame
left the sink on the monotonic clock (monitor_recorder), runs the demo through
its setup dialog in a 640 x 480 window with a preloaded probe that notes when
the picture clock started (clock_start_probe), and measures how far the sound
of show time 0 (the music's first frame) was from the picture clock's start.
The recording must hold the music bit for bit; the offset must stay within
the limit (+ means the sound came later than the picture).

With --stall, the program is then run again and stopped (SIGSTOP) for 2 s
in the middle of the show and continued (SIGCONT); the probe notes the show's
time of every frame, and the offset of picture and sound after the stall
must stay within the limit of the offset before: the picture does not run
ahead of the music, which resumes where it stopped.

Prints one line per run: "offset_ms SERVER VALUE", and with --stall
"stall_offset_ms SERVER before VALUE after VALUE". Exit code 77 (skip) only
when the asked server cannot start on this machine, with the reason.
"""
import argparse
import functools
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app"))
import end_to_end as e2e  # noqa: E402  (the dialog driver of the program's end-to-end test)

SKIP = 77
RATE = 44100
SINK = "sync_sink"
SINK_DESCRIPTION = "Sync test sink"


class Unavailable(Exception):
    """The server cannot run here; the reason says why."""


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise e2e.Failure(f"{what} within {timeout} s")
        time.sleep(0.05)


def stop(process, sig=signal.SIGTERM):
    if process is not None and process.poll() is None:
        process.send_signal(sig)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class PulseAudioServer:
    """pulseaudio of our own: no configuration read (-n), a null sink at the
    mixing rate and a native socket in our folder; also as root."""
    name = "pulseaudio"

    def __init__(self, folder):
        if shutil.which("pulseaudio") is None:
            raise Unavailable("no pulseaudio program (package pulseaudio)")
        self.folder = folder
        self.socket = os.path.join(folder, "native")
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder)
        self.log = open(os.path.join(folder, "pulseaudio.log"), "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "--system=false", "--exit-idle-time=-1", "-n", "--daemonize=no",
             "--use-pid-file=false", "--log-target=stderr",
             "-L", f"module-null-sink sink_name={SINK} rate={RATE} format=s16le channels=2 "
                   f"sink_properties=\"device.description='{SINK_DESCRIPTION}'\"",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            wait_for(lambda: os.path.exists(self.socket) or self.process.poll() is not None, 15,
                     "the server's socket")
        except e2e.Failure:
            self.stop()
            raise
        if self.process.poll() is not None:
            raise e2e.Failure("pulseaudio ended at once: " + open(self.log.name, "rb").read().decode(errors="replace"))
        self.client_env = {"PULSE_SERVER": "unix:" + self.socket}

    def stop(self):
        stop(self.process)
        self.log.close()


class PipeWireServer:
    """PipeWire with wireplumber and pipewire-pulse on a private D-Bus session
    bus, a null sink at the mixing rate, the PulseAudio service's socket in
    our folder."""
    name = "pipewire"

    def __init__(self, folder):
        for program in ("pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon"):
            if shutil.which(program) is None:
                raise Unavailable(f"no {program} program")
        self.folder = folder
        self.processes = []
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "pipewire", "pipewire.conf.d"))
        with open(os.path.join(config, "pipewire", "pipewire.conf.d", "sync-sink.conf"), "w") as f:
            # The graph runs at the sink's rate, so that nothing is resampled.
            f.write(f"""context.properties = {{ default.clock.rate = {RATE} default.clock.allowed-rates = [ {RATE} ] }}
context.objects = [
  {{ factory = adapter
    args = {{ factory.name = support.null-audio-sink node.name = "{SINK}"
             node.description = "{SINK_DESCRIPTION}" media.class = Audio/Sink
             audio.rate = {RATE} audio.channels = 2 audio.position = [ FL FR ]
             monitor.channel-volumes = true }} }}
]
""")
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        self.socket = os.path.join(runtime, "pulse", "native")
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
                   XDG_STATE_HOME=os.path.join(folder, "state"), PIPEWIRE_RUNTIME_DIR=runtime)
        env.pop("PULSE_SERVER", None)
        self.log = open(os.path.join(folder, "pipewire.log"), "wb")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
                               env=env, stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            self.stop()
            raise Unavailable("dbus-daemon gave no session bus")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        for program in ("pipewire", "wireplumber", "pipewire-pulse"):
            self.processes.append(subprocess.Popen([program], env=env, stdout=self.log, stderr=subprocess.STDOUT))
            time.sleep(0.3)
        try:
            wait_for(lambda: os.path.exists(self.socket) or any(p.poll() is not None for p in self.processes), 15,
                     "pipewire-pulse's socket")
        except e2e.Failure:
            self.stop()
            raise Unavailable("pipewire-pulse made no socket: " + self.log_text()) from None
        ended = [p.args[0] for p in self.processes if p.poll() is not None]
        if ended:
            self.stop()
            raise Unavailable(f"{', '.join(ended)} ended at once: " + self.log_text())
        self.client_env = {"PULSE_SERVER": "unix:" + self.socket}

    def log_text(self):
        self.log.flush()
        return open(self.log.name, "rb").read().decode(errors="replace")[-2000:]

    def stop(self):
        for process in reversed(self.processes):
            stop(process)
        self.log.close()


SERVERS = {"pulseaudio": PulseAudioServer, "pipewire": PipeWireServer}


def read_values(path):
    values = {}
    for line in open(path):
        key, _, value = line.partition(" ")
        values[key] = int(value)
    return values


@functools.lru_cache(maxsize=None)
def read_estimates(path):
    estimates = []
    for line in open(path):
        key, frames, ns = line.split()
        if key == "estimate":
            estimates.append((int(frames), int(ns)))
    return estimates


def first_sound(data):
    """The index of the first frame that is not silent."""
    for i in range(0, len(data) - 3, 4):
        if data[i:i + 4] != b"\0\0\0\0":
            return i // 4
    return None


def list_devices(args, **env):
    result = subprocess.run([args.list_devices], env=dict(os.environ, **env), capture_output=True, text=True,
                            timeout=30)
    return result.returncode, result.stdout.splitlines()


def check_device_lists(args, server):
    """The dialog's device list: the server's sinks by their descriptions when a
    server answers; SDL's devices when SDL_AUDIODRIVER asks for SDL or no
    server answers."""
    code, names = list_devices(args, **server.client_env)
    e2e.check(code == 0 and names == [SINK_DESCRIPTION],
              f"with the server the devices are its sinks' descriptions ({names})")
    code, names = list_devices(args, SDL_AUDIODRIVER="dummy", **server.client_env)
    e2e.check(code == 0 and len(names) == 1 and names != [SINK_DESCRIPTION],
              f"SDL_AUDIODRIVER=dummy lists SDL's dummy device instead ({names})")
    code, names = list_devices(args, SDL_AUDIODRIVER="disk", PULSE_SERVER="unix:/nonexistent/native")
    e2e.check(code == 0 and SINK_DESCRIPTION not in names, f"with no server SDL lists its devices ({names})")


def run_show(args, server, scratch, name, during, **env):
    """Runs the demo through its dialog in a 640 x 480 window with the sink's
    monitor recorded, calls during(process) once its picture clock started,
    quits with q. Gives the paths of the recording, its timing, the clock's
    start and the program's output."""
    recording = os.path.join(scratch, f"monitor{name}.raw")
    timing = os.path.join(scratch, f"monitor{name}.txt")
    clock = os.path.join(scratch, f"clock{name}.txt")
    client_env = dict(os.environ, **server.client_env)
    recorder = subprocess.Popen([args.recorder, SINK + ".monitor", recording, timing], env=client_env,
                                stdout=subprocess.PIPE, text=True)
    x_server = None
    output = ""
    try:
        if recorder.stdout.readline().strip() != "recording":
            raise e2e.Failure("the recorder did not start")
        x_server = e2e.XServer()
        session = e2e.Session(args, x_server, scratch)
        with session.open_dialog(LD_PRELOAD=args.probe, MORVANE_CLOCK_PROBE_OUT=clock, **server.client_env,
                                 **env) as dialog:
            session.click(dialog.window, *dialog.centre_of(e2e.R640, dx=7))
            session.click(dialog.window, *dialog.centre_of(e2e.FULLSCREEN, dx=7))
            session.click(dialog.window, *dialog.centre_of(e2e.OK))
            show = session.wait_window("MORVANE::ZELTAK", timeout=30)
            _x, _y, width, height = session.geometry(show)
            e2e.check((width, height) == (640, 480), f"the show runs in a 640 x 480 window ({width} x {height})")
            wait_for(lambda: os.path.exists(clock), 15, "the picture clock's start")
            during(dialog.process)
            session.key(show, "q", 320, 240)
            code = e2e.wait_exit(session, dialog.process, 15)
            output = dialog.output()
            e2e.check(code == 0, f"q ends the program with exit code 0 (got {code})")
            e2e.check("snd err" not in output, "the sound server took the music")
    finally:
        if x_server is not None:
            x_server.stop()
        stop(recorder)
    e2e.check(recorder.returncode == 0 and os.path.exists(recording), "the recorder wrote its recording")
    return recording, timing, clock, output


def frame0_ns_near(timing, frame, beyond_the_end=False):
    """When the recording's frame 0 left the sink, by the server's accounts of
    the recording's timing around its frame `frame`. A server that works in
    cycles counts a cycle as captured when it begins, which makes an
    account's frame 0 too early by up to a cycle; others scatter both ways,
    with the odd one far off. The one later than three quarters of them
    serves both (as in the library's own estimate). beyond_the_end: a frame
    that may lie after the recording's end takes the accounts nearest to it."""
    estimates = read_estimates(timing)
    nearby = sorted(ns for frames, ns in estimates if abs(frames - frame) <= RATE // 2)
    if beyond_the_end and len(nearby) < 10:
        nearby = sorted(ns for _f, ns in sorted(estimates, key=lambda e: abs(e[0] - frame))[:20])
    e2e.check(len(nearby) >= 10, f"{len(nearby)} timing updates of the recording around its frame {frame}")
    return nearby[len(nearby) * 3 // 4]


def find_music(reference, heard, music_frame, after_frame=0, frames=4096):
    """The recording's frame that holds the music's frame `music_frame`: where
    the music's frames from there first appear, bit for bit, at or after the
    recording's frame `after_frame`; None when nowhere."""
    probe = reference[music_frame * 4:(music_frame + frames) * 4]
    found = heard.find(probe, after_frame * 4)
    while found >= 0 and found % 4 != 0:
        found = heard.find(probe, found + 1)
    return None if found < 0 else found // 4


def measure(args, server, scratch, run):
    """One run of the demo through its dialog; the offset in ms."""
    recording, timing, clock, output = run_show(args, server, scratch, run, lambda _p: time.sleep(1.5))

    reference = open(args.reference, "rb").read()
    heard = open(recording, "rb").read()
    music_start = first_sound(reference)
    found = find_music(reference, heard, music_start, frames=512)
    if found is None:
        start = first_sound(heard)
        raise e2e.Failure(f"the music's first sound is not in the recording ({len(heard) // 4} frames, "
                          f"first sound at {start}; the program said: {output.strip()!r})")
    e2e.passed("the music's first sound is in the recording")
    frame = found - music_start  # the recording's frame of the music's frame 0
    # The first fifth of a second bit for bit: no resampling, no volume, no
    # shift. Later dropouts of a starved machine do not move the start.
    length = min(len(reference) // 4, len(heard) // 4 - frame, RATE // 5)
    played = heard[frame * 4:(frame + length) * 4]
    if played != reference[:length * 4]:
        differ = next(i for i in range(0, len(played), 4) if played[i:i + 4] != reference[i:i + 4]) // 4
        silent = played[differ * 4:(differ + 64) * 4] == bytes(256)
        # Where the music goes on in the recording, if it does: the size of the hole.
        later = heard.find(reference[(differ + 2048) * 4:(differ + 2048 + 256) * 4], (frame + differ) * 4)
        shift = f", resumes {later // 4 - frame - differ - 2048:+d} frames later" if later >= 0 and later % 4 == 0 else ""
        raise e2e.Failure(f"the sink's sound departs from the music at its frame {differ}"
                          f"{' with silence (an underrun)' if silent else ''}{shift}")
    e2e.check(length == RATE // 5, f"the sink played the music's start bit for bit ({length} frames compared)")

    clock_start_ns = read_values(clock)["clock_start_ns"]
    sound_ns = frame0_ns_near(timing, frame) + frame * 1_000_000_000 // RATE
    return (sound_ns - clock_start_ns) / 1e6


def demo_symbol(program):
    """The program's `demo` object as its symbol table gives it (hex)."""
    result = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == "demo" and parts[1] in "BbDd":
            return parts[0]
    raise e2e.Failure(f"no symbol demo in {program} (stripped?)")


def shift_at(reference, heard, timing, ns, frames=4096):
    """m + shift is the recording's frame of the music's frame m around the
    moment `ns`: the recording's frames of that moment, found in the music
    (the music holds no stretch of this length twice)."""
    estimates = read_estimates(timing)
    frame0_ns = sorted(n for _f, n in estimates)[len(estimates) * 3 // 4]
    recording_frame = (ns - frame0_ns) * RATE // 1_000_000_000
    recording_frame = (ns - frame0_ns_near(timing, recording_frame)) * RATE // 1_000_000_000
    chunk = heard[recording_frame * 4:(recording_frame + frames) * 4]
    e2e.check(len(chunk) == frames * 4 and chunk != bytes(len(chunk)),
              f"the recording holds music at its frame {recording_frame}")
    found = [i // 4 for i in all_places(reference, chunk) if i % 4 == 0]
    e2e.check(len(found) == 1, f"the recording's frame {recording_frame} is the music's, bit for bit, "
                               f"at one place ({found[:3]})")
    return recording_frame - found[0]


def all_places(data, part):
    place = data.find(part)
    while place >= 0:
        yield place
        place = data.find(part, place + 1)


def read_frames(path):
    return [(int(ns), int(ms)) for key, ns, ms in (line.split() for line in open(path)) if key == "frame"]


def offset_over(frames, reference, heard, timing, shift, what):
    """The offset of picture and sound (+: the sound later) over the frames
    (monotonic ns of the tick, show time in ms) while the music's frame m was
    the recording's frame m + shift: the median of the frames' offsets."""
    offsets = []
    for ns, shown_ms in frames:
        recording_frame = shown_ms * RATE // 1000 + shift
        # A picture ahead of the music shows what the recording holds only later, if at all.
        sound_ns = (frame0_ns_near(timing, recording_frame, beyond_the_end=True)
                    + recording_frame * 1_000_000_000 // RATE)
        offsets.append((sound_ns - ns) / 1e6)
    e2e.check(len(offsets) >= 10, f"{len(offsets)} frames {what}")
    offsets.sort()
    return offsets[len(offsets) // 2]


STALL_AT_S = 5.0     # when the program is stopped: once the clock has settled on the heard music
STALL_FOR_S = 2.0    # how long it stays stopped
SETTLE_S = 3.0       # after SIGCONT, before the offset is measured again
MEASURE_S = 2.0      # how long it is measured on each side


def stall(args, server, scratch):
    """Stops the whole program mid-show (SIGSTOP) and continues it (SIGCONT):
    the offset of picture and sound before and after, in ms."""
    frames_path = os.path.join(scratch, "frames.txt")
    moments = {}

    def stop_and_continue(process):
        time.sleep(STALL_AT_S)
        moments["stop"] = time.monotonic_ns()
        process.send_signal(signal.SIGSTOP)
        time.sleep(STALL_FOR_S)
        process.send_signal(signal.SIGCONT)
        moments["cont"] = time.monotonic_ns()
        time.sleep(SETTLE_S + MEASURE_S + 0.3)

    recording, timing, _clock, output = run_show(
        args, server, scratch, "stall", stop_and_continue, MORVANE_FRAMES_PROBE_OUT=frames_path,
        MORVANE_DEMO_SYMBOL=demo_symbol(args.program))
    e2e.check(output.strip() == "", f"nothing is written on the way ({output.strip()!r})")
    frames = read_frames(frames_path)
    reference = open(args.reference, "rb").read()
    heard = open(recording, "rb").read()
    before = [(ns, ms) for ns, ms in frames
              if moments["stop"] - int((MEASURE_S + 0.2) * 1e9) <= ns < moments["stop"] - int(0.2e9)]
    after = [(ns, ms) for ns, ms in frames
             if moments["cont"] + int(SETTLE_S * 1e9) <= ns < moments["cont"] + int((SETTLE_S + MEASURE_S) * 1e9)]
    e2e.check(bool(before) and bool(after), f"frames on both sides of the stall ({len(before)}, {len(after)})")
    # Where the music of each side is in the recording: the stall moved it
    # later. Found from the sound alone: what the recording holds at the
    # moment of each side's middle frame, looked up in the music.
    shift_before = shift_at(reference, heard, timing, before[len(before) // 2][0])
    shift_after = shift_at(reference, heard, timing, after[len(after) // 2][0])
    gap_s = (shift_after - shift_before) / RATE
    e2e.check(abs(gap_s - STALL_FOR_S) < 0.5,
              f"the music resumed where it stopped, {gap_s:.2f} s later in the recording")
    return (offset_over(before, reference, heard, timing, shift_before, "before the stall"),
            offset_over(after, reference, heard, timing, shift_after, "after the stall"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--dialog-plan", required=True, help="morvane-dialog-plan, which prints the dialog's control positions")
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--decoder", required=True, help="decode_music, the library's decoding of the music")
    parser.add_argument("--music", required=True, help="the music asset (MP3)")
    parser.add_argument("--list-devices", required=True, help="list_devices, the library's device list")
    parser.add_argument("--server", choices=sorted(SERVERS), default="pulseaudio")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--limit-ms", type=float, default=10.0)
    parser.add_argument("--shots", default=None)
    parser.add_argument("--stall", action="store_true",
                        help="also stop and continue the program mid-show and compare the offsets")
    args = parser.parse_args()
    # SDL's variable would choose SDL's output instead of the server's.
    os.environ.pop("SDL_AUDIODRIVER", None)
    scratch = tempfile.mkdtemp(prefix="morvane-sync-")
    args.shots = args.shots or scratch
    os.makedirs(args.shots, exist_ok=True)
    server = None
    try:
        try:
            server = SERVERS[args.server](scratch)
        except Unavailable as reason:
            print(f"skipped: {args.server} cannot start here: {reason}", flush=True)
            return SKIP
        check_device_lists(args, server)
        args.reference = os.path.join(scratch, "music.raw")
        subprocess.run([args.decoder, args.music, args.reference], check=True)
        offsets = []
        for run in range(args.runs):
            offset = measure(args, server, scratch, run)
            print(f"offset_ms {server.name} {offset:+.2f}", flush=True)
            offsets.append(offset)
        worst = max(offsets, key=abs)
        e2e.check(abs(worst) <= args.limit_ms,
                  f"the sound of show time 0 left the sink within ±{args.limit_ms:g} ms of the picture "
                  f"clock's start ({worst:+.2f} ms)")
        if args.stall:
            before, after = stall(args, server, scratch)
            print(f"stall_offset_ms {server.name} before {before:+.2f} after {after:+.2f}", flush=True)
            e2e.check(abs(after - before) <= args.limit_ms,
                      f"after the program was stopped {STALL_FOR_S:g} s, picture and sound are within "
                      f"±{args.limit_ms:g} ms of their offset before ({before:+.2f} ms, then {after:+.2f} ms)")
        return 0
    except e2e.Failure as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
