#!/usr/bin/env python3
"""The program used the way a person uses it, on an X server of its own.

Starts morvane, finds the setup dialog, looks at it, clicks its controls with
xdotool and checks what follows: the show in a 640 x 480 window that q ends
with exit code 0, full screen at 640 x 480 on a screen that cannot change mode
(the picture at the chosen size, 4:3, with black bars), Cancel and the close
box ending with 0 and no show, a sound device that cannot open giving
"snd err" while the dialog stays, a machine without sound playing the show
in silence from "No sound" with nothing written on the terminal, the dialog on
a desktop at scale 2 (Xft.dpi 192, or GDK_SCALE=2) twice as large with every
control at its template place, and the shader warm-up helper that runs while
the dialog is up: it fills the GL's shader cache, shows nothing, bears the
program's name, and ends with the program or when the show opens, also when
the program was started ignoring SIGTERM and when the helper is held stopped,
even inside the shader cache's file lock.

The control positions come from the program's own template reader, font and
layout (morvane-dialog-plan prints them on the test's X server), so the test
clicks where the program draws each control.
"""
import argparse
import contextlib
import ctypes
import os
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
BACKGROUND_TOLERANCE = 8


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    passed(what)


def passed(what):
    """Reports a step whose condition the code before it already enforced (a wait
    that raises Failure on its deadline)."""
    print("  ok:", what, flush=True)


# --- the dialog's plan ------------------------------------------------------------

def read_plan(tool, env):
    """The dialog as the program lays it out: caption, size, units and the controls
    (id, kind, text, rect) in template order; an icon's text is its icon id."""
    out = subprocess.run([tool], env=env, capture_output=True, text=True, timeout=30)
    if out.returncode != 0:
        raise Failure(f"morvane-dialog-plan failed: {out.stderr.strip()}")
    plan = dict(controls=[])
    for line in out.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "caption":
            plan["caption"] = fields[1]
        elif fields[0] in ("size", "units"):
            plan[fields[0]] = (int(fields[1]), int(fields[2]))
        elif fields[0] == "scale":
            plan["scale"] = float(fields[1])
        elif fields[0] == "control":
            _index, ident, kind, x, y, w, h, text = fields[1:9]
            plan["controls"].append(dict(id=int(ident), kind=kind,
                                         text=int(text) if kind == "icon" else text,
                                         rect=(int(x), int(y), int(w), int(h))))
    return plan


# --- the X server and its tools -------------------------------------------------

