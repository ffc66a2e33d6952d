"""What the tests of the program's dialog on a private sound server share:
their command line, the X server and scratch folder around the scenarios,
and choosing a device in the dialog as a viewer may."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "app"))
import end_to_end as e2e  # noqa: E402
import picture_sound_sync as sync  # noqa: E402  (the private server)

SKIP = 77


def choose(session, dialog, name):
    """Types a device's name into the list's field, as a viewer may."""
    x, y, _w, h = dialog.rects[e2e.DEVICES]
    session.click(dialog.window, x + 10, y + h // 2)
    session.run("xdotool", "key", "ctrl+a")
    session.run("xdotool", "type", "--delay", "30", name)
    time.sleep(0.3)


def run(description, name, scenarios):
    """Parses the command line, then runs each scenario(args, session,
    scratch) on an X server and in a scratch folder of their own. Returns
    the exit code: 0 passed, 1 failed, 77 (skip) when PulseAudio or the X
    tools are missing."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True)
    parser.add_argument("--dialog-plan", required=True)
    parser.add_argument("--list-devices", required=True, help="list_devices, the library's device list")
    parser.add_argument("--shots", default=None)
    args = parser.parse_args()
    # SDL's variable would choose SDL's output instead of the server's.
    os.environ.pop("SDL_AUDIODRIVER", None)
    for tool in ("pulseaudio", "pactl", "Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed", flush=True)
            return SKIP
    scratch = tempfile.mkdtemp(prefix=f"morvane-{name}-")
    args.shots = args.shots or scratch
    os.makedirs(args.shots, exist_ok=True)
    x_server = e2e.XServer()
    try:
        session = e2e.Session(args, x_server, scratch)
        for scenario in scenarios:
            scenario(args, session, scratch)
        print("all scenarios passed", flush=True)
        return 0
    except (e2e.Failure, sync.Unavailable) as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        x_server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
