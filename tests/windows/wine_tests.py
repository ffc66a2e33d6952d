#!/usr/bin/env python3
"""The Windows program, cross-built and run under wine the way a person runs it.

Builds build-windows/ (scripts/build-windows.sh), makes a fresh wine prefix in
a temporary folder and checks, on the X display this test is given:
- the program file: a 64-bit GUI program that imports only system DLLs and
  carries its icon and version resources; the zip holds it and the readme;
- a frame of every scene drawn through WGL under wine looks like the Linux
  offscreen frame of the same show time;
- with no sound device at all: the setup dialog "Morvane" with its nine
  controls where the template puts them and "No sound" alone in the list; a
  name typed into the list's field that is no entry makes MORVANE give
  "snd err" naming the default device and the reason while the dialog stays,
  Cancel ending with 0; "No sound" plays the show in silence, q ending with 0;
- the screen at 192 dpi (LogPixels): the program is DPI-aware (its
  manifest), so the dialog is twice as large with every control where the
  template's dialog units put it, and Cancel still ends it;
- with a private PulseAudio server (a null sink): 640 x 480 in a window, a
  window "MORVANE::ZELTAK" with a 640 x 480 client area whose picture changes,
  the sink's monitor recording the decoded music, q ending with 0;
- full screen at 640 x 480 on a larger screen that keeps its mode: the show
  covers the screen with the frame scaled to fit, black bars beside it and a
  picture between them; Esc ends it with 0; closing the show's window (Alt+F4)
  ends it with 0 as well.
The windows are found and measured from inside the wine session by
win_probe.exe (as the window system sees them) and clicked with xdotool.

MORVANE_SKIP_WINE=1 skips the test in a quick local loop (exit 77); CI never
skips.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The checks read as the program's other end-to-end tests do.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from end_to_end import Failure, check  # noqa: E402

SKIP = 77
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WIN_BUILD = os.path.join(REPO, "build-windows")
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "winmm.dll",
    "msacm32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
}
# Scenes in timeline order: a show time inside each scene's hold phase.
FRAME_TIMES = [8000, 20000, 40000, 55000, 90000, 100000, 112000, 140000]
FRAME_SIZE = (320, 240)
RATE = 44100




def run(*command, env=None, timeout=60, check_code=True):
    # Output through a file, not a pipe: a wine program may start wine's own
    # background processes, which would hold a pipe open long after it ended.
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        code = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        if check_code and code != 0:
            raise Failure(f"{' '.join(command)} ended with {code}: {err.read().strip()}")
        return out.read()


# --- wine and the probe -----------------------------------------------------------

class Wine:
    def __init__(self, scratch):
        self.prefix = os.path.join(scratch, "prefix")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer prompts on the first start.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        # No sound server unless a scenario starts one.
        self.env.pop("PULSE_SERVER", None)
        self.probe = os.path.join(WIN_BUILD, "tests", "win_probe.exe")

    def boot(self):
        started = time.monotonic()
        # One wine server for the whole test rather than one per program.
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        run("wineboot", "-i", env=self.env, timeout=300)
        # wine draws the title bars itself: the test's X server has no window manager.
        run("wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Decorated", "/d", "N",
            "/f", env=self.env, timeout=120)
        print(f"  wine prefix ready in {time.monotonic() - started:.0f} s", flush=True)

    def start(self, program, log, **extra):
        env = dict(self.env)
        env.update(extra)
        return subprocess.Popen(["wine", program], env=env, stdout=log, stderr=subprocess.STDOUT)

    def probe_lines(self, *args, check_code=True):
        out = run("wine", self.probe, *args, env=self.env, timeout=60, check_code=check_code)
        return [line.split("\t") for line in out.splitlines() if line.strip()]

    def window(self, title):
        """The window's client area: width, height, screen x, y; None when absent."""
        outer = self.outer(title)
        return outer and outer[0]

    def outer(self, title):
        """The client area and the whole window with its frame, each as
        (width, height, screen x, y); None when no such window is shown."""
        for fields in self.probe_lines("client", title, check_code=False):
            if fields[0] == "client" and fields[5] == "1":
                values = [int(v) for v in fields[1:]]
                return tuple(values[0:4]), tuple(values[5:9])
        return None

    def wait_window(self, title, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.window(title)
            if found is not None:
                return found
        raise Failure(f'no window "{title}" within {timeout} s')

    def gone(self, title):
        return subprocess.run(["wine", self.probe, "gone", title], env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=60).returncode == 0

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)


