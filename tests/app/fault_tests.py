#!/usr/bin/env python3
"""Faults the program meets in the wild, each with a clear outcome and never a
crash or a hang: no display, game mode refused, a storm of keys and resizes,
the window closed by the window manager, a sound device that opens but never
plays, a sound device that fails in the middle of the show, and the X server
ending under the show (a failure code and one line that says so).

Runs on an X server of its own, with the helpers of end_to_end.py; the
scenario that ends its X server starts one more for itself.
"""
import contextlib
import os
import random
import resource
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import (FULLSCREEN, OK, Failure, Session, XServer, check, quit_show,  # noqa: E402
                        run_scenarios, show_is_drawing, wait_exit)

SHOW = "MORVANE::ZELTAK"


@contextlib.contextmanager
def showing(session, windowed=True, preexec=None, **env):
    """The dialog opened and confirmed, for the length of a with block: gives
    the program's dialog and its show window, and kills the program at the
    block's end if it still runs. preexec is open_dialog's."""
    with session.open_dialog(preexec=preexec, **env) as dialog:
        if windowed:
            session.click(dialog.window, *dialog.centre_of(FULLSCREEN, dx=7))
        session.click(dialog.window, *dialog.centre_of(OK))
        yield dialog, session.wait_window(SHOW, timeout=30)


def no_display(session):
    print("no display", flush=True)
    env = {k: v for k, v in session.env.items() if k != "DISPLAY"}
    result = subprocess.run([session.args.program], env=env, capture_output=True, text=True,
                            timeout=20)
    lines = [l for l in result.stderr.splitlines() if l.strip()]
    check(result.returncode != 0, f"exit code is not 0 (got {result.returncode})")
    check(len(lines) == 1 and lines[0].startswith("morvane: "), f"one line of error output ({lines})")


def game_mode_refused(session):
    print("full screen where game mode is impossible (Xvfb has none)", flush=True)
    with showing(session, windowed=False, SDL_AUDIODRIVER="dummy") as (dialog, show):
        screen = tuple(int(v) for v in session.run("xdotool", "getdisplaygeometry").split())
        deadline = time.monotonic() + 10
        while True:  # until the window manager-less server has applied the full-screen size
            _x, _y, w, h = session.geometry(show)
            if (w, h) == screen or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        check((w, h) == screen, f"the show fills the {screen[0]} x {screen[1]} screen ({w} x {h})")
        check(show_is_drawing(session, show, "fullscreen"), "the show is drawn")
        quit_show(session, dialog, show, "Escape", at=(100, 100))


def key_and_resize_storm(session):
    print("a storm of keys, special keys and resizes", flush=True)
    rng = random.Random(20261216)
    harmless = [c for c in "abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ0123456789"] + [
        "space", "Return", "Tab", "BackSpace", "Delete", "Up", "Down", "Left", "Right", "Home",
        "End", "Prior", "Next", "F1", "F2", "F5", "F11", "F12", "Insert", "shift+a", "ctrl+c",
        "alt+x", "ctrl+w", "Shift_L", "Control_R", "KP_Enter", "minus", "plus", "comma"]
    sizes = [(1, 1), (2000, 1500), (640, 1), (1, 480), (320, 200), (1280, 1024), (333, 777)]
    with showing(session, SDL_AUDIODRIVER="dummy") as (dialog, show):
        session.run("xdotool", "mousemove", "--window", str(show), "20", "20")
        for round_ in range(6):
            keys = [rng.choice(harmless) for _ in range(25)]
            session.run("xdotool", "key", "--delay", "5", *keys)
            w, h = sizes[round_ % len(sizes)]
            session.run("xdotool", "windowsize", str(show), str(w), str(h))
            # A zero size is refused by the X server itself; asking must not hurt.
            session.run("xdotool", "windowsize", str(show), "0", "0", check_code=False)
            time.sleep(0.2)
            check(dialog.process.poll() is None, f"round {round_ + 1}: the show still runs")
        session.run("xdotool", "windowsize", str(show), "640", "480")
        time.sleep(0.3)
        check(show_is_drawing(session, show, "storm"), "frames keep coming after the storm")
        quit_show(session, dialog, show, "q")


def window_manager_close(session):
    print("the show window closed through the window manager", flush=True)
    with showing(session, SDL_AUDIODRIVER="dummy") as (dialog, show):
        check(show_is_drawing(session, show, "before_close"), "the show is running")
        session.run(session.args.close_request, str(show))
        code = wait_exit(session, dialog.process, 15)
        check(code == 0, f"the program ends with exit code 0 (got {code})")
        check(dialog.output() == "", "nothing is written on the way")


def music_never_starts(session):
    print("a sound device that opens but never plays", flush=True)
    # The disk output waits this many milliseconds before it takes each buffer:
    # the stream's position stays 0 far longer than the program waits.
    audio = os.path.join(session.scratch, "stalled.raw")
    began = time.monotonic()
    with showing(session, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio,
                 SDL_DISKAUDIODELAY="600000") as (dialog, show):
        deadline = time.monotonic() + 15
        while "silence" not in dialog.output() and time.monotonic() < deadline:
            time.sleep(0.1)
        waited = time.monotonic() - began
        check(dialog.process.poll() is None, f"the show runs after the bounded wait ({waited:.1f} s)")
        # SDL's disk output announces itself on stderr; the program's own words are one line.
        own = [l for l in dialog.output().splitlines() if l.strip() and not l.startswith("CRITICAL:")]
        check(len(own) == 1, f"one line says so ({own!r})")
        check(show_is_drawing(session, show, "stalled"), "frames keep coming")
        quit_show(session, dialog, show, "q", quiet=False)


