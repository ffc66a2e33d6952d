#!/usr/bin/env python3
"""The Windows sound backends under wine, with a fresh WINEPREFIX in a temporary folder.

1. The system's MP3 codec, through the decoder backend, decodes the show's music and
   small LAME files as libmpg123 does (pcm_match decoded: within 2 LSB, same length).
2. With no audio driver at all, the device list is empty and opening the default
   device fails (the dialog's "snd err").
3. With a private PulseAudio daemon and a null sink: waveOut lists its devices, the
   music plays through the wave mapper, the position starts and follows the device,
   and the sink's monitor records the music as libmpg123 decodes it.
4. The sound server going away mid-way: the show's side goes on and closes normally.
With --busy-machine, instead:
5. The position the library reports is what the sink plays at that moment, within 5 ms
   (the sink's monitor recorded with the moment each frame left the sink).
6. With every core taken by a busy loop: no gap of silence over 5 ms in 12 s. Beside it,
   for the reader of a failure, the same music from a native client of the sound server
   under the same busy loops, with as much held at the server as wine holds for its
   stream (30 ms) and with ten times that: its gaps are the machine's (a machine that
   stops every thread for longer than the server holds is heard whatever a program queues).
Exit status 0 when all holds, 1 when not, 77 when skipped (MORVANE_SKIP_WINE=1).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(command, env, timeout=300):
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout


def wine_env(work, **extra):
    env = dict(os.environ)
    for name in ("PULSE_SERVER", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", HOME=work, XDG_RUNTIME_DIR=work)
    env.update(extra)
    return env


def codec_cases(args, work, windows_tests):
    tones = os.path.join(work, "tones")
    os.makedirs(tones)
    check(subprocess.run([args.tone_files, tones]).returncode == 0, "LAME made the tone files")
    cases = [("the show's music", args.music, True),
             ("44.1 kHz stereo with a LAME tag", os.path.join(tones, "stereo.mp3"), True),
             ("44.1 kHz mono", os.path.join(tones, "mono.mp3"), True)]
    dump = os.path.join(windows_tests, "acm_decode_dump.exe")
    for name, mp3, _ in cases:
        raw = os.path.join(work, "decoded.raw")
        code, out = run(["wine", dump, mp3, raw, "44100"], wine_env(work))
        print(out, end="")
        check(code == 0, f"{name}: the system codec opened and decoded it")
        if code == 0:
            code, out = run([args.pcm_match, "decoded", mp3, raw], None)
            print(out, end="")
            check(code == 0, f"{name}: the same PCM as libmpg123 (within 2 LSB, same length)")
    # Another rate than the mixer's: the system's PCM converter brings it to 44.1 kHz.
    raw = os.path.join(work, "low.raw")
    low = os.path.join(tones, "low_rate.mp3")
    code, out = run(["wine", dump, low, raw, "44100"], wine_env(work))
    print(out, end="")
    check(code == 0 and "format 22050 2" in out, "22.05 kHz data: opened, its own rate told")
    if code == 0:
        code, out = run([args.pcm_match, "resampled", low, raw], None)
        print(out, end="")
        check(code == 0, "22.05 kHz data: brought to 44.1 kHz, close to libmpg123's own conversion")
    # Damage: 16 KiB of junk in the middle; decoding goes on past it to the end.
    raw = os.path.join(work, "damaged.raw")
    code, out = run(["wine", dump, os.path.join(tones, "damaged.mp3"), raw, "44100"], wine_env(work))
    print(out, end="")
    check(code == 0, "damaged file: the system codec opened and decoded it")
    if code == 0:
        code, out = run([args.pcm_match, "damaged", os.path.join(tones, "stereo.mp3"), raw], None)
        print(out, end="")
        check(code == 0, "damaged file: the music after the damage is all there, as libmpg123 decodes it")


def no_device_case(work, windows_tests, music):
    # Every audio driver of wine switched off: no device, whatever the machine has.
    env = wine_env(work, WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d")
    code, out = run(["wine", os.path.join(windows_tests, "sound_play_probe.exe"), music, "1"], env)
    print(out, end="")
    check(code == 0 and "devices 0" in out, "no audio driver: no devices listed")
    check("init failed" in out, "no audio driver: the default device does not open")


def start_pulse(work):
    pulse_dir = tempfile.mkdtemp(prefix="pulse.", dir=work)
    socket = os.path.join(pulse_dir, "native")
    env = dict(os.environ, HOME=pulse_dir, XDG_RUNTIME_DIR=pulse_dir)
    daemon = subprocess.Popen(
        ["pulseaudio", "--system=false", "-n", "--daemonize=no", "--exit-idle-time=-1",
         "--log-target=file:" + os.path.join(pulse_dir, "log"),
         "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
         "-L", "module-null-sink sink_name=show rate=44100 format=s16le channels=2"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "unix:" + socket
    for _ in range(100):
        if subprocess.run(["pactl", "--server", server, "info"], capture_output=True).returncode == 0:
            return daemon, server
        time.sleep(0.1)
    daemon.kill()
    return None, server


def record_monitor(server, out):
    """parec recording the private server's null sink monitor into `out`
    (16-bit stereo at 44.1 kHz, as the matcher reads it)."""
    return subprocess.Popen(["parec", "--server", server, "--device", "show.monitor", "--raw",
                             "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=100"], stdout=out)


def play_recorded(args, work, windows_tests, seconds, name):
    """The probe plays the music for `seconds` on a private PulseAudio server's
    null sink while its monitor is recorded: the probe's exit code and output
    and the recording, or None when the server did not start."""
    daemon, server = start_pulse(work)
    check(daemon is not None, f"{name}: a private PulseAudio daemon with a null sink started")
    if daemon is None:
        return None
    recording = os.path.join(work, "monitor.raw")
    try:
        with open(recording, "wb") as out:
            recorder = record_monitor(server, out)
        env = wine_env(work, PULSE_SERVER=server)
        code, out = run(["wine", os.path.join(windows_tests, "sound_play_probe.exe"), args.music, str(seconds)], env)
        print(out, end="")
        time.sleep(0.5)
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=10)
    finally:
        daemon.terminate()
        daemon.wait(timeout=10)
    return code, out, recording


def pulse_case(args, work, windows_tests):
    seconds = 6
    played = play_recorded(args, work, windows_tests, seconds, "a quiet machine")
    if played is None:
        return
    code, out, recording = played
    devices = re.findall(r"^device \d+ (.*)$", out, re.M)
    check(code == 0 and len(devices) >= 1 and all(devices), f"waveOut lists the sound server's devices: {devices}")
    check("init ok" in out and "open ok" in out and "play 0" in out, "the music opens and plays on channel 0")
    first = re.search(r"first_position_ms (\d+) after_ms (\d+)", out)
    check(first is not None and int(first.group(1)) > 0 and int(first.group(2)) < 3000,
          "the position becomes non-zero soon after the start")
    positions = [(int(p), int(t)) for p, t in re.findall(r"position_ms (\d+) at_ms (\d+)", out)]
    check(len(positions) == seconds * 2 and all(a[0] <= b[0] for a, b in zip(positions, positions[1:])),
          "the position never goes back")
    if positions:
        # The device plays in real time, less what a busy machine makes it wait.
        last, at = positions[-1]
        check(at * 0.5 <= last <= at, f"the position follows the device: {last} ms played after {at} ms")
    code, out = run([args.pcm_match, "recorded", args.music, recording, "2"], None)
    print(out, end="")
    check(code == 0, "the null sink's monitor recorded the show's music after a lead-in of silence")
    reached = re.search(r"up to ([\d.]+) s of it", out)
    if positions and reached:
        # What the position said last is what the sink had played by then, give
        # or take the sound server's own buffering.
        heard_ms = float(reached.group(1)) * 1000
        check(abs(positions[-1][0] - heard_ms) <= 250,
              f"the last position ({positions[-1][0]} ms) is what the sink played ({heard_ms:.0f} ms)")


def busy_loops():
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(max(2, os.cpu_count() or 2))]


def stop_busy_loops(hogs):
    for hog in hogs:
        hog.kill()
        hog.wait()


def native_client_gaps(args, work, decoded, latency_ms):
    """A native client of the sound server (pacat) plays 12 s of the decoded
    music with `latency_ms` held at the server, recorded from the sink's
    monitor: the matcher's account of the gaps (told, not judged)."""
    daemon, server = start_pulse(work)
    if daemon is None:
        return "the sound server did not start"
    recording = os.path.join(work, "native.raw")
    try:
        with open(recording, "wb") as out:
            recorder = record_monitor(server, out)
            subprocess.run(["pacat", "--server", server, "--device", "show", "--raw", "--format=s16le",
                            "--rate=44100", "--channels=2", f"--latency-msec={latency_ms}", decoded],
                           timeout=120)
            time.sleep(0.5)
            recorder.send_signal(signal.SIGINT)
            recorder.wait(timeout=10)
    finally:
        daemon.terminate()
        daemon.wait(timeout=10)
    _code, out = run([args.pcm_match, "recorded", args.music, recording, "8"], None)
    told = re.search(r"\d+ gaps of silence inside the music, the longest [\d.]+ ms", out)
    return told.group(0) if told else out.strip()


