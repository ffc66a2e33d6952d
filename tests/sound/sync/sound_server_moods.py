#!/usr/bin/env python3
"""The sound server's moods, on a private PulseAudio with a null sink:

- frozen (SIGSTOP) when the program starts, with ALSA's default device
  handed to the server's plug-in as on a desktop: the device list and the
  dialog come within a few seconds, not after SDL's unbounded wait for the
  server (through its own driver or through ALSA); MORVANE and Cancel answer
  within 3 s;
- restarted while the dialog is open: MORVANE finds the sink again and the
  show starts, with no "snd err";
- frozen while the dialog is open: every MORVANE answers "snd err" within a
  few seconds, and the show starts once the server answers again;
- killed, its sink removed, or frozen during the show: the picture goes on,
  and one line on stderr says why the sound stopped.

Prints "list_s frozen VALUE", "dialog_s frozen VALUE", "morvane_s frozen
VALUE", "morvane_default_s frozen VALUE", "cancel_s frozen VALUE",
"morvane_cancel_s frozen VALUE" and
"snd_err_s frozen VALUE" (seconds). Exit code
77 (skip) when PulseAudio or the X tools are missing.
"""
import functools
import os
import signal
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
# The program's whole start with a frozen server: our probe's 2 s, and the
# program and its dialog on a busy machine.
DIALOG_LIMIT_S = 4.5
# The dialog's answer to MORVANE or Cancel with the server frozen: one of our
# 2 s probes at most (the open connection's listing, or a fresh connection;
# nothing else dials the server after that), and the message box.
ANSWER_LIMIT_S = 3.0


def alsa_default_to_the_server(scratch):
    """ALSA's configuration of a desktop with the server's ALSA plug-in
    (libasound2-plugins): the default device is the server. As the
    environment of a client."""
    path = os.path.join(scratch, "asound.conf")
    with open(path, "w") as f:
        f.write("</usr/share/alsa/alsa.conf>\n"
                "pcm.!default { type pulse }\n"
                "ctl.!default { type pulse }\n")
    return {"ALSA_CONFIG_PATH": path}


def answered(session, process, what, began):
    """Seconds from `began` until the dialog answered: a message box, the
    show, or the program's end."""
    while not (session.find_windows("snd err") or session.find_windows(SHOW)
               or process.poll() is not None):
        if time.monotonic() - began > 60:
            raise e2e.Failure(f"{what}: no answer within 60 s")
        time.sleep(0.05)
    took = time.monotonic() - began
    e2e.check(took <= ANSWER_LIMIT_S, f"{what} answers within {ANSWER_LIMIT_S:g} s ({took:.2f} s)")
    return took


def own_lines(dialog):
    return [line for line in dialog.output().splitlines() if line.strip()]


def frozen_at_start(args, session, scratch):
    print("a frozen sound server when the program starts", flush=True)
    server = sync.PulseAudioServer(scratch)
    client_env = dict(server.client_env, **alsa_default_to_the_server(scratch))
    try:
        server.process.send_signal(signal.SIGSTOP)
        began = time.monotonic()
        result = subprocess.run([args.list_devices], env=dict(session.env, **client_env),
                                capture_output=True, text=True, timeout=60)
        listed = time.monotonic() - began
        print(f"list_s frozen {listed:.2f}", flush=True)
        e2e.check(listed <= DIALOG_LIMIT_S - 1, f"the devices are listed within {DIALOG_LIMIT_S - 1:g} s "
                                                f"({listed:.2f} s)")
        # Every device another output could offer would lead to the frozen server.
        e2e.check(result.stdout == "", f"no device is listed ({result.stdout!r})")
        # Cancel pressed while MORVANE for the default device (ALSA's, the
        # frozen server's plug-in, where SDL would wait 30 s) still waits for
        # the server, which ends the program with no "snd err" (first: each
        # client left waiting fills the frozen server's queue of connections,
        # and later ones may be turned away at once); the list as shown; a
        # typed name that is no device, which asks for the default device;
        # Cancel.
        for typed, press, what, key in (("no such device", (e2e.OK, e2e.CANCEL),
                                         "Cancel during MORVANE", "morvane_cancel"),
                                        (None, e2e.OK, "MORVANE", "morvane"),
                                        ("no such device", e2e.OK, "MORVANE for the default device",
                                         "morvane_default"),
                                        (None, e2e.CANCEL, "Cancel", "cancel")):
            began = time.monotonic()
            process, log = session.start(**client_env)
            try:
                window = session.wait_window(session.plan["caption"], timeout=60)
                shown = time.monotonic() - began
                print(f"dialog_s frozen {shown:.2f}", flush=True)
                e2e.check(shown <= DIALOG_LIMIT_S, f"the dialog opens within {DIALOG_LIMIT_S:g} s ({shown:.2f} s)")
                rects = {index: c["rect"] for index, c in enumerate(session.plan["controls"])}
                dialog = e2e.Dialog(process, log, window, session.geometry(window), session.plan["units"],
                                    rects)
                session.wait_drawn(dialog)
                if typed is not None:
                    private.choose(session, dialog, typed)
                presses = press if isinstance(press, tuple) else (press,)
                pressed = time.monotonic()
                session.click(window, *dialog.centre_of(presses[0]))
                for control in presses[1:]:
                    # The next press half a second after the first, while the
                    # program may still wait for the server.
                    session.run("xdotool", "mousemove", "--window", str(window),
                                *map(str, dialog.centre_of(control)))
                    time.sleep(max(0.0, pressed + 0.5 - time.monotonic()))
                    session.run("xdotool", "click", "1")
                took = answered(session, process, what, pressed)
                print(f"{key}_s frozen {took:.2f}", flush=True)
                if presses[-1] == e2e.CANCEL:
                    e2e.check(not session.find_windows("snd err"), f'{what}: no "snd err"')
                    # A short wait for the exit status after the window went.
                    deadline = time.monotonic() + max(0.0, ANSWER_LIMIT_S - took)
                    while process.poll() is None and time.monotonic() < deadline:
                        time.sleep(0.05)
                    e2e.check(process.poll() == 0,
                              f"{what} ends the program within {ANSWER_LIMIT_S:g} s "
                              f"(exit code {process.poll()})")
            finally:
                e2e.stop(process)
                log.close()
    finally:
        server.process.send_signal(signal.SIGCONT)
        server.stop()