def click(x, y):
    run("xdotool", "mousemove", str(x), str(y), "click", "1")
    time.sleep(0.3)


def key_to(title, key):
    window = run("xdotool", "search", "--name", f"^{title}$").split()[0]
    run("xdotool", "windowfocus", "--sync", window, check_code=False)
    run("xdotool", "key", key)


def grab(rect, path):
    """The screen's pixels in rect (width, height, x, y) as raw RGB, also saved as PNG."""
    w, h, x, y = rect
    run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path)
    with tempfile.NamedTemporaryFile(suffix=".rgb") as raw:
        run("convert", path, "-depth", "8", f"rgb:{raw.name}")
        return open(raw.name, "rb").read()


def wait_exit(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure(f"the program did not end within {timeout} s")


def kill(process):
    if process.poll() is None:
        process.kill()
        process.wait()


# --- the program file ------------------------------------------------------------

def program_file():
    exe = os.path.join(WIN_BUILD, "morvane.exe")
    check(os.path.isfile(exe), "build-windows/morvane.exe was built")
    dump = run("x86_64-w64-mingw32-objdump", "-p", exe)
    check("(PE32+)" in dump and "(Windows GUI)" in dump, "a 64-bit GUI program")
    dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
            if "DLL Name:" in line}
    check(dlls and dlls <= SYSTEM_DLLS, f"imports only system DLLs: {sorted(dlls)}")
    for forbidden in ("libstdc++", "libgcc", "libwinpthread"):
        check(not any(forbidden in d for d in dlls), f"no {forbidden} DLL")
    resources = dump.split("The .rsrc Resource Directory section:")[-1]
    # Type 3 icon image 1 (744 bytes), type 14 icon group 101, type 16 version.
    check("ID: 0x000003" in resources and "Size: 0x0002e8" in resources,
          "carries the 744-byte icon image")
    check("ID: 0x00000e" in resources and "ID: 0x000065" in resources, "carries icon group 101")
    check("ID: 0x000010" in resources, "carries a version resource")
    check("ID: 0x000018" in resources, "carries a manifest resource")
    check(b"<dpiAware" in image_bytes(exe) and b"PerMonitorV2" in image_bytes(exe),
          "its manifest declares the program aware of the screen's DPI")
    with open(exe, "rb") as f:
        image = f.read()
    version = project_version()
    check("Morvane".encode("utf-16-le") in image and "ZELTAK".encode("utf-16-le") in image
          and version.encode("utf-16-le") in image,
          f"the version resource names Morvane, ZELTAK and {version}")
    zip_path = os.path.join(WIN_BUILD, f"morvane-{version}-win64.zip")
    check(os.path.isfile(zip_path), f"the zip {os.path.basename(zip_path)} was made")
    listing = run("unzip", "-Z1", zip_path) if shutil.which("unzip") else zip_names(zip_path)
    check(sorted(listing.split()) == ["morvane.exe", "readme.txt"], "the zip holds the program and the readme")


def image_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def zip_names(path):
    import zipfile
    with zipfile.ZipFile(path) as z:
        return "\n".join(z.namelist())