def busy_machine_case(args, work, windows_tests):
    """Every core taken by a busy loop beside the program: the music still
    reaches the sound server whole, without a gap of silence longer than 5 ms."""
    hogs = busy_loops()
    try:
        played = play_recorded(args, work, windows_tests, 12, "a busy machine")
    finally:
        stop_busy_loops(hogs)
    if played is None:
        return
    code, out, recording = played
    check(code == 0 and "play 0" in out, "a busy machine: the music opens and plays")
    code, out = run([args.pcm_match, "recorded", args.music, recording, "8", "5"], None)
    print(out, end="")
    check(code == 0, "a busy machine: the sink's monitor recorded the music with no gap over 5 ms")
    # What the machine itself does to a sound server's client under the same
    # loops: wine keeps three 10 ms periods at the server for its stream,
    # whatever the program queues before it.
    decoded = os.path.join(work, "decoded.raw")
    if subprocess.run([args.decoder, args.music, decoded]).returncode != 0:
        print("the native client: the music did not decode")
        return
    with open(decoded, "r+b") as raw:
        raw.truncate(12 * 44100 * 4)
    for latency_ms in (30, 300):
        hogs = busy_loops()
        try:
            told = native_client_gaps(args, work, decoded, latency_ms)
        finally:
            stop_busy_loops(hogs)
        print(f"beside the same busy loops, a native client with {latency_ms} ms at the sound server: {told}",
              flush=True)


