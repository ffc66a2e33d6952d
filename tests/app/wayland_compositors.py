#!/usr/bin/env python3
"""The program on Wayland desktops, through Xwayland: real compositors started
by the test itself, nested in an X server of the test's own, whose root window
then shows what the compositor shows.

For each compositor (mutter --wayland --nested, weston --xwayland on its X11
back end), at 1920 x 1080: the dialog opens and works; windowed, the show draws
in its 640 x 480 window and q ends it with 0; full screen, the display mode
stays the desktop's, the show's window takes the window manager's full-screen
state at the desktop's size, the compositor's picture is the 4:3 frame between
black bars, the compositor lives on, and Esc or closing the window ends the
program with 0; and when the compositor goes away under the show, the program
says so and ends with a failure code.

Where a release's mutter cannot run nested, it runs headless on a virtual
monitor of that size, and the full-screen picture is read from the show's own
window instead of the compositor's output.

Under mutter the program is told nothing of Wayland (no WAYLAND_DISPLAY) and
finds Xwayland by its RandR outputs; under weston it runs as in a desktop
session, WAYLAND_DISPLAY set.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import (  # noqa: E402
    FULLSCREEN, OK, R640, SKIP, Failure, Session, XServer, check, passed, quit_show, read_plan,
    scenario_arguments, wait_exit, wait_for_the_picture)

SHOW = "MORVANE::ZELTAK"
SCREEN = (1920, 1080)
DISPLAY_LINE = re.compile(r"(?:Using public X11 display|xserver listening on display) (:\d+)")


def help_text(program):
    result = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30)
    return result.stdout + result.stderr


class Compositor:
    """A Wayland compositor with Xwayland, its output a window of the outer X
    server, with a runtime folder of its own (its Wayland socket, mutter's X
    authority). Stopped with everything it started."""

    def __init__(self, kind, outer, scratch, headless=False):
        self.kind = kind
        self.runtime = tempfile.mkdtemp(prefix=f"morvane-{kind}-runtime-")  # mode 0700
        self.log_path = os.path.join(scratch, kind + ".log")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=outer.display, XDG_RUNTIME_DIR=self.runtime)
        options = help_text(kind)
        # Nested, its output is a window of the outer server, which a
        # screenshot of that server's root shows; where a release's mutter
        # has no nested mode, it runs headless on a virtual monitor and the
        # show's own window is photographed instead.
        self.nested = kind != "mutter" or ("--nested" in options and not headless)
        if kind == "mutter":
            # mutter wants a session bus; its nested output takes this mode.
            env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % SCREEN
            way = ["--nested"] if self.nested else ["--headless", "--virtual-monitor",
                                                     "%dx%d" % SCREEN]
            command = ["dbus-run-session", "--", "mutter", "--wayland", *way]
        else:
            # Module names and the renderer option as this release spells them.
            backend = "x11-backend.so" if "x11-backend.so" in options else "x11"
            renderer = "--renderer=pixman" if "--renderer" in options else "--use-pixman"
            command = ["weston", f"--backend={backend}", "--xwayland", renderer,
                       "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1],
                       "--socket=wayland-0"]
        self.log = open(self.log_path, "wb")
        # A session of its own: stopping it ends the bus, the compositor and
        # its Xwayland together.
        self.process = subprocess.Popen(command, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        display = self.wait_for_x_display()
        self.client_env = dict(DISPLAY=display, XDG_RUNTIME_DIR=self.runtime)
        if kind == "mutter":
            authority = glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
            if authority:
                self.client_env["XAUTHORITY"] = authority[0]
        self.wait_for_x_server()

    def wait_for_x_display(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                raise Failure(f"{self.kind} ended at its start:\n{self.log_text()}")
            found = DISPLAY_LINE.search(self.log_text())
            if found:
                return found.group(1)
            time.sleep(0.1)
        raise Failure(f"{self.kind} named no X display within {timeout} s:\n{self.log_text()}")

    def wait_for_x_server(self, timeout=30):
        """Until Xwayland answers (weston starts it at the first client)."""
        env = dict(os.environ, **self.client_env)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True,
                              timeout=15).returncode == 0:
                return
            time.sleep(0.2)
        raise Failure(f"{self.kind}'s Xwayland does not answer within {timeout} s")

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            with_signal = signal.SIGTERM
            try:
                os.killpg(self.process.pid, with_signal)
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
            except ProcessLookupError:
                pass
        # What the session started and outlived it (an Xwayland).
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class XwaylandSession(Session):
    """The end-to-end test's session, its X server the compositor's Xwayland;
    shots of None are of the outer server's root: what the compositor shows."""

    def __init__(self, args, outer, compositor, scratch, wayland_display):
        self.args = args
        self.outer = outer
        self.compositor = compositor
        self.env = dict(os.environ, **compositor.client_env)
        self.env.pop("WAYLAND_DISPLAY", None)
        if wayland_display:
            self.env["WAYLAND_DISPLAY"] = "wayland-0"
        self.scratch = scratch
        self.plan = read_plan(args.dialog_plan, self.env)

    def outer_pointer_to(self, x, y):
        env = dict(os.environ, DISPLAY=self.outer.display)
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=env, check=True, timeout=30)

    def screen(self, name, show):
        """What the compositor shows: the outer server's root where the
        compositor is nested, else the show's full-screen window."""
        path = os.path.join(self.args.shots, name + ".png")
        if self.compositor.nested:
            env, window = dict(os.environ, DISPLAY=self.outer.display), "root"
        else:
            env, window = self.env, str(show)
        try:
            subprocess.run(["import", "-window", window, path], env=env, check=True, timeout=120)
        except subprocess.TimeoutExpired:
            raise Failure("no screenshot of the compositor's output within 120 s")
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
        return raw, path