def project_version():
    with open(os.path.join(REPO, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(") and "VERSION" in line:
                return line.split("VERSION")[1].split()[0]
    raise Failure("no project version")


# --- frames ----------------------------------------------------------------------

def frames_match(wine, frame_reference, scratch):
    w, h = FRAME_SIZE
    times = [str(t) for t in FRAME_TIMES]
    linux_prefix = os.path.join(scratch, "linux_")
    win_prefix = os.path.join(scratch, "win_")
    run(frame_reference, str(w), str(h), linux_prefix, *times, timeout=300)
    run("wine", os.path.join(WIN_BUILD, "tests", "frame_dump.exe"), str(w), str(h),
        "Z:" + win_prefix.replace("/", "\\"), *times, env=wine.env, timeout=300)
    for t in times:
        with open(linux_prefix + t + ".rgba", "rb") as f:
            linux = f.read()
        with open(win_prefix + t + ".rgba", "rb") as f:
            windows = f.read()
        check(len(linux) == len(windows) == w * h * 4, f"frame {t} ms: both {w} x {h}")
        # The same Mesa rasteriser behind both: colour channels nearly equal
        # (alpha is left out: it does not reach the screen).
        differing = 0
        total = 0
        for i in range(0, len(linux), 4):
            d = max(abs(linux[i] - windows[i]), abs(linux[i + 1] - windows[i + 1]),
                    abs(linux[i + 2] - windows[i + 2]))
            total += d
            if d > 24:
                differing += 1
        mean = total / (w * h)
        lit = sum(1 for i in range(0, len(windows), 4) if windows[i] + windows[i + 1] + windows[i + 2] > 30)
        check(lit > w * h // 50, f"frame {t} ms under wine shows a picture ({lit} lit pixels)")
        check(mean < 2.0 and differing < w * h // 100,
              f"frame {t} ms: Windows matches Linux (mean difference {mean:.2f}, "
              f"{differing} pixels off by more than 24)")
        run("convert", "-size", f"{w}x{h}", "-depth", "8", f"rgba:{win_prefix}{t}.rgba", "-alpha",
            "off", "-flip", f"{win_prefix}{t}.png")


# --- the clock -------------------------------------------------------------------

def clock_counts_milliseconds(wine):
    fields = next(f for f in wine.probe_lines("clock") if f[0] == "clock")
    slept, busy = int(fields[1]), int(fields[2])
    least, most = float(fields[3]), float(fields[4])
    check(495 <= slept <= 1500, f"the clock counts {slept} ms across a 500 ms sleep")
    # Whole milliseconds: each reading may be up to 1 ms short.
    check(least - 1 <= busy <= most + 1,
          f"the clock counts {busy} ms while the system's precise time moves {least:.1f} to {most:.1f} ms")


# --- the dialog --------------------------------------------------------------------

def dialog_controls(wine):
    """Controls of the running setup dialog, in creation order."""
    controls = []
    for fields in wine.probe_lines("controls", "Morvane"):
        if fields[0] == "control":
            cid, cls, text, style = int(fields[1]), fields[2], fields[3], int(fields[4], 16)
            x, y, cw, ch, sx, sy, state = (int(v) for v in fields[5:12])
            controls.append({"id": cid, "class": cls, "text": text, "style": style, "rect": (x, y, cw, ch),
                             "centre": (sx, sy), "state": state})
    return controls


def template_controls(wine):
    rows = []
    header = None
    for fields in wine.probe_lines("template"):
        if fields[0] == "dialog":
            header = (fields[1], int(fields[2]), int(fields[3]))
        elif fields[0] == "template":
            rows.append({"id": int(fields[1]), "x": int(fields[2]), "y": int(fields[3]),
                         "cx": int(fields[4]), "cy": int(fields[5]), "text": fields[6] if len(fields) > 6 else ""})
    return header, rows


def look_at_the_dialog(wine, client, scratch, icon_size=32):
    (caption, du_w, du_h), template = template_controls(wine)
    check(caption == "Morvane", 'the template\'s caption is "Morvane"')
    controls = dialog_controls(wine)
    check(len(controls) == 9 and len(template) == 9, f"nine controls ({len(controls)})")
    check([c["id"] for c in controls] == [t["id"] for t in template], "the controls in template order")
    for c, t in zip(controls, template):
        # The list's field shows the selected device, not the template's text.
        if c["class"] != "ComboBox" and (c["class"] != "Static" or t["text"]):
            check(c["text"] == t["text"], f'control {c["id"]} reads "{t["text"]}"')
    # The dialog manager converts dialog units with the font's base units; the
    # client area gives them: every control must sit where those units put it.
    sx = client[0] / du_w
    sy = client[1] / du_h
    for c, t in zip(controls, template):
        x, y, cw, ch = c["rect"]
        at = (round(t["x"] * sx), round(t["y"] * sy))
        check(abs(x - at[0]) <= 2 and abs(y - at[1]) <= 2,
              f'control {c["id"]} "{t["text"]}" at {x},{y} px, template {t["x"]},{t["y"]} du -> {at}')
        if c["class"] == "Static" and (c["style"] & 0x1F) == 3:
            check((cw, ch) == (icon_size, icon_size),
                  f"the icon control shows the icon at the screen's icon size ({icon_size} x {icon_size})")
        elif c["class"] != "ComboBox":
            check(abs(cw - round(t["cx"] * sx)) <= 2 and abs(ch - round(t["cy"] * sy)) <= 2,
                  f'control {c["id"]} is {cw} x {ch} px as the template says')
    by_id = {c["id"]: c for c in controls}
    check(by_id[1004]["state"] == 1 and by_id[1003]["state"] == 0 and by_id[1005]["state"] == 0,
          '"  800 x 600" is checked at the start')
    check(by_id[1002]["state"] == 1, '"Fullscreen" is checked at the start')
    screen = [int(v) for v in run("xdotool", "getdisplaygeometry").split()]
    w, h, x, y = wine.outer("Morvane")[1]
    check((x, y) == ((screen[0] - w) // 2, (screen[1] - h) // 2),
          f"the {w} x {h} dialog is centred on the {screen[0]} x {screen[1]} desktop at {x}, {y}")
    return by_id


def no_sound_device(wine, scratch):
    log = open(os.path.join(scratch, "no_sound.log"), "w")
    # No audio driver at all: waveOut lists no device.
    process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log,
                         WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d")
    try:
        client = wine.wait_window("Morvane")
        check(client[:2] != (0, 0), f'the dialog "Morvane" is shown ({client[0]} x {client[1]} client area)')
        DIALOG_AT_96_DPI[:] = client[:2]
        time.sleep(1.0)
        grab(wine.outer("Morvane")[1], os.path.join(scratch, "dialog_windows.png"))
        controls = look_at_the_dialog(wine, client, scratch)
        check(controls[1007]["text"] == "No sound" and controls[1007]["state"] == 0,
              'with no device the list holds "No sound" alone, selected')
        # A name typed into the field that is no entry: the default device is
        # tried, and there is none.
        click(*controls[1007]["centre"])
        run("xdotool", "key", "End", "x")
        time.sleep(0.3)
        typed = {c["id"]: c for c in dialog_controls(wine)}[1007]
        check(typed["text"] == "No soundx" and typed["state"] == -1,
              f'a typed name selects no entry ("{typed["text"]}", {typed["state"]})')
        click(*controls[1]["centre"])
        box = wine.wait_window("snd err", timeout=20)
        texts = [f[1] for f in wine.probe_lines("text", "snd err") if f[0] == "text"]
        # Two lines: the device, then the reason (the probe prints the first).
        said = [t for t in texts if t == "could not open the default sound device:"]
        check(len(said) == 1 and not any("fmod" in t for t in texts),
              f'"snd err" names the device, the reason below it: {texts}')
        grab(wine.outer("snd err")[1], os.path.join(scratch, "snd_err.png"))
        ok = [f for f in wine.probe_lines("controls", "snd err") if f[0] == "control" and f[3] == "OK"]
        click(int(ok[0][9]), int(ok[0][10]))
        check(wine.gone("snd err"), "the message box closes with its OK button")
        check(wine.window("Morvane") is not None, "the dialog stays open")
        check(process.poll() is None, "the program still runs")
        click(*controls[2]["centre"])
        check(wait_exit(process, 20) == 0, "Cancel ends the program with exit code 0")
    finally:
        kill(process)
        log.close()


def no_sound_show(wine, scratch):
    log = open(os.path.join(scratch, "no_sound_show.log"), "w")
    # No audio driver at all: "No sound" is the one entry and it is selected.
    process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log,
                         WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d")
    try:
        wine.wait_window("Morvane")
        controls = {c["id"]: c for c in dialog_controls(wine)}
        click(*controls[1002]["centre"])  # in a window
        click(*controls[1]["centre"])
        client = wine.wait_window("MORVANE::ZELTAK", timeout=60)
        check(client[:2] == (800, 600), f"the show runs in silence in an 800 x 600 window ({client[:2]})")
        check(wine.window("snd err") is None, 'no "snd err"')
        time.sleep(3)
        picture = grab(client, os.path.join(scratch, "no_sound_show.png"))
        lit = sum(1 for i in range(0, len(picture), 3 * 7) if sum(picture[i:i + 3]) > 60)
        check(lit > 100, f"the opening scene fades in on the system clock ({lit} lit samples)")
        key_to("MORVANE::ZELTAK", "q")
        check(wait_exit(process, 30) == 0, "q ends the silent show with exit code 0")
    finally:
        kill(process)
        log.close()

DIALOG_AT_96_DPI = []  # the dialog's client size at the prefix's own 96 dpi


def set_dpi(wine, dpi):
    run("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
        "/d", str(dpi), "/f", env=wine.env, timeout=120)


def dialog_at_192_dpi(wine, scratch):
    # The screen at 192 dpi: the program declares itself DPI-aware, so the
    # dialog manager lays the template out at 192 dpi, twice as large.
    set_dpi(wine, 192)
    log = open(os.path.join(scratch, "dpi192.log"), "w")
    process = None
    try:
        process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log,
                             WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d")
        client = wine.wait_window("Morvane")
        time.sleep(1.0)
        grab(wine.outer("Morvane")[1], os.path.join(scratch, "dialog_windows_192dpi.png"))
        if DIALOG_AT_96_DPI:
            w96, h96 = DIALOG_AT_96_DPI
            check(1.8 <= client[0] / w96 <= 2.2 and 1.8 <= client[1] / h96 <= 2.2,
                  f"the dialog is twice as large: {client[0]} x {client[1]} at 192 dpi, {w96} x {h96} at 96")
        else:
            check(client[0] >= 2 * 240, f"the dialog is twice as large ({client[0]} x {client[1]})")
        # Every control where the template's dialog units put it at this size.
        controls = look_at_the_dialog(wine, client, scratch, icon_size=64)
        click(*controls[2]["centre"])
        check(wait_exit(process, 20) == 0, "Cancel, clicked where the larger dialog draws it, ends with 0")
    finally:
        if process is not None:
            kill(process)
        log.close()
        set_dpi(wine, 96)

# --- sound -----------------------------------------------------------------------------

class PulseServer:
    """A private PulseAudio daemon with a null sink, and a recorder on its monitor."""

    def __init__(self, scratch):
        self.dir = tempfile.mkdtemp(prefix="pulse.", dir=scratch)
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir, PULSE_RUNTIME_PATH=self.dir,
                   PULSE_STATE_PATH=self.dir)
        env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.dir, "daemon.log"), "w")
        self.daemon = subprocess.Popen(
            ["pulseaudio", "--system=false", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=false", "--log-target=stderr",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1",
             "-L", f"module-null-sink sink_name=morvane_null rate={RATE} channels=2"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.client_env = {"PULSE_SERVER": f"unix:{self.socket}"}
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            r = subprocess.run(["pactl", "list", "short", "sinks"], env=dict(os.environ, **self.client_env),
                               capture_output=True, text=True)
            if "morvane_null" in r.stdout:
                break
            time.sleep(0.2)
        else:
            self.stop()
            raise Failure("the private PulseAudio server did not start")
        self.recorder = None

    def record(self, path):
        self.recording = path
        self.recorder = subprocess.Popen(
            ["parec", "-d", "morvane_null.monitor", "--format=s16le", f"--rate={RATE}", "--channels=2",
             "--raw", path], env=dict(os.environ, **self.client_env))

    def stop(self):
        for p in (self.recorder, self.daemon):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()


def music_recorded(recording, native_build, pcm_match):
    """After the lead-in of silence the recording is the music as libmpg123
    decodes asset 138, sample for sample (pcm_match, shared with the sound
    backend's own tests)."""
    seconds = os.path.getsize(recording) / (4 * RATE)
    check(seconds > 4, f"the monitor recorded {seconds:.1f} s")
    result = subprocess.run([pcm_match, "recorded", os.path.join(native_build, "assets", "138.mp3"),
                             recording, "3"], capture_output=True, text=True, timeout=300)
    for line in result.stdout.splitlines():
        print("   ", line, flush=True)
    check(result.returncode == 0, "the sink's monitor recorded the decoded music")


def windowed_show(wine, scratch, native_build, pcm_match):
    pulse = PulseServer(scratch)
    log = open(os.path.join(scratch, "show.log"), "w")
    process = None
    try:
        recording = os.path.join(scratch, "monitor.raw")
        pulse.record(recording)
        process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log, **pulse.client_env)
        wine.wait_window("Morvane")
        controls = {c["id"]: c for c in dialog_controls(wine)}
        time.sleep(1.0)
        grab(wine.outer("Morvane")[1], os.path.join(scratch, "dialog_with_device.png"))
        check(controls[1007]["state"] == 0 and controls[1007]["text"] != "",
              f'the sound server\'s device "{controls[1007]["text"]}" is listed and selected')
        click(*controls[1003]["centre"])
        click(*controls[1002]["centre"])
        after = {c["id"]: c for c in dialog_controls(wine)}
        check(after[1003]["state"] == 1 and after[1004]["state"] == 0 and after[1002]["state"] == 0,
              '"  640 x 480" checked, "Fullscreen" cleared by the mouse')
        click(*controls[1]["centre"])
        client = wine.wait_window("MORVANE::ZELTAK", timeout=60)
        check(wine.gone("Morvane"), "the dialog is gone")
        check(client[:2] == (640, 480), f'a window "MORVANE::ZELTAK" with a {client[0]} x {client[1]} client area')
        time.sleep(1.5)
        first = grab(client, os.path.join(scratch, "show_1.png"))
        time.sleep(1.0)
        second = grab(client, os.path.join(scratch, "show_2.png"))
        check(len(first) == 640 * 480 * 3 and first != second, "the picture changes")
        lit = sum(1 for i in range(0, len(second), 3 * 7) if second[i] + second[i + 1] + second[i + 2] > 60)
        check(lit > 640 * 480 // 7 // 20, "the window shows a picture, not black")
        time.sleep(4)
        key_to("MORVANE::ZELTAK", "x")
        time.sleep(0.5)
        check(process.poll() is None, "another key leaves the show running")
        key_to("MORVANE::ZELTAK", "q")
        check(wait_exit(process, 20) == 0, "q ends the program with exit code 0")
        time.sleep(0.5)
    finally:
        if process is not None:
            kill(process)
        log.close()
        pulse.stop()
    music_recorded(recording, native_build, pcm_match)


def letterboxed(pixels, screen_w, screen_h, frame_w, frame_h):
    """The frame's shape scaled to fit the screen, centred: black outside it,
    a picture inside. Two pixels either side of each edge are left out for
    the scaling's rounding."""
    scale = min(screen_w / frame_w, screen_h / frame_h)
    w, h = round(frame_w * scale), round(frame_h * scale)
    left, top = (screen_w - w) // 2, (screen_h - h) // 2
    check(w < screen_w or h < screen_h, f"the {frame_w} x {frame_h} frame leaves bars on the screen")
    row = 3 * screen_w

    def area(x0, y0, x1, y1):
        return b"".join(pixels[y * row + 3 * x0:y * row + 3 * x1] for y in range(y0, y1))

    bars = [area(0, 0, screen_w, top - 2), area(0, top + h + 2, screen_w, screen_h),
            area(0, 0, max(0, left - 2), screen_h), area(left + w + 2, 0, screen_w, screen_h)]
    check(all(max(bar, default=0) == 0 for bar in bars),
          f"black bars around the picture at {left},{top} {w} x {h}")
    picture = area(left + 2, top + 2, left + w - 2, top + h - 2)
    lit = sum(1 for i in range(0, len(picture), 3 * 7) if picture[i] + picture[i + 1] + picture[i + 2] > 60)
    check(lit > len(picture) // (3 * 7) // 20, "the picture between the bars is not black")


def full_screen_show(wine, scratch):
    pulse = PulseServer(scratch)
    log = open(os.path.join(scratch, "full_screen.log"), "w")
    process = None
    try:
        process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log, **pulse.client_env)
        wine.wait_window("Morvane")
        controls = {c["id"]: c for c in dialog_controls(wine)}
        click(*controls[1003]["centre"])
        click(*controls[1]["centre"])
        client = wine.wait_window("MORVANE::ZELTAK", timeout=60)
        screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
        # The X server offers one mode only, so 640 x 480 cannot be set: the
        # show falls back to a pop-up over the whole desktop.
        check(client in ((640, 480, 0, 0), (screen[0], screen[1], 0, 0)),
              f"full screen: a {client[0]} x {client[1]} pop-up at the top left of the screen")
        time.sleep(1.5)
        pixels = grab(client, os.path.join(scratch, "full_screen.png"))
        if client[:2] != (640, 480):
            letterboxed(pixels, client[0], client[1], 640, 480)
        key_to("MORVANE::ZELTAK", "Escape")
        check(wait_exit(process, 20) == 0, "Esc ends the program with exit code 0")
        # Closing the window (Alt+F4) ends the show by the same quit path.
        process = wine.start(os.path.join(WIN_BUILD, "morvane.exe"), log, **pulse.client_env)
        wine.wait_window("Morvane")
        controls = {c["id"]: c for c in dialog_controls(wine)}
        click(*controls[1002]["centre"])
        click(*controls[1]["centre"])
        wine.wait_window("MORVANE::ZELTAK", timeout=60)
        time.sleep(1.0)
        key_to("MORVANE::ZELTAK", "alt+F4")
        check(wait_exit(process, 20) == 0, "closing the show's window ends the program with exit code 0")
        after = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
        check(after == screen, f"the screen is {after[0]} x {after[1]} again")
    finally:
        if process is not None:
            kill(process)
        log.close()
        pulse.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native-build", required=True)
    parser.add_argument("--frame-reference", required=True)
    parser.add_argument("--pcm-match", required=True, help="the native PCM matcher of the sound tests")
    parser.add_argument("--keep", help="copy the screenshots and frames to this folder")
    parser.add_argument("--only", help="run only the scenarios whose names contain one of these words "
                                       "(comma-separated), for a quick local loop")
    args = parser.parse_args()
    if os.environ.get("MORVANE_SKIP_WINE") == "1" and os.environ.get("CI") != "true":
        print("skipped: MORVANE_SKIP_WINE=1")
        return SKIP
    if not os.environ.get("DISPLAY"):
        # Outside the test runner: a virtual X server of our own.
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
                                *sys.argv])

    started = time.monotonic()
    subprocess.run(["bash", os.path.join(REPO, "scripts", "build-windows.sh"), "--native-build",
                    args.native_build], check=True)
    print(f"cross build: {time.monotonic() - started:.0f} s", flush=True)

    failures = 0
    passed = 0
    scratch = tempfile.mkdtemp(prefix="morvane-wine.")
    wine = Wine(scratch)
    scenarios = [
        ("the program file", program_file),
        ("wine prefix", wine.boot),
        ("clock", lambda: clock_counts_milliseconds(wine)),
        ("frames of every scene", lambda: frames_match(wine, args.frame_reference, scratch)),
        ("no sound device", lambda: no_sound_device(wine, scratch)),
        ("no sound device: the show in silence", lambda: no_sound_show(wine, scratch)),
        ("the dialog at 192 dpi", lambda: dialog_at_192_dpi(wine, scratch)),
        ("windowed show with sound", lambda: windowed_show(wine, scratch, args.native_build, args.pcm_match)),
        ("full-screen show", lambda: full_screen_show(wine, scratch)),
    ]
    try:
        for name, scenario in scenarios:
            if args.only and name != "wine prefix" and not any(w in name for w in args.only.split(",")):
                continue
            print(f"{name}:", flush=True)
            t = time.monotonic()
            try:
                scenario()
                passed += 1
            except Exception as error:  # one scenario's fault must not hide the others'
                print(f"  FAILED: {error}", flush=True)
                failures += 1
            print(f"  ({time.monotonic() - t:.0f} s)", flush=True)
    finally:
        wine.stop()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for name in os.listdir(scratch):
                if name.endswith((".png", ".log", ".raw")):
                    shutil.copy(os.path.join(scratch, name), args.keep)
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"wine tests: {time.monotonic() - started:.0f} s in all")
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