def counter_to_monotonic(readings):
    """The probe's performance counter is one of the host's clocks (which one
    depends on wine's version). `readings` pairs each counter value with the
    host's clocks read as soon as the line arrived: the clock that reads
    closest after the counter is the one, and the offset from it to
    CLOCK_MONOTONIC (the recorder's clock) converts."""
    clocks = [c for c in (getattr(time, "CLOCK_MONOTONIC_RAW", None), time.CLOCK_MONOTONIC,
                          getattr(time, "CLOCK_BOOTTIME", None)) if c is not None]
    best = None
    for i, _clock in enumerate(clocks):
        lags = sorted(read[i] - counter for counter, read, _mono in readings)
        lag = lags[len(lags) // 2]
        if lag >= 0 and (best is None or lag < best[0]):
            best = (lag, i)
    if best is None:
        return None
    index = best[1]
    offsets = sorted(read[index] - mono for _counter, read, mono in readings)
    offset = offsets[len(offsets) // 2]
    return lambda counter: counter - offset


def frame0_ns_near(estimates, frame):
    """When the recording's frame 0 left the sink, by the recorder's accounts
    around its frame `frame` (the one later than three quarters of them, as
    the sync tests take it); None when there are too few."""
    nearby = sorted(ns for frames, ns in estimates if abs(frames - frame) <= 22050)
    return nearby[len(nearby) * 3 // 4] if len(nearby) >= 5 else None


def position_case(args, work, windows_tests):
    """The probe reads the position every half second; the sink's monitor is
    recorded with the moment each frame left the sink. At each reading, the
    music the sink played then must be the position, within 5 ms."""
    daemon, server = start_pulse(work)
    check(daemon is not None, "the position: a private PulseAudio daemon with a null sink started")
    if daemon is None:
        return
    recording = os.path.join(work, "timed.raw")
    timing = os.path.join(work, "timed.txt")
    clocks = [c for c in (getattr(time, "CLOCK_MONOTONIC_RAW", None), time.CLOCK_MONOTONIC,
                          getattr(time, "CLOCK_BOOTTIME", None)) if c is not None]
    readings = []  # (position ms, counter ns, host clocks ns, CLOCK_MONOTONIC ns)
    try:
        recorder = subprocess.Popen([args.recorder, "show.monitor", recording, timing],
                                    env=dict(os.environ, PULSE_SERVER=server), stdout=subprocess.PIPE, text=True)
        check(recorder.stdout.readline().strip() == "recording", "the position: the recorder started")
        probe = subprocess.Popen(["wine", os.path.join(windows_tests, "sound_play_probe.exe"), args.music, "8"],
                                 env=wine_env(work, PULSE_SERVER=server), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
        for line in probe.stdout:
            host = [time.clock_gettime_ns(c) for c in clocks]
            mono = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            found = re.match(r"position_ms (\d+) at_ms \d+ clock_ns (\d+)", line)
            if found:
                readings.append((int(found.group(1)), int(found.group(2)), host, mono))
        probe.wait(timeout=60)
        recorder.terminate()
        recorder.wait(timeout=30)
    finally:
        daemon.terminate()
        daemon.wait(timeout=10)
    check(len(readings) == 16, f"the position: {len(readings)} readings of 16")
    to_monotonic = counter_to_monotonic([(counter, host, mono) for _p, counter, host, mono in readings])
    check(to_monotonic is not None, "the position: the probe's counter is one of the host's clocks")
    if to_monotonic is None or not os.path.exists(timing):
        return
    estimates = [tuple(int(v) for v in line.split()[1:3]) for line in open(timing) if line.startswith("estimate")]
    frames = []
    for position_ms, counter, _host, _mono in readings:
        moment = to_monotonic(counter)
        frame0 = frame0_ns_near(estimates, (moment - estimates[0][1]) * 44100 // 10**9) if estimates else None
        frames.append(None if frame0 is None else (moment - frame0) * 44100 // 10**9)
    asked = [str(f) for f in frames if f is not None and f >= 0]
    code, out = run([args.pcm_match, "heard", args.music, recording] + asked, None) if asked else (1, "")
    heard = {int(a): int(b) for a, b in re.findall(r"frame (\d+) music (\d+)", out)}
    errors = [round(position_ms - heard[f] * 1000 / 44100, 1)
              for (position_ms, _c, _h, _m), f in zip(readings, frames) if f is not None and f in heard]
    print(f"position minus the music the sink played then, ms: {errors}")
    check(len(errors) >= 10, f"the position: {len(errors)} readings placed in the recording (10 or more)")
    check(errors and max(abs(e) for e in errors) <= 5,
          "the position: within 5 ms of what the sink played at each reading")


def server_lost_case(args, work, windows_tests):
    """The sound server goes away two seconds into the music: the probe goes on
    to its end and closes the library, and the position stops without going back."""
    daemon, server = start_pulse(work)
    check(daemon is not None, "a private PulseAudio daemon started for the lost-server case")
    if daemon is None:
        return
    seconds = 5
    env = wine_env(work, PULSE_SERVER=server)
    probe = subprocess.Popen(["wine", os.path.join(windows_tests, "sound_play_probe.exe"), args.music, str(seconds)],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    for line in probe.stdout:
        lines.append(line)
        if line.startswith("position_ms") and len([l for l in lines if l.startswith("position_ms")]) == 4:
            daemon.kill()
            daemon.wait(timeout=10)
    try:
        code = probe.wait(timeout=60)
    except subprocess.TimeoutExpired:
        probe.kill()
        code = None
    out = "".join(lines)
    print(out, end="")
    positions = [int(p) for p in re.findall(r"position_ms (\d+) at_ms", out)]
    check(code == 0 and "closed" in out and len(positions) == seconds * 2,
          "the sound server lost mid-way: the run goes on to its end and the library closes")
    check(all(a <= b for a, b in zip(positions, positions[1:])), "the sound server lost: the position never goes back")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--native-build", required=True)
    parser.add_argument("--pcm-match", required=True)
    parser.add_argument("--tone-files", required=True)
    parser.add_argument("--music", required=True)
    parser.add_argument("--recorder", help="monitor_recorder, for --busy-machine")
    parser.add_argument("--decoder", help="decode_music, for --busy-machine")
    parser.add_argument("--busy-machine", action="store_true",
                        help="the position against the sink and the music with every core busy")
    args = parser.parse_args()
    if os.environ.get("MORVANE_SKIP_WINE") == "1":
        print("skipped: MORVANE_SKIP_WINE=1")
        return 77

    build = subprocess.run(["bash", os.path.join(args.source, "scripts", "build-windows.sh"),
                            "--native-build", args.native_build], cwd=args.source)
    windows_tests = os.path.join(args.source, "build-windows", "tests")
    check(build.returncode == 0, "the Windows build")
    for program in ("acm_decode_dump.exe", "sound_play_probe.exe"):
        check(os.path.exists(os.path.join(windows_tests, program)), f"build-windows/tests/{program} was built")
    if failures:
        return 1

    work = tempfile.mkdtemp(prefix="morvane-wine-sound-")
    try:
        if args.busy_machine:
            position_case(args, work, windows_tests)
            busy_machine_case(args, work, windows_tests)
        else:
            codec_cases(args, work, windows_tests)
            no_device_case(work, windows_tests, args.music)
            pulse_case(args, work, windows_tests)
            server_lost_case(args, work, windows_tests)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env(work), capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    print("all held" if not failures else "failed: " + "; ".join(failures))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