class XServer:
    def __init__(self, size=(1280, 1024)):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            # -noreset: what a scenario sets on the root window (the desktop's
            # resources) stays while no client is connected.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise Failure("Xvfb did not start")
        self.display = ":" + number.strip().decode()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Session:
    def __init__(self, args, server, scratch):
        self.args = args
        self.env = dict(os.environ, DISPLAY=server.display)
        self.scratch = scratch
        self.plan = read_plan(args.dialog_plan, self.env)

    def run(self, *command, timeout=15, check_code=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check_code and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def find_windows(self, title, visible=True):
        flags = ["--onlyvisible"] if visible else []
        out = self.run("xdotool", "search", *flags, "--name", f"^{title}$", check_code=False)
        found = [int(w) for w in out.split()]
        if len(found) < 2:
            return found
        # A window manager's frame may bear its client's title (mutter's
        # frames, since version 44, are windows of a client of their own): the
        # window is the client inside the frame, never the frame.
        frames = set()
        for window in found:
            listing = self.run("xwininfo", "-children", "-id", str(window), check_code=False)
            children = {int(line.split()[0], 16) for line in listing.splitlines()
                        if line.strip().startswith("0x")}
            if children & set(found):
                frames.add(window)
        return [w for w in found if w not in frames]

    def wait_window(self, title, timeout=20):
        # Polled rather than `xdotool search --sync`: a search walks the whole
        # window tree, and a window that closes during the walk (the warm-up
        # helper's, the previous program's) ends it with BadWindow; the next
        # search simply does not meet it.
        deadline = time.monotonic() + timeout
        while not (found := self.find_windows(title)):
            if time.monotonic() > deadline:
                raise Failure(f'no window "{title}" within {timeout} s')
            time.sleep(0.05)
        return found[0]

    def wait_gone(self, title, timeout=10):
        deadline = time.monotonic() + timeout
        while self.find_windows(title):
            if time.monotonic() > deadline:
                raise Failure(f'window "{title}" is still there')
            time.sleep(0.05)

    def geometry(self, window):
        values = {}
        for line in self.run("xdotool", "getwindowgeometry", "--shell", str(window)).split():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.05)
        self.run("xdotool", "click", "1")
        time.sleep(0.15)

    def key(self, window, key, x=10, y=10):
        # No window manager: the keyboard goes to the window under the pointer.
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.05)
        self.run("xdotool", "key", key)
        time.sleep(0.15)

    def shot(self, window, name):
        path = os.path.join(self.args.shots, name + ".png")
        self.run("import", "-window", "root" if window is None else str(window), path)
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
        return Picture(raw, path)

    def wait_drawn(self, dialog, timeout=10):
        """Polls the dialog's picture until every control shows at its place."""
        _x, _y, w, _h = dialog.geometry
        deadline = time.monotonic() + timeout
        while True:
            picture = self.shot(dialog.window, "dialog_opening")
            background = next(picture.pixels(w, (1, 1, 1, 1)))
            drawn = [sum(1 for p in picture.pixels(w, dialog.rects[i])
                         if max(abs(a - b) for a, b in zip(p, background)) > BACKGROUND_TOLERANCE)
                     for i in dialog.rects]
            if min(drawn) >= 20:
                return
            if time.monotonic() > deadline:
                raise Failure(f"the dialog is not drawn within {timeout} s (pixels {drawn})")
            time.sleep(0.1)

    def start(self, preexec=None, **env):
        environment = dict(self.env, **env)
        log = tempfile.TemporaryFile(dir=self.scratch)
        process = subprocess.Popen([self.args.program], env=environment, stdout=log,
                                   stderr=subprocess.STDOUT, preexec_fn=preexec)
        return process, log

    @contextlib.contextmanager
    def open_dialog(self, preexec=None, **env):
        """The program started and its dialog drawn, for the length of a with
        block: at the block's end the program is killed if it still runs (also
        when the dialog never showed), so no scenario leaves one behind.
        preexec runs in the new process before the program starts, as a
        shell's trap would."""
        process, log = self.start(preexec, **env)
        try:
            window = self.wait_window(self.plan["caption"])
            x, y, w, h = self.geometry(window)
            rects = {index: c["rect"] for index, c in enumerate(self.plan["controls"])}
            dialog = Dialog(process, log, window, (x, y, w, h), self.plan["units"], rects)
            self.wait_drawn(dialog)
            yield dialog
        finally:
            stop(process)


class Picture:
    def __init__(self, raw, path):
        self.raw = raw
        self.path = path

    def width_from(self, height):
        return len(self.raw) // 3 // height

    def pixels(self, width, rect):
        x0, y0, w, h = rect
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                i = (y * width + x) * 3
                yield tuple(self.raw[i:i + 3])