def pixels(raw, width, rect):
    x0, y0, w, h = rect
    for y in range(y0, y0 + h):
        row = (y * width + x0) * 3
        for i in range(row, row + 3 * w, 3):
            yield raw[i], raw[i + 1], raw[i + 2]


def screen_size(session):
    return tuple(int(v) for v in session.run("xdotool", "getdisplaygeometry").split())


def full_screen_state(session, window):
    return "_NET_WM_STATE_FULLSCREEN" in session.run("xprop", "-id", str(window), "_NET_WM_STATE")


def windowed(session):
    name = session.compositor.kind
    print(f"{name}: the dialog, then 640 x 480 in a window", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        check(dialog.geometry[2:] == session.plan["size"],
              f"the dialog opens at the size of its layout {session.plan['size']}")
        session.click(dialog.window, *dialog.centre_of(R640, dx=7))
        session.click(dialog.window, *dialog.centre_of(FULLSCREEN, dx=7))
        session.click(dialog.window, *dialog.centre_of(OK))
        show = session.wait_window(SHOW, timeout=30)
        _x, _y, w, h = session.geometry(show)
        check((w, h) == (640, 480), f"the show opens in a 640 x 480 window ({w} x {h})")
        check(not full_screen_state(session, show), "the window is not full screen")
        mean, colours = wait_for_the_picture(session, show, f"{name}_window", 640, 480)
        passed(f"the show draws in its window (mean level {mean:.0f}, {colours} colours)")
        quit_show(session, dialog, show, "q", at=(320, 240))
    check(session.compositor.alive(), f"{name} runs on")


def open_full_screen(session, dialog, name, look):
    """640 x 480 full screen: the window in the full-screen state at the
    desktop's size, the desktop's mode kept; when `look`, also waits until the
    compositor's output is the 4:3 frame between black bars."""
    session.click(dialog.window, *dialog.centre_of(R640, dx=7))  # Fullscreen stays ticked
    session.click(dialog.window, *dialog.centre_of(OK))
    deadline = time.monotonic() + 60
    while not (found := session.find_windows(SHOW)) or \
            session.geometry(found[0])[2:] != SCREEN or not full_screen_state(session, found[0]):
        if not session.compositor.alive():
            raise Failure(f"{name} ended as the full-screen show opened")
        if time.monotonic() > deadline:
            size = session.geometry(found[0])[2:] if found else None
            raise Failure(f"no full-screen window within 60 s (window {size})")
        time.sleep(0.2)
    show = found[0]
    passed(f"the show's window is {SCREEN[0]} x {SCREEN[1]}, in the window manager's"
           " full-screen state")
    check(screen_size(session) == SCREEN, "the display keeps the desktop's mode")
    if look:
        look_at_the_letterbox(session, name, show)
    check(session.compositor.alive(), f"{name} lives on under the full-screen show")
    return show


def look_at_the_letterbox(session, name, show):
    """The 4:3 frame across the full height, black bars left and right, on the
    compositor's output. Screenshots of a busy nested compositor are slow: the
    wait is long."""
    screen_w, screen_h = SCREEN
    picture_w = screen_h * 4 // 3
    bar = (screen_w - picture_w) // 2
    if session.compositor.nested:
        # The compositor's pointer follows the outer server's: put it over a
        # bar, where the show's hidden cursor must leave it black.
        session.outer_pointer_to(bar // 2, screen_h // 2)
    deadline = time.monotonic() + 240
    while True:
        raw, path = session.screen(f"{name}_full_screen", show)
        middle = list(pixels(raw, screen_w, (bar + 4, 0, picture_w - 8, screen_h)))[::11]
        mean = sum(sum(p) for p in middle) / (3 * len(middle))
        colours = len(set(middle))
        bars = list(pixels(raw, screen_w, (0, 0, bar - 2, screen_h)))[::7]
        bars += list(pixels(raw, screen_w, (screen_w - bar + 2, 0, bar - 2, screen_h)))[::7]
        lit = sum(1 for p in bars if max(p) > 8)
        edges = list(pixels(raw, screen_w, (bar, 0, 2, screen_h))) + \
            list(pixels(raw, screen_w, (bar + picture_w - 2, 0, 2, screen_h)))
        edge_lit = sum(1 for p in edges if max(p) > 8)
        if mean > 25 and colours > 200 and lit == 0 and edge_lit > len(edges) // 2:
            break
        if time.monotonic() > deadline or not session.compositor.alive():
            raise Failure(f"{name} shows no letterboxed picture (mean {mean:.1f}, {colours} colours"
                          f" in the frame; {lit} of {len(bars)} bar pixels lit; {edge_lit} of"
                          f" {len(edges)} edge pixels lit; {path})")
        time.sleep(0.5)
    passed(f"{name} shows the scene ({colours} colours) as a {picture_w} x {screen_h} frame"
           f" between black bars (the pointer over one, hidden), its edge columns lit")


def full_screen(session):
    name = session.compositor.kind
    centre = (SCREEN[0] // 2, SCREEN[1] // 2)
    print(f"{name}: 640 x 480 full screen on the {SCREEN[0]} x {SCREEN[1]} desktop, Esc",
          flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        show = open_full_screen(session, dialog, name, look=True)
        quit_show(session, dialog, show, "Escape", at=centre)
    check(session.compositor.alive(), f"{name} runs on after the show")

    print(f"{name}: full screen, the window closed", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        show = open_full_screen(session, dialog, name, look=False)
        session.run(session.args.close_request, str(show))
        code = wait_exit(session, dialog.process, 15)
        check(code == 0, f"closing the window ends the program with exit code 0 (got {code})")
    check(session.compositor.alive(), f"{name} runs on after the show")


def compositor_goes_away(session):
    name = session.compositor.kind
    print(f"{name}: the compositor ends under the full-screen show", flush=True)
    with session.open_dialog(SDL_AUDIODRIVER="dummy") as dialog:
        open_full_screen(session, dialog, name, look=False)
        os.killpg(session.compositor.process.pid, signal.SIGKILL)
        code = wait_exit(session, dialog.process, 15)
        check(code == 1, f"the program ends with exit code 1 (got {code})")
        lines = dialog.output().splitlines()
        check(lines == ["morvane: the display closed under the show (X I/O error)"],
              f"and says so in one line ({lines})")


SCENARIOS = (windowed, full_screen, compositor_goes_away)
# Which compositor, and whether the program is told of the Wayland session.
COMPOSITORS = (("mutter", False), ("weston", True))


def main():
    parser = scenario_arguments()
    parser.add_argument("--compositor", choices=[c for c, _ in COMPOSITORS],
                        help="only this one (default: every one)")
    parser.add_argument("--headless", action="store_true",
                        help="mutter on a virtual monitor even where it can run nested")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xprop", "import", "convert", "dbus-run-session", "mutter",
                 "weston", "Xwayland"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP
    os.makedirs(args.shots, exist_ok=True)
    failed = 0
    for kind, wayland_display in COMPOSITORS:
        if args.compositor not in (None, kind):
            continue
        outer = XServer(SCREEN)
        scratch = tempfile.mkdtemp(prefix=f"morvane-{kind}-")
        compositor = None
        try:
            compositor = Compositor(kind, outer, scratch, args.headless)
            session = XwaylandSession(args, outer, compositor, scratch, wayland_display)
            for scenario in SCENARIOS:
                scenario(session)
        except Failure as failure:
            print("FAILED:", failure, flush=True)
            if compositor is not None:
                print(f"--- {kind}'s log ---\n{compositor.log_text()[-4000:]}", flush=True)
            failed = 1
        finally:
            if compositor is not None:
                compositor.stop()
            outer.stop()
            shutil.rmtree(scratch, ignore_errors=True)
    if failed:
        return 1
    print("all scenarios passed; pictures in", args.shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
