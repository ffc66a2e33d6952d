#!/usr/bin/env python3
"""The demo itself left running on an X server of its own: prints its resident
memory every half minute, then quits it with q and checks the exit code and
that nothing was written to its output. Not part of the test run.

    demo_soak.py --program build/app/morvane --dialog-plan build/tests/platform/morvane-dialog-plan \
                 --close-request build/tests/platform/x11_close_request --seconds 600
"""
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import Failure, on_own_server, quit_show  # noqa: E402
from fault_tests import showing  # noqa: E402


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--dialog-plan", required=True)
    parser.add_argument("--close-request", required=True)
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--shots", default=tempfile.gettempdir())
    args = parser.parse_args()
    return on_own_server(args, "soak", lambda session: soak(session, args.seconds))


def soak(session, seconds):
    with showing(session, SDL_AUDIODRIVER="dummy") as (dialog, show):
        began = time.monotonic()
        samples = []
        print("seconds  rss_kib", flush=True)
        while time.monotonic() - began < seconds:
            time.sleep(min(30, max(1, seconds - (time.monotonic() - began))))
            if dialog.process.poll() is not None:
                raise Failure(f"the demo ended by itself with {dialog.process.returncode}")
            rss = resident_kib(dialog.process.pid)
            samples.append((time.monotonic() - began, rss))
            print(f"{samples[-1][0]:7.0f}  {rss}", flush=True)
        after_minute = [rss for t, rss in samples if t >= 60]
        if after_minute:
            print(f"rss_growth_after_first_minute_kib {max(after_minute) - after_minute[0]}")
        quit_show(session, dialog, show, "q")


if __name__ == "__main__":
    sys.exit(main())