class Dialog:
    def __init__(self, process, log, window, geometry, units, rects):
        self.process = process
        self.log = log
        self.window = window
        self.geometry = geometry
        self.units = units
        self.rects = rects

    def centre_of(self, index, dx=None):
        x, y, w, h = self.rects[index]
        return (x + (w // 2 if dx is None else dx), y + h // 2)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


# Template order of the controls.
OK, R640, R800, R1024, FULLSCREEN, DEVICES, CANCEL, LABEL, ICON = range(9)


def dark_pixels(picture, width, rect):
    return sum(1 for p in picture.pixels(width, rect) if sum(p) < 200)


def indicator(rect):
    """The round or square mark at the left of a radio button or check box."""
    x, y, _w, h = rect
    return (x + 1, y + 1, h - 2, h - 2)


def wait_exit(session, process, timeout, watch_title=None):
    """Waits for the process to end; fails when a window of watch_title shows up."""
    deadline = time.monotonic() + timeout
    while process.poll() is None:
        if watch_title and session.find_windows(watch_title):
            raise Failure(f'a window "{watch_title}" appeared')
        if time.monotonic() > deadline:
            process.kill()
            raise Failure(f"the program did not end within {timeout} s")
        time.sleep(0.05)
    return process.returncode


def show_is_drawing(session, show, name, timeout=10):
    """True when a later screenshot differs from the first: frames keep coming."""
    first = session.shot(show, name + "_a").raw
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if session.shot(show, name + "_b").raw != first:
            return True
        time.sleep(0.1)
    return False


def wait_for_the_picture(session, show, name, width, height, timeout=15):
    """Waits until the show's width x height window holds a picture, not the
    black it fades in from: a mean level above 25 over all its pixels and more
    than 200 colours among every seventh. Gives the mean and the colours;
    fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        pixels = list(session.shot(show, name).pixels(width, (0, 0, width, height)))
        mean = sum(sum(p) for p in pixels) / (3 * len(pixels))
        colours = len(set(pixels[::7]))
        if mean > 25 and colours > 200:
            return mean, colours
        if time.monotonic() > deadline:
            raise Failure(f"the show stays dark (mean {mean:.1f}, {colours} colours)")
        time.sleep(0.3)


def quit_show(session, dialog, show, key, quiet=True, at=(50, 50)):
    """Presses a quit key over the show and checks the exit code 0 (and, when
    quiet, that the program wrote nothing on the way)."""
    session.key(show, key, *at)
    code = wait_exit(session, dialog.process, 15)
    check(code == 0, f"{key} ends the program with exit code 0 (got {code})")
    if quiet:
        check(dialog.output() == "", "nothing is written on the way")


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait()


# --- the scenarios --------------------------------------------------------------

def look_at_the_dialog(session, dialog):
    print("the dialog as it opens", flush=True)
    t = session.plan
    _x, _y, w, h = dialog.geometry
    check((w, h) == t["size"], f"the window has the size of the program's layout {t['size']}")
    check(len(t["controls"]) == 9, "the template holds nine controls")
    texts = [c["text"] for c in t["controls"]]
    check(texts == ["MORVANE", "  640 x 480", "  800 x 600", "1024 x 768", "Fullscreen", "",
                    "Cancel", "Sound Device", 101], "their texts, the icon by its id")
    screen_w, screen_h = (int(v) for v in session.run("xdotool", "getdisplaygeometry").split())
    check(dialog.geometry[:2] == ((screen_w - w) // 2, (screen_h - h) // 2),
          f"{w} x {h} dialog centred on the {screen_w} x {screen_h} screen")
    check(dialog.units == (6, 13), "dialog units of Arial 8 pt (6 x 13)")

    picture = session.shot(dialog.window, "dialog")
    background = next(picture.pixels(w, (1, 1, 1, 1)))

    def differs(p):
        return max(abs(a - b) for a, b in zip(p, background)) > BACKGROUND_TOLERANCE

    for index in range(9):
        rect = dialog.rects[index]  # a combo box's closed field, an icon at its own size
        drawn = sum(1 for p in picture.pixels(w, rect) if differs(p))
        check(drawn >= 20, f"control {index + 1} is drawn at its place ({drawn} pixels)")

    icon_blue = sum(1 for p in picture.pixels(w, (dialog.rects[ICON][0], dialog.rects[ICON][1],
                                                   32, 32)) if p == (0, 0, 128))
    check(icon_blue >= 100, f"the icon shows its dark blue letters ({icon_blue} pixels)")

    marks = [dark_pixels(picture, w, indicator(dialog.rects[i])) for i in (R640, R800, R1024)]
    check(marks[1] > marks[0] + 2 and marks[1] > marks[2] + 2,
          f'"  800 x 600" is the checked radio button (dark pixels {marks})')
    fullscreen_mark = dark_pixels(picture, w, indicator(dialog.rects[FULLSCREEN]))

    # The window's icon is icon 101: 32 x 32 with its dark blue.
    prop = session.run("xprop", "-id", str(dialog.window), "-notype", "32c", "_NET_WM_ICON")
    numbers = [int(v) for v in prop.split("=", 1)[1].replace(",", " ").split()] if "=" in prop else []
    check(numbers[:2] == [32, 32] and 0xFF000080 in numbers[2:],
          "the window carries the 32 x 32 icon")
    return picture, marks, fullscreen_mark


def confirm_640_windowed(session):
    print("choose 640 x 480, untick Fullscreen, press MORVANE", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        _before, marks, fullscreen_mark = look_at_the_dialog(session, dialog)
        w = dialog.geometry[2]
        session.click(dialog.window, *dialog.centre_of(R640, dx=7))
        session.click(dialog.window, *dialog.centre_of(FULLSCREEN, dx=7))
        deadline = time.monotonic() + 5
        while True:  # until the clicks are drawn
            after = session.shot(dialog.window, "dialog_choices")
            now = [dark_pixels(after, w, indicator(dialog.rects[i])) for i in (R640, R800, R1024)]
            full_now = dark_pixels(after, w, indicator(dialog.rects[FULLSCREEN]))
            radio_moved = now[0] > now[1] + 2 and now[0] > now[2] + 2
            unticked = full_now + 4 < fullscreen_mark
            if (radio_moved and unticked) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        check(radio_moved, f'"  640 x 480" is checked and the others not (dark pixels {now})')
        check(unticked, f'"Fullscreen" unticked ({fullscreen_mark} -> {full_now})')

        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        _x, _y, sw, sh = session.geometry(show)
        check((sw, sh) == (640, 480), f"the show opens in a 640 x 480 window ({sw} x {sh})")
        check(not session.find_windows(session.plan["caption"]), "the dialog is gone")
        check(dialog.process.poll() is None, "the program runs the show")

        # The opening scene fades in from black: wait until it shows colour.
        mean, colours = wait_for_the_picture(session, show, "show", 640, 480)
        passed(f"the opening scene is on screen (mean level {mean:.0f}, {colours} colours)")

        session.key(show, "x", 320, 240)
        check(dialog.process.poll() is None, "another key leaves the show running")
        quit_show(session, dialog, show, "q", at=(320, 240))


def music_plays(session):
    print("the music plays during the show (SDL disk output)", flush=True)
    audio = os.path.join(session.scratch, "music.raw")
    with session.open_dialog(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio) as dialog:
        session.click(dialog.window, *dialog.centre_of(FULLSCREEN, dx=7))
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        deadline = time.monotonic() + 15
        while True:  # until the device has had a good stretch of the music
            data = open(audio, "rb").read() if os.path.exists(audio) else b""
            loud = sum(1 for i in range(0, len(data) - 1, 2)
                       if abs(struct.unpack_from("<h", data, i)[0]) > 1000)
            if (len(data) > 100_000 and loud > 1000) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        check(len(data) > 100_000 and loud > 1000,
              f"the sound device receives the music ({len(data)} bytes, {loud} loud samples)")
        quit_show(session, dialog, show, "Q", quiet=False, at=(320, 240))


def full_screen_keeps_the_chosen_size(session):
    print("640 x 480 full screen on a 1280 x 1024 screen that cannot change mode", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        session.click(dialog.window, *dialog.centre_of(R640, dx=7))  # Fullscreen stays ticked
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        screen_w, screen_h = (int(v) for v in session.run("xdotool", "getdisplaygeometry").split())
        # The frame keeps 4:3 across the full width; the rest are black bars.
        picture_h = screen_w * 3 // 4
        bar = (screen_h - picture_h) // 2
        check(bar > 0, f"a 4:3 picture leaves bars on a {screen_w} x {screen_h} screen")
        # The window reaches full screen some frames after it opens; a shot
        # taken on the way (the window at the screen's size, its picture not
        # yet drawn at that size) is no verdict: shots are taken until one
        # shows the settled picture or 20 s pass, and the last is judged.
        deadline = time.monotonic() + 20
        while True:
            shot = session.shot(None, "full_screen")
            wx, wy, sw, sh = session.geometry(show)
            middle = list(shot.pixels(screen_w, (0, wy + bar, screen_w, picture_h)))[::5]
            mean = sum(sum(p) for p in middle) / (3 * len(middle))
            colours = len(set(middle))
            # Measured in the window, which the window system may place a pixel off the corner.
            top = wy + bar
            bottom = min(screen_h, wy + bar + picture_h)
            bars = list(shot.pixels(screen_w, (0, max(0, wy), screen_w, top - max(0, wy))))
            bars += list(shot.pixels(screen_w, (0, bottom, screen_w, min(screen_h, wy + sh) - bottom)))
            lit = sum(1 for p in bars if max(p) > 8)
            showing = (sw, sh) == (screen_w, screen_h) and mean > 25 and colours > 200
            if showing and lit == 0:
                break
            if time.monotonic() > deadline:
                if not showing:
                    raise Failure(f"no full-screen picture ({sw} x {sh}, mean {mean:.1f}, {colours} colours)")
                break
            time.sleep(0.3)
        passed(f"the window covers the screen and shows the scene ({colours} colours)")
        check(lit == 0, f"the bars above and below the picture are black ({lit} of {len(bars)} lit,"
                        f" window at {wx}, {wy})")
        # The opening scene's clear colour reaches the picture's very edge rows.
        edge = list(shot.pixels(screen_w, (0, top, screen_w, 2))) + \
            list(shot.pixels(screen_w, (0, min(bottom, screen_h) - 2, screen_w, 2)))
        check(sum(1 for p in edge if max(p) > 8) > len(edge) // 2,
              "the picture starts right at the bars (its edge rows are not black)")
        quit_show(session, dialog, show, "q", at=(screen_w // 2, screen_h // 2))


def cancel(session):
    print("Cancel", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        # Esc, Enter and Tab mean nothing to the dialog.
        for key in ("Escape", "Return", "Tab"):
            session.key(dialog.window, key, 5, 5)
        time.sleep(0.3)
        check(dialog.process.poll() is None and session.find_windows(session.plan["caption"]),
              "Esc, Enter and Tab leave the dialog open")
        session.click(dialog.window, *dialog.centre_of(CANCEL))
        code = wait_exit(session, dialog.process, 15, watch_title="MORVANE::ZELTAK")
        check(code == 0, f"Cancel ends the program with exit code 0 and no show (got {code})")
        check(dialog.output() == "", "nothing is written on the way")


def close_box(session):
    print("the close box", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        session.run(session.args.close_request, str(dialog.window))
        code = wait_exit(session, dialog.process, 15, watch_title="MORVANE::ZELTAK")
        check(code == 0, f"closing the dialog ends the program with exit code 0 (got {code})")


def sound_device_fails(session):
    print("a sound device that cannot open", flush=True)
    # The disk output opens its file when the device opens: a folder that does
    # not exist makes the device fail.
    missing = os.path.join(session.scratch, "no-such-folder", "out.raw")
    with session.open_dialog(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=missing) as dialog:
        for attempt in (1, 2):
            session.click(dialog.window, *dialog.centre_of(OK))
            box = session.wait_window("snd err", timeout=15)
            passed(f'attempt {attempt}: the message box "snd err" appears')
            if attempt == 1:
                session.shot(None, "snd_err")
            check(bool(session.find_windows(session.plan["caption"])),
                  "the dialog stays open behind it")
            check(not session.find_windows("MORVANE::ZELTAK"), "no show starts")
            session.key(box, "Return", 20, 20)  # its one button, OK
            session.wait_gone("snd err")
            check(dialog.process.poll() is None, "the box is closed and the program waits")
        session.click(dialog.window, *dialog.centre_of(CANCEL))
        code = wait_exit(session, dialog.process, 15, watch_title="MORVANE::ZELTAK")
        check(code == 0, f"Cancel after the failures ends with exit code 0 (got {code})")


WARM_UP_ARGUMENT = "--warm-up-shaders"


def warm_up_helpers(pid):
    """The program's children that run as its shader warm-up helper."""
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            continue
        for child in children:
            try:
                with open(f"/proc/{child}/cmdline", "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                continue
            if WARM_UP_ARGUMENT.encode() in args:
                found.append(child)
    return found


def running(pid):
    """True while pid exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_helper(dialog, timeout=10):
    deadline = time.monotonic() + timeout
    while not warm_up_helpers(dialog.process.pid):
        if time.monotonic() > deadline:
            raise Failure(f"no warm-up helper within {timeout} s of the dialog")
        time.sleep(0.02)
    return warm_up_helpers(dialog.process.pid)[0]


def wait_not_running(pid, timeout, what):
    deadline = time.monotonic() + timeout
    while running(pid):
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.02)
        try:  # orphans come to this process (a subreaper): reap them
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass


def wait_stopped(pid, timeout, what):
    """Waits until pid is stopped (state T); returns pid."""
    deadline = time.monotonic() + timeout
    while True:
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "T":
                return pid
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.01)


def hold(pid):
    """Stops pid (SIGSTOP) and waits until it is stopped; returns pid."""
    os.kill(pid, signal.SIGSTOP)
    return wait_stopped(pid, 5, "the helper does not stop on SIGSTOP")


def file_locks(pid):
    """The flock and record locks pid holds (lines of /proc/locks)."""
    with open("/proc/locks") as f:
        return [line for line in f if "->" not in line and line.split()[4] == str(pid)]


def wait_termination_request(pid, timeout):
    """True once SIGTERM is pending for pid (held stopped, it cannot act on it)."""
    bit = 1 << (signal.SIGTERM - 1)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/status") as f:
                pending = [int(line.split()[1], 16) for line in f
                           if line.startswith(("SigPnd:", "ShdPnd:"))]
        except OSError:
            return False
        if any(p & bit for p in pending):
            return True
        time.sleep(0.02)
    return False


def signal_bits(pid, field):
    """The signals in /proc/pid/status's mask `field` (SigIgn, SigBlk, ...)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                mask = int(line.split()[1], 16)
                return {n for n in range(1, 65) if mask & (1 << (n - 1))}
    raise Failure(f"no {field} for {pid}")


def termination_signals_kept(pid, timeout=5):
    """The termination signals pid ignores or blocks. Read until a reading
    shows none, since the GL blocks every signal of the thread that starts one
    of its threads for that moment, then gives it its mask back; a mask that
    came from the program stays in every reading."""
    kept = {signal.SIGTERM, signal.SIGINT, signal.SIGHUP}
    deadline = time.monotonic() + timeout
    while True:
        found = (signal_bits(pid, "SigIgn") | signal_bits(pid, "SigBlk")) & kept
        if not found or time.monotonic() > deadline:
            return found
        time.sleep(0.01)


def ignore_and_block_sigterm():
    """As `trap "" TERM; exec morvane` does, and a blocked SIGTERM besides."""
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})


def told_to_end(helper, what):
    """Checks that the held helper has SIGTERM pending, lets it go and waits for its end."""
    check(wait_termination_request(helper, 5), what)
    os.kill(helper, signal.SIGCONT)
    wait_not_running(helper, 10, f"the helper does not end on its SIGTERM ({what})")


def ended_while_held(helper, what):
    """Checks that the helper ends while still held stopped: nobody lets it go."""
    wait_not_running(helper, 10, what)
    passed(what)


def open_dialog_with_cache(session, cache):
    return session.open_dialog(SDL_AUDIODRIVER="dummy", MESA_SHADER_CACHE_DIR=cache)


def viewable_top_levels(session):
    out = session.run("xwininfo", "-root", "-children")
    ids = [int(line.split()[0], 16) for line in out.splitlines()
           if line.strip().startswith("0x")]
    return [w for w in ids
            if "IsViewable" in session.run("xwininfo", "-id", str(w), check_code=False)]


def cache_entries(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


def shader_warm_up(session):
    print("the shader warm-up helper while the dialog is up", flush=True)
    # Orphaned helpers come to this process, so that their end can be seen.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    cache = os.path.join(session.scratch, "shader-cache-1")
    with open_dialog_with_cache(session, cache) as dialog:
        helper = wait_helper(dialog)
        shown = set()
        while running(helper):
            shown.update(viewable_top_levels(session))
            time.sleep(0.1)
        check(shown <= {dialog.window},
              f"nothing but the dialog is on screen while the helper draws ({len(shown)} windows)")
        entries = cache_entries(cache)
        check(entries >= 10, f"the helper fills a fresh shader cache ({entries} entries)")
        session.click(dialog.window, *dialog.centre_of(CANCEL))
        code = wait_exit(session, dialog.process, 15)
        check(code == 0, f"Cancel after the helper ended exits with 0 (got {code})")

    # The shader cache turned off: nothing would be kept, so no helper starts.
    with session.open_dialog(SDL_AUDIODRIVER="dummy", MESA_SHADER_CACHE_DISABLE="true",
                             MESA_SHADER_CACHE_DIR=os.path.join(session.scratch,
                                                                "shader-cache-0")) as dialog:
        # A helper starts within a few hundred ms of the dialog and, with
        # nothing cached, draws for over a second: watched for 1.5 s.
        seen = set()
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            seen.update(warm_up_helpers(dialog.process.pid))
            time.sleep(0.02)
        check(not seen, f"no helper with the shader cache turned off ({len(seen)} seen)")

    # Killed while the helper draws: the helper is told to end with it. The
    # helper is held (SIGSTOP) so that it cannot finish its work meanwhile and
    # the termination request is seen pending; let go, it ends.
    with open_dialog_with_cache(session, os.path.join(session.scratch, "shader-cache-2")) as dialog:
        helper = hold(wait_helper(dialog))
        dialog.process.send_signal(signal.SIGKILL)
        dialog.process.wait()
        told_to_end(helper, "the helper is told to end with the program killed under it")

    # "MORVANE" while the helper draws: the show ends it and opens as always,
    # also with the helper held stopped.
    with open_dialog_with_cache(session, os.path.join(session.scratch, "shader-cache-3")) as dialog:
        helper = hold(wait_helper(dialog))
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        ended_while_held(helper, "the show opening ends the helper held stopped")
        quit_show(session, dialog, show, "q", at=(320, 240))

    # The helper stopped inside the shader cache's file lock, the worst moment
    # to be held: the show's own first compiles wait at that lock, so the show
    # opens only if opening it ends the helper. Mesa's cache database takes
    # the lock; it is asked for where it is not yet the default.
    if not session.args.cache_lock_stop:
        raise Failure("this scenario needs --cache-lock-stop")
    with session.open_dialog(SDL_AUDIODRIVER="dummy", MESA_DISK_CACHE_DATABASE="1",
                             MESA_SHADER_CACHE_DIR=os.path.join(session.scratch, "shader-cache-5"),
                             LD_PRELOAD=session.args.cache_lock_stop,
                             MORVANE_STOP_IN_LOCK=WARM_UP_ARGUMENT) as dialog:
        helper = wait_stopped(wait_helper(dialog), 30,
                              "the helper never stopped in the shader cache's lock")
        locks = file_locks(helper)
        check(locks, f"the helper is stopped holding the cache's lock ({len(locks)} held)")
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        ended_while_held(helper, "the show opening ends the helper stopped in the cache's lock")
        quit_show(session, dialog, show, "q", at=(320, 240))

    # Started with SIGTERM ignored and blocked: the helper has neither from
    # it, so it still ends when the program goes; the show opening ends it;
    # and it bears the program's name, in ps and top (comm, what pgrep
    # matches) and in its command line.
    with session.open_dialog(preexec=ignore_and_block_sigterm, SDL_AUDIODRIVER="dummy",
                             MESA_SHADER_CACHE_DIR=os.path.join(session.scratch,
                                                                "shader-cache-4")) as dialog:
        helper = wait_helper(dialog)
        check(signal.SIGTERM in signal_bits(dialog.process.pid, "SigBlk"),
              "the program runs with SIGTERM blocked")
        inherited = termination_signals_kept(helper)
        check(not inherited, f"the helper neither ignores nor blocks SIGTERM ({sorted(inherited)})")
        hold(helper)
        name = os.path.basename(session.args.program)[:15]
        with open(f"/proc/{helper}/comm") as f:
            comm = f.read().strip()
        check(comm == name, f'the helper is "{name}" in ps, top and pgrep (got "{comm}")')
        with open(f"/proc/{helper}/cmdline", "rb") as f:
            first = os.path.basename(f.read().split(b"\0")[0].decode())
        check(first == os.path.basename(session.args.program),
              f'its command line starts with the program (got "{first}")')
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        ended_while_held(helper, "the show opening ends the helper of a program that ignores SIGTERM")
        quit_show(session, dialog, show, "q", at=(320, 240))


def desktop_at_scale_two(session):
    print("a desktop at scale 2: Xft.dpi 192, or GDK_SCALE=2", flush=True)
    plain = session.plan
    check(plain.get("scale") == 1.0, f"the test's own X server is at scale 1 ({plain.get('scale')})")
    ways = (("Xft.dpi 192", "Xft.antialias:\t1\nXft.dpi:\t192\n", {}),
            ("GDK_SCALE=2", None, {"GDK_SCALE": "2"}))
    for name, resources, env in ways:
        if resources is not None:
            session.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                        "RESOURCE_MANAGER", resources)
        try:
            twice = read_plan(session.args.dialog_plan, dict(session.env, **env))
            check(twice["scale"] == 2.0, f"{name}: the program reads scale 2")
            check(twice["size"] == (2 * plain["size"][0], 2 * plain["size"][1]),
                  f"{name}: the layout is twice as large ({twice['size']})")
            check(twice["units"] == plain["units"], f"{name}: in the template's own dialog units")
            check(all(t["rect"] == tuple(2 * v for v in p["rect"])
                      for t, p in zip(twice["controls"], plain["controls"])),
                  f"{name}: every control at twice its place and size")
            session.plan = twice
            with session.open_dialog(SDL_AUDIODRIVER="dummy", **env) as dialog:
                _x, _y, w, h = dialog.geometry
                check((w, h) == twice["size"], f"{name}: the window is {w} x {h}")
                # open_dialog waited until every control shows at its place.
                picture = session.shot(dialog.window, "dialog_scale_2" + ("_gdk" if env else ""))
                ix, iy, iw, ih = dialog.rects[ICON]
                blue = sum(1 for p in picture.pixels(w, (ix, iy, iw, ih)) if p == (0, 0, 128))
                check(iw == 64 and blue >= 400, f"{name}: the icon at 64 x 64 ({blue} dark blue pixels)")
                session.click(dialog.window, *dialog.centre_of(CANCEL))
                code = wait_exit(session, dialog.process, 15, watch_title="MORVANE::ZELTAK")
                check(code == 0, f"{name}: Cancel, clicked where the larger dialog draws it, ends with 0")
        finally:
            session.plan = plain
            if resources is not None:
                session.run("xprop", "-root", "-remove", "RESOURCE_MANAGER")


def a_machine_without_sound(session):
    print("a machine without sound: no sound server, no sound card", flush=True)
    # No server answers at this address, and ALSA without a configuration has
    # no card and no default device, as on a machine without sound hardware.
    with session.open_dialog(SDL_AUDIODRIVER="", PULSE_SERVER="unix:/nonexistent/pulse/native",
                             ALSA_CONFIG_PATH="/dev/null") as dialog:
        # The list holds "No sound" alone, selected: MORVANE starts the show.
        session.click(dialog.window, *dialog.centre_of(FULLSCREEN, dx=7))
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window("MORVANE::ZELTAK", timeout=30)
        check(not session.find_windows("snd err"), 'no "snd err"')
        # The opening scene fades in on the system clock.
        mean, colours = wait_for_the_picture(session, show, "no_sound_show", 800, 600)
        passed(f"the show runs in silence (mean level {mean:.0f}, {colours} colours)")
        # quiet: no line of the sound systems' probing reached the terminal.
        quit_show(session, dialog, show, "q", at=(400, 300))


def on_own_server(args, name, body):
    """The set-up and tear-down of every script here: an X server and a scratch
    folder of their own, body(session) in between, both gone afterwards (also
    when body fails). Returns 1 after a Failure, which it prints, else 0."""
    server = XServer()
    scratch = tempfile.mkdtemp(prefix=f"morvane-{name}-")
    try:
        body(Session(args, server, scratch))
    except Failure as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


def scenario_arguments():
    """The arguments every script driving the program takes."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--dialog-plan", required=True)
    parser.add_argument("--close-request", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--sound-close-probe", help="preload that notes each close of the sound device")
    parser.add_argument("--cache-lock-stop", help="preload that stops the warm-up helper in the cache's lock")
    return parser


def run_scenarios(scenarios, name):
    """Parses the common arguments, starts an X server and runs the scenarios in turn."""
    args = scenario_arguments().parse_args()
    for tool in ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "convert"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP
    os.makedirs(args.shots, exist_ok=True)

    def every_scenario(session):
        for scenario in scenarios:
            scenario(session)

    if on_own_server(args, name, every_scenario) != 0:
        return 1
    print("all scenarios passed; pictures in", args.shots)
    return 0


def main():
    return run_scenarios((confirm_640_windowed, music_plays, full_screen_keeps_the_chosen_size, cancel,
                          close_box, sound_device_fails, a_machine_without_sound, desktop_at_scale_two,
                          shader_warm_up),
                         "e2e")


if __name__ == "__main__":
    sys.exit(main())
