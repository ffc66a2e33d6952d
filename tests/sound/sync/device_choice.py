#!/usr/bin/env python3
"""The device chosen in the dialog is the one that plays, on a private
PulseAudio with null sinks of our own:

- a device unplugged while the dialog is open: MORVANE with it answers
  "snd err"; the next device chosen then is the one the music plays on, not
  one that moved into its place in the list;
- two sinks with the same description: the list shows two entries a viewer
  can tell apart, and the second one chosen plays on the second sink.

The device is chosen as a viewer would by keyboard: its name typed into the
list's field. Exit code 77 (skip) when PulseAudio or the X tools are missing.
"""
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no caches in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "app"))
import dialog_on_private_server as private  # noqa: E402
import end_to_end as e2e  # noqa: E402
import picture_sound_sync as sync  # noqa: E402  (the private server)

SHOW = "MORVANE::ZELTAK"


class Server:
    """A private PulseAudio and pactl on it."""

    def __init__(self, scratch):
        self.pulse = sync.PulseAudioServer(scratch)
        self.env = dict(os.environ, **self.pulse.client_env)

    def pactl(self, *arguments):
        return subprocess.run(["pactl", *arguments], env=self.env, capture_output=True, text=True,
                              check=True, timeout=10).stdout

    def add_sink(self, name, description):
        """Loads a null sink; returns its module's index, to unplug it by."""
        return self.pactl("load-module", "module-null-sink", f"sink_name={name}",
                          f"sink_properties=\"device.description='{description}'\"").strip()

    def sinks_playing(self):
        """The names of the sinks that a stream plays on."""
        by_index = {}
        for line in self.pactl("list", "short", "sinks").splitlines():
            fields = line.split("\t")
            by_index[fields[0]] = fields[1]
        return sorted(by_index.get(line.split("\t")[1], "?")
                      for line in self.pactl("list", "short", "sink-inputs").splitlines() if line)

    def stop(self):
        self.pulse.stop()


def listed(args, server):
    result = subprocess.run([args.list_devices], env=server.env, capture_output=True, text=True,
                            timeout=30)
    e2e.check(result.returncode == 0, f"the devices are listed ({result.stderr.strip()!r})")
    return result.stdout.splitlines()


def press_morvane(session, dialog):
    session.click(dialog.window, *dialog.centre_of(e2e.OK))


def plays_on(session, dialog, server, sink):
    """MORVANE starts the show and its music plays on `sink` alone."""
    press_morvane(session, dialog)
    show = session.wait_window(SHOW, timeout=30)
    e2e.check(not session.find_windows("snd err"), 'no "snd err"')
    deadline = time.monotonic() + 10
    while not (playing := server.sinks_playing()) and time.monotonic() < deadline:
        time.sleep(0.1)
    e2e.check(playing == [sink], f"the music plays on {sink} ({playing})")
    e2e.quit_show(session, dialog, show, "q", at=(320, 240))


def unplugged_under_the_open_dialog(args, session, scratch):
    print("a device unplugged while the dialog is open, then another chosen", flush=True)
    for chosen in ("Bravo", "Charlie"):
        server = Server(scratch)
        try:
            modules = {name: server.add_sink(name.lower(), name) for name in ("Alpha", "Bravo", "Charlie")}
            with session.open_dialog(**server.pulse.client_env) as dialog:
                server.pactl("unload-module", modules["Alpha"])
                private.choose(session, dialog, "Alpha")
                press_morvane(session, dialog)
                box = session.wait_window("snd err", timeout=15)
                e2e.check(not server.sinks_playing(), "nothing plays")
                session.key(box, "Return", 20, 20)
                session.wait_gone("snd err")
                private.choose(session, dialog, chosen)
                plays_on(session, dialog, server, chosen.lower())
        finally:
            server.stop()


def two_sinks_alike(args, session, scratch):
    print("two sinks with the same description", flush=True)
    server = Server(scratch)
    try:
        server.add_sink("twin_one", "Twin Speakers")
        server.add_sink("twin_two", "Twin Speakers")
        names = listed(args, server)
        e2e.check(len(set(names)) == len(names), f"every entry of the list has a name of its own ({names})")
        twins = [name for name in names if name.startswith("Twin Speakers")]
        e2e.check(twins == ["Twin Speakers", "Twin Speakers (2)"], f"the two are told apart ({twins})")
        for entry, sink in (("Twin Speakers (2)", "twin_two"), ("Twin Speakers", "twin_one")):
            with session.open_dialog(**server.pulse.client_env) as dialog:
                private.choose(session, dialog, entry)
                plays_on(session, dialog, server, sink)
    finally:
        server.stop()


def main():
    return private.run(__doc__.split("\n\n")[0], "devices",
                       [unplugged_under_the_open_dialog, two_sinks_alike])


if __name__ == "__main__":
    sys.exit(main())