# What SDL's disk output takes in a second: 44.1 kHz, two channels of 16 bits.
DISK_BYTES_PER_SECOND = 44100 * 2 * 2


def files_limited_to(size):
    """A preexec for open_dialog: no file the program writes grows past size
    bytes, and a write that would is refused (EFBIG) rather than ending the
    program (SIGXFSZ ignored, which stays so across exec)."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def device_fails_mid_show(session):
    print("the sound device fails in the middle of the show", flush=True)
    # The disk output writes to a file that may not grow past three seconds of
    # sound: the device plays that much, then its writes fail and it reports
    # itself lost. (A file that fails from the first write, such as /dev/full,
    # is refused at the opening by some SDL versions.)
    audio = os.path.join(session.scratch, "lost.raw")
    size = 3 * DISK_BYTES_PER_SECOND
    with showing(session, preexec=files_limited_to(size), SDL_AUDIODRIVER="disk",
                 SDL_DISKAUDIOFILE=audio) as (dialog, show):
        deadline = time.monotonic() + 20
        while "morvane:" not in dialog.output() and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(0.5)
        check(dialog.process.poll() is None, "the show goes on without its device")
        written = os.path.getsize(audio) if os.path.exists(audio) else 0
        check(written == size, f"the device played until its file was full ({written} of {size} bytes)")
        check(show_is_drawing(session, show, "device_lost"), "frames keep coming")
        # SDL's disk output announces itself on stderr; the program's own words are one line.
        own = [l for l in dialog.output().splitlines() if l.startswith("morvane:")]
        check(own == ["morvane: the sound stopped (the sound device went away); the show goes on in silence"],
              f"one line says why the sound stopped ({own!r})")
        quit_show(session, dialog, show, "q", quiet=False)


def termination_requests(session):
    print("SIGINT, SIGTERM and SIGHUP during the show take the quit path", flush=True)
    if not session.args.sound_close_probe:
        raise Failure("this scenario needs --sound-close-probe")
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        mark = os.path.join(session.scratch, f"closed_{signal_number.name}")
        with showing(session, SDL_AUDIODRIVER="dummy", MORVANE_SOUND_CLOSE_MARK=mark,
                     LD_PRELOAD=session.args.sound_close_probe) as (dialog, show):
            check(show_is_drawing(session, show, f"before_{signal_number.name}"), "the show is running")
            dialog.process.send_signal(signal_number)
            code = wait_exit(session, dialog.process, 15)
            check(code == 128 + signal_number,
                  f"{signal_number.name} ends the program with {128 + signal_number} (got {code})")
            closed = open(mark).read() if os.path.exists(mark) else ""
            check(closed == "closed\n", f"the sound device was closed once on the way ({closed!r})")
            check(dialog.output() == "", "nothing is written on the way")


def sound_close_hangs(session):
    print("a sound device whose close never returns: the quit path still ends", flush=True)
    if not session.args.sound_close_probe:
        raise Failure("this scenario needs --sound-close-probe")
    for how, code in (("q", 0), (signal.SIGTERM, 128 + signal.SIGTERM)):
        mark = os.path.join(session.scratch, f"hung_{code}")
        with showing(session, windowed=False, SDL_AUDIODRIVER="dummy",
                     MORVANE_SOUND_CLOSE_MARK=mark, MORVANE_SOUND_CLOSE_HANG="1",
                     LD_PRELOAD=session.args.sound_close_probe) as (dialog, show):
            check(show_is_drawing(session, show, f"before_hang_{code}"), "the show is running")
            begun = time.monotonic()
            if how == "q":
                session.key(show, "q", 50, 50)
            else:
                dialog.process.send_signal(how)
            got = wait_exit(session, dialog.process, 15)
            took = time.monotonic() - begun
            check(got == code, f"the program ends with {code} (got {got})")
            check(1.5 <= took <= 6, f"after the device's grace period of 2 s (took {took:.1f} s)")
            closed = open(mark).read() if os.path.exists(mark) else ""
            check(closed == "closed\n", f"the quit path began closing the device ({closed!r})")


def display_goes_away(session):
    print("the X server ends under the show", flush=True)
    server = XServer()  # its own, which this scenario ends
    try:
        own = Session(session.args, server, session.scratch)
        with showing(own, SDL_AUDIODRIVER="dummy") as (dialog, show):
            check(show_is_drawing(own, show, "display_goes_away"), "the show is drawn")
            server.process.kill()
            code = wait_exit(own, dialog.process, 15)
            check(code == 1, f"the program ends with exit code 1 (got {code})")
            lines = dialog.output().splitlines()
            check(lines == ["morvane: the display closed under the show (X I/O error)"],
                  f"and says so in one line ({lines})")
    finally:
        server.stop()


def main():
    return run_scenarios((no_display, game_mode_refused, key_and_resize_storm, window_manager_close,
                          termination_requests, music_never_starts, device_fails_mid_show,
                          sound_close_hangs, display_goes_away), "faults")


if __name__ == "__main__":
    sys.exit(main())
