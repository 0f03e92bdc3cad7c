#!/usr/bin/python3
"""Hears, on the desktop's accessibility bus, what the program tells screen readers.

Run inside a session bus of its own and a display (the CTest test does:
xvfb-run -a dbus-run-session -- listen.py PROBE). It starts the accessibility
bus (at-spi2-core), listens with pyatspi as a screen reader does, starts PROBE
with Qt's bridge on, and has it make each announcement in turn; each must
arrive as the events a screen reader speaks, from an object of the right
role carrying the words: a notification appearing, which screen readers
speak wherever the focus is. Exits 0 when every one arrived.
"""

import os
import queue
import subprocess
import sys
import threading
import time

NOT_SAVED = "Not saved"
FIVE = "5 minutes left. When the time is up, your answers are handed in by themselves."
ONE = "1 minute left. When the time is up, your answers are handed in by themselves."

SHOWING = "object:state-changed:showing"
RENAMED = "object:property-change:accessible-name"

# Each step the probe takes, and the events it must cause: (event, role, name).
STEPS = [
    ("notice", [(SHOWING, "notification", "Handed in. Well done.")]),
    ("form", [(SHOWING, "notification", "Wrong email or password.")]),
    ("form-changed", [(RENAMED, "notification", "Enter the code from your email."),
                      (SHOWING, "notification", "Enter the code from your email.")]),
    ("time-5", [(SHOWING, "notification", FIVE)]),
    ("time-1", [(RENAMED, "notification", ONE), (SHOWING, "notification", ONE)]),
    ("not-saved", [(RENAMED, "status bar", NOT_SAVED), (SHOWING, "notification", NOT_SAVED)]),
    ("clock", [(SHOWING, "notification", "Less than 2 minutes left.")]),
    ("loaded", [(SHOWING, "notification", "Loaded")]),
]

# Steps that must say nothing: an answer being saved goes by quietly, and a
# line that was never marked appears as a plain label, which screen readers
# pass over (so what the steps above hear is the program's doing).
# Each: what must not be heard, and what is heard instead (None: nothing).
QUIET = [
    ("saving", (SHOWING, "notification", "Saving..."), None),
    ("unmarked", (SHOWING, "notification", "A line nobody marked."), (SHOWING, "label", "A line nobody marked.")),
]

WAIT_SECONDS = 15
QUIET_SECONDS = 1.5


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def start_accessibility_bus():
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        asked = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True)
        address = asked.stdout.strip()
        if asked.returncode == 0 and address:
            return launcher, address
        time.sleep(0.1)
    launcher.kill()
    fail("the accessibility bus did not start")


def main():
    if len(sys.argv) != 2:
        fail("usage: listen.py PROBE")
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ or "DISPLAY" not in os.environ:
        fail("needs a session bus and a display (run through xvfb-run -a dbus-run-session)")
    launcher, address = start_accessibility_bus()
    # pyatspi finds the bus here, before it first connects. The probe finds it
    # as programs do, through the session bus: Qt 6.4's bridge never turns on
    # when given the address in this variable.
    probe_environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    os.environ["AT_SPI_BUS_ADDRESS"] = address

    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi

    heard = []

    def on_event(event):
        if event.type.startswith(SHOWING) and event.detail1 != 1:
            return
        try:
            source = event.source
            heard.append((event.type, source.getRoleName(), source.name or ""))
        except Exception as error:  # the object went before it could be asked
            heard.append((event.type, "?", "<%s>" % error))

    pyatspi.Registry.registerEventListener(on_event, SHOWING, RENAMED)
    # Asking for the desktop starts the registry, which the probe joins.
    pyatspi.Registry.getDesktop(0)

    probe = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                             env=probe_environment)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(line.strip()) for line in probe.stdout], daemon=True).start()
    context = GLib.MainContext.default()

    def run_until(done, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while not done() and time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)
        return done()

    said = []

    def probe_said(text):
        while not lines.empty():
            said.append(lines.get_nowait())
        return text in said

    try:
        if not run_until(lambda: probe_said("ready")):
            fail("the probe did not start")
        # Time for Qt's bridge to join the bus and learn who listens.
        run_until(lambda: False, 1.0)
        failures = []
        for step, wanted in STEPS:
            heard.clear()
            probe.stdin.write(step + "\n")
            probe.stdin.flush()
            missing = lambda: [w for w in wanted if w not in heard]
            if run_until(lambda: not missing()):
                print("ok   %-13s %s" % (step, "; ".join("%s %s: %s" % (e.split(":")[-1], r, n)
                                                       for e, r, n in wanted)), flush=True)
            else:
                failures.append(step)
                print("FAIL %-13s missing %s; heard %s" % (step, missing(), heard), flush=True)
        for step, unwanted, instead in QUIET:
            heard.clear()
            probe.stdin.write(step + "\n")
            probe.stdin.flush()
            if run_until(lambda: unwanted in heard, QUIET_SECONDS):
                failures.append(step)
                print("FAIL %-13s said %s" % (step, unwanted), flush=True)
            elif not run_until(lambda: probe_said("done " + step)):
                failures.append(step)
                print("FAIL %-13s the probe did not take the step" % step, flush=True)
            elif instead and instead not in heard:
                failures.append(step)
                print("FAIL %-13s missing %s; heard %s" % (step, instead, heard), flush=True)
            else:
                print("ok   %-13s nothing said%s" % (step, " (heard as a %s)" % instead[1] if instead else ""),
                      flush=True)
        if failures:
            fail("not as it should be on the bus: " + ", ".join(failures))
        print("every announcement reached the accessibility bus", flush=True)
    finally:
        probe.stdin.close()
        try:
            probe.wait(5)
        except subprocess.TimeoutExpired:
            probe.kill()
        launcher.terminate()


if __name__ == "__main__":
    main()