def restarted_while_the_dialog_is_open(args, session, scratch):
    print("the sound server restarts while the dialog is open", flush=True)
    server = sync.PulseAudioServer(scratch)
    try:
        with session.open_dialog(**server.client_env) as dialog:
            server.stop()
            server = sync.PulseAudioServer(scratch)  # the same socket, a new server
            session.click(dialog.window, *dialog.centre_of(e2e.OK))
            show = session.wait_window(SHOW, timeout=30)
            e2e.check(not session.find_windows("snd err"), 'no "snd err"')
            e2e.check(e2e.show_is_drawing(session, show, "restarted"), "the show runs")
            sinks = subprocess.run(["pactl", "list", "short", "sink-inputs"],
                                   env=dict(os.environ, **server.client_env),
                                   capture_output=True, text=True, timeout=10).stdout
            e2e.check(sinks.strip() != "", "the new server plays the music")
            e2e.quit_show(session, dialog, show, "q", at=(320, 240))
    finally:
        server.stop()


def frozen_under_the_open_dialog(args, session, scratch):
    print("the sound server freezes while the dialog is open, then thaws", flush=True)
    server = sync.PulseAudioServer(scratch)
    try:
        with session.open_dialog(**server.client_env) as dialog:
            server.process.send_signal(signal.SIGSTOP)
            for attempt in (1, 2):
                began = time.monotonic()
                session.click(dialog.window, *dialog.centre_of(e2e.OK))
                box = session.wait_window("snd err", timeout=30)
                answered = time.monotonic() - began
                print(f"snd_err_s frozen {answered:.2f}", flush=True)
                e2e.check(answered <= ANSWER_LIMIT_S,
                          f'attempt {attempt}: "snd err" within {ANSWER_LIMIT_S:g} s ({answered:.2f} s)')
                session.key(box, "Return", 20, 20)
                session.wait_gone("snd err")
            server.process.send_signal(signal.SIGCONT)
            session.click(dialog.window, *dialog.centre_of(e2e.OK))
            show = session.wait_window(SHOW, timeout=30)
            e2e.check(e2e.show_is_drawing(session, show, "thawed"), "once it answers again, the show starts")
            e2e.quit_show(session, dialog, show, "q", at=(320, 240))
    finally:
        server.process.send_signal(signal.SIGCONT)
        server.stop()


def lost_mid_show(args, session, scratch, how, reason):
    print(f"the sound is lost during the show: {how}", flush=True)
    server = sync.PulseAudioServer(scratch)
    frozen = False
    try:
        with session.open_dialog(**server.client_env) as dialog:
            session.click(dialog.window, *dialog.centre_of(e2e.FULLSCREEN, dx=7))
            session.click(dialog.window, *dialog.centre_of(e2e.OK))
            show = session.wait_window(SHOW, timeout=30)
            time.sleep(1.5)
            e2e.check(own_lines(dialog) == [], f"nothing said while the sound plays ({own_lines(dialog)})")
            if how == "server killed":
                server.process.kill()
                server.process.wait()
            elif how == "sink removed":
                subprocess.run(["pactl", "unload-module", "module-null-sink"], check=True, timeout=10,
                               env=dict(os.environ, **server.client_env))
            else:
                server.process.send_signal(signal.SIGSTOP)
                frozen = True
            deadline = time.monotonic() + 5
            while not own_lines(dialog) and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(0.5)
            e2e.check(dialog.process.poll() is None, "the show goes on")
            lines = own_lines(dialog)
            wanted = f"morvane: the sound stopped ({reason}); the show goes on in silence"
            e2e.check(lines == [wanted], f"one line says why ({lines})")
            e2e.check(e2e.show_is_drawing(session, show, how.replace(" ", "_")), "frames keep coming")
            e2e.quit_show(session, dialog, show, "q", quiet=False, at=(320, 240))
            e2e.check(own_lines(dialog) == [wanted], "nothing more is said on the way out")
    finally:
        if frozen:
            server.process.send_signal(signal.SIGCONT)
        server.stop()


def main():
    lost = [functools.partial(lost_mid_show, how=how, reason=reason)
            for how, reason in (("server killed", "the sound server went away"),
                                ("sink removed", "the sound device was removed"),
                                ("server frozen", "nothing of the music was heard for a second"))]
    return private.run(__doc__.split("\n\n")[0], "moods",
                       [frozen_at_start, restarted_while_the_dialog_is_open,
                        frozen_under_the_open_dialog, *lost])


if __name__ == "__main__":
    sys.exit(main())
