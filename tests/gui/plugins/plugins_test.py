#!/usr/bin/python3
"""Drives tavlo_plugins_probe (the real shell and plugins) inside the private session of
run_probe.sh: Xvfb, a private D-Bus session bus and throw-away HOME/XDG folders.

Usage: run_probe.sh /usr/bin/python3 plugins_test.py PATH/TO/tavlo_plugins_probe

Every wait is bounded; nothing measures time. Exit status 0 only when every check passed."""

import json
import os
import queue
import subprocess
import sys
import threading
import time

import dbus
import dbusmock

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import screen  # noqa: E402
from gui_checks import check, run_checks  # noqa: E402

PROBE = sys.argv[1]
APP_ID = "ai.tavlo.desktop.pluginsprobe"
APP_PATH = "/" + APP_ID.replace(".", "/")
LIMIT = 60  # seconds any single wait may take before the check counts as failed
REDIRECT = "tavlo://auth/callback?code=a%20b&state=x#f"
# The version the probe's build reports (CMakeCache.txt of the build folder the probe is in).
with open(os.path.join(os.path.dirname(PROBE), "../../CMakeCache.txt")) as cache:
    BUILD_VERSION = next(line.split("=", 1)[1].strip() for line in cache if line.startswith("TAVLO_VERSION:"))

class Probe:
    """The first instance: a line protocol over its stdin and stdout."""

    def __init__(self):
        self.process = subprocess.Popen([PROBE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, prefix, limit=LIMIT):
        """The next line starting with `prefix` (other lines are kept in self.seen), or None."""
        deadline = time.monotonic() + limit
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            self.seen.append(line)
            if line.startswith(prefix):
                return line[len(prefix):].lstrip()

    def saw(self, exact):
        """Whether the line `exact` came already (read while waiting for something else) or comes now."""
        return exact in self.seen or self.expect(exact) is not None

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def js(self, body):
        """Runs a function body in the page (awaiting a returned promise); its JSON result or None."""
        self.send("js " + json.dumps(body))
        deadline = time.monotonic() + LIMIT
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return ("error", "no answer")
            if line is None:
                return ("error", "probe ended")
            self.seen.append(line)
            if line.startswith("result "):
                return ("ok", json.loads(line[len("result "):]))
            if line.startswith("error "):
                return ("error", line[len("error "):])

    def count(self, exact):
        return sum(1 for line in self.seen if line == exact)


def second_launch(*args):
    """Starts the probe again, as the desktop would; its exit status and output."""
    try:
        done = subprocess.run([PROBE, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        return None, "did not exit"
    return done.returncode, done.stdout


def open_over_bus(uris):
    """What a D-Bus-activating desktop does with URIs: org.freedesktop.Application.Open."""
    app = dbus.SessionBus().get_object(APP_ID, APP_PATH)
    dbus.Interface(app, "org.freedesktop.Application").Open(dbus.Array(uris, signature="s"),
                                                           dbus.Dictionary({}, signature="sv"))


def notify_calls(mock):
    return [call for call in mock.GetCalls() if str(call[1]) == "Notify"]


# The page's rail background in each look: the colour of the window's whole edge.
RAIL = {"light": (0xf0, 0xf2, 0xed), "dark": (0x15, 0x1c, 0x1f)}
TOLERANCE = 6  # per colour channel: anti-aliasing and rounding, never another colour
CORNERS = 8  # the question's rounded corners show what lies behind it on the screen, black off-screen


def set_look(probe, look):
    return probe.js("document.documentElement.setAttribute('data-theme', %s); return true;" % json.dumps(look))


def frame_ring(probe):
    """The pixels of the window's solid frame (outside its content) on the screen, or the reason there
    are none to look at."""
    probe.send("window-frame")
    line = probe.expect("result ")
    where = json.loads(line) if line else None
    if not where:
        return None, "the probe did not describe its window"
    if not where["solid"]:
        return None, "a compositor draws the frame's shadow outside the visible window: no solid edge"
    if where["x"] is None:
        return None, "the display server keeps the window's position to itself"
    whole = screen.grab(where["x"], where["y"], where["width"], where["height"])
    left, top, width, height = where["content"]
    ring = [whole.pixel(x, y) for y in range(whole.height) for x in range(whole.width)
            if not (left <= x < left + width and top <= y < top + height)]
    return ring, None


def ring_off_colour(probe, look):
    """Pixels of the frame that are not the look's rail colour (waiting for the frame to take the look),
    or the reason the frame has no solid edge."""
    off, reason = None, None
    for _ in range(50):  # bounded: the look reaches the frame within a few main-loop turns
        ring, reason = frame_ring(probe)
        if ring is None:
            return None, reason
        off = [p for p in ring if max(abs(a - b) for a, b in zip(p, RAIL[look])) > TOLERANCE]
        if not off:
            break
        time.sleep(0.1)
    return off, None


def check_frame_edges(probe, when):
    for look in ("light", "dark"):
        set_look(probe, look)
        off, reason = ring_off_colour(probe, look)
        if off is None:
            print("SKIP  the frame's edge %s, %s look: %s" % (when, look, reason), flush=True)
            continue
        check("the frame's edge %s is the %s look's rail colour" % (when, look), not off,
              "%d pixels, e.g. %s" % (len(off), sorted(set(off))[:5]))


def question_on_screen(probe):
    """The permission question as GTK draws it off-screen and the same area on the screen, cropped to
    its content (the shadow around it shows what lies behind). GTK draws it again at each look: it
    shows its unfocused look until the compositor gives it the focus, which may come after the first."""
    drawn_path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "question.png")
    screen.park_pointer()
    drawn = shown = None
    # Bounded, with room for a compositor that draws late while the whole suite runs in parallel (a
    # headless weston took over 5 s once).
    for _ in range(200):
        probe.send("draw-question " + drawn_path)
        line = probe.expect("result ")
        where = json.loads(line) if line else None
        if where:
            left, top, width, height = where["content"]
            drawn = screen.load_png(drawn_path).crop(left, top, width, height)
            if where["x"] is not None:
                shown = screen.grab(where["x"] + left, where["y"] + top, width, height)
            else:
                found = screen.find(drawn, screen.grab(0, 0, *screen.screen_size()), CORNERS)
                shown = screen.grab(found[0], found[1], width, height) if found else None
            if shown and screen.differing(drawn, shown, TOLERANCE, CORNERS) == 0:
                break
        time.sleep(0.1)
    return drawn, shown


def check_question_draws(probe):
    """The real permission question shows on the screen as GTK draws it, and the frame keeps its edge
    while it holds the window."""
    probe.send("ask-real")
    probe.expect("result")
    drawn, shown = question_on_screen(probe)
    check("the permission question is up", drawn is not None)
    if drawn is not None:
        check("the permission question on the screen is not one flat colour",
              shown is not None and len(shown.colours()) > 8, shown and len(shown.colours()))
        check("the permission question on the screen is what GTK draws",
              shown is not None and screen.differing(drawn, shown, TOLERANCE, CORNERS) == 0,
              shown and screen.differing(drawn, shown, TOLERANCE, CORNERS))
    check_frame_edges(probe, "while the question is open")
    probe.send("answer-question denied")
    check("the question takes its answer", probe.expect("answered") == "denied", probe.seen[-3:])
    set_look(probe, "light")


def main():
    # TAVLO_GUI_COMPOSITOR=1: an X11 desktop with a compositing manager (GTK then draws shadows and
    # gives its windows an alpha channel).
    compositor = None
    if os.environ.get("TAVLO_GUI_COMPOSITOR") == "1" and not screen.WAYLAND:
        compositor = subprocess.Popen(["xcompmgr", "-n"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        managed = any(screen.composited() or time.sleep(0.1) for _ in range(50))  # bounded
        check("the compositing manager runs", managed)
    daemon, daemon_object = dbusmock.DBusTestCase.spawn_server_template("notification_daemon", {},
                                                                        stdout=subprocess.DEVNULL)
    mock = dbus.Interface(daemon_object, dbusmock.MOCK_IFACE)
    first = Probe()
    pid = first.expect("ready")
    check("the first launch opens its window", pid is not None, first.seen)
    if pid is None:
        return

    # Single instance: a later launch without URLs focuses the window "main" and exits.
    first.send("steal-focus")
    first.expect("decoy")
    lost = first.expect("active 0", limit=10)
    status, output = second_launch()
    check("a second launch exits successfully", status == 0, (status, output))
    check("a second launch opens no window of its own", "ready" not in (output or ""), output)
    if screen.WAYLAND and "xdg_activation_v1" not in screen.wayland_globals():
        # A Wayland client raises its window only with an activation token the compositor honours.
        print("SKIP  a second launch focuses the first instance's window: this compositor offers no "
              "xdg-activation", flush=True)
    elif lost is not None:
        check("a second launch focuses the first instance's window", first.expect("active 1") is not None, first.seen)
    else:
        check("the decoy window took the focus (precondition)", False, first.seen)

    # Deep links: events of the sign-in handler tell whether a notice reached it.
    outcome = first.js("window.__authErrors = []; "
                       "window.__TAVLO_BRIDGE__.listen('auth:error', (m) => window.__authErrors.push(m)); return true;")
    check("the page listens for auth:error", outcome == ("ok", True), outcome)

    open_over_bus(["tavlo://auth/callback?code=c&state=x", "tavlo://bad host/"])
    notice = first.expect("deep-link")
    check("a notice with an invalid URL is delivered as one notice",
          notice is not None and json.loads(notice) == ["tavlo://auth/callback?code=c&state=x", "tavlo://bad host/"],
          notice)
    first.expect("pending")

    status, output = second_launch(REDIRECT)
    check("a second launch with a URL exits successfully", status == 0, (status, output))
    notice = first.expect("deep-link")
    check("the running instance receives the URL text exactly", notice == json.dumps([REDIRECT]), notice)
    first.expect("pending")
    outcome = first.js("await new Promise((r) => setTimeout(r, 0)); return window.__authErrors;")
    # Only the second notice reached the sign-in handler (its state is not the pending one's); the
    # first was dropped whole although its first URL was valid.
    check("a malformed notice is dropped whole; a valid one reaches the sign-in handler",
          outcome == ("ok", ["sign-in callback failed a security check (state mismatch)"]), outcome)

    # Arguments are never options, and only URLs of the configured scheme are deep links: the next
    # notice after this launch is the one of the launch that follows it.
    status, output = second_launch("--help", "/some/file", "https://a.example/")
    check("a second launch with other arguments exits successfully", status == 0, (status, output))
    status, output = second_launch("TAVLO://auth/next")
    notice = first.expect("deep-link")
    check("arguments other than tavlo URLs are no deep link", notice == json.dumps(["TAVLO://auth/next"]), notice)
    first.expect("pending")

    # Link interception: (target, modifiers, url, expected to open).
    cases = [
        ("_blank", {}, "https://a.example/1", True),
        ("_blank", {}, "http://a.example/2", True),
        ("_blank", {}, "mailto:someone@example.com", True),
        ("_blank", {}, "tel:+15550100", True),
        ("_blank", {}, "ftp://a.example/3", False),
        ("_blank", {}, "file:///etc/hostname", False),
        ("", {}, "https://a.example/4", False),
        ("", {"ctrlKey": True}, "https://a.example/5", True),
        ("", {"shiftKey": True}, "https://a.example/6", True),
        ("_self", {"ctrlKey": True}, "mailto:other@example.com", True),
        ("_blank", {"metaKey": True}, "https://a.example/7", False),
        ("_blank", {"altKey": True}, "https://a.example/8", False),
        ("_blank", {"button": 1}, "https://a.example/9", False),
        ("_blank", {"handled": True}, "https://a.example/10", False),
        ("_blank", {"nested": True}, "https://a.example/11", True),
        ("", {"ctrlKey": True}, "tavlo://auth/callback?code=1", False),
    ]
    script = """
      const cases = %s;
      // Runs after the interception (registered later, on the same window): keeps the test page in place.
      window.addEventListener('click', (e) => e.preventDefault());
      const outcome = [];
      for (const [target, options, url] of cases) {
        const link = document.createElement('a');
        link.href = url;
        if (target) link.target = target;
        link.textContent = 'link';
        let clicked = link;
        if (options.nested) { clicked = document.createElement('span'); link.appendChild(clicked); }
        if (options.handled) link.addEventListener('click', (e) => e.preventDefault());
        document.body.appendChild(link);
        const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true,
          button: options.button || 0, ctrlKey: !!options.ctrlKey, shiftKey: !!options.shiftKey,
          metaKey: !!options.metaKey, altKey: !!options.altKey });
        clicked.dispatchEvent(event);
        link.remove();
      }
      // A last link that must open: once it arrives, every earlier one has been handled.
      const last = document.createElement('a');
      last.href = 'https://sentinel.example/'; last.target = '_blank';
      document.body.appendChild(last);
      last.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
      last.remove();
      return true;
    """ % json.dumps([[t, o, u] for t, o, u, _ in cases])
    outcome = first.js(script)
    check("the link table runs in the page", outcome == ("ok", True), outcome)
    first.saw("opened https://sentinel.example/")
    opened = [line[len("opened "):] for line in first.seen if line.startswith("opened ")]
    expected = [u for _, _, u, yes in cases if yes] + ["https://sentinel.example/"]
    check("link interception opens exactly the expected links, in order", opened == expected,
          {"opened": opened, "expected": expected})

    # The open panel: the upload filter finds upper-case extensions; cancel answers null.
    first.send("js " + json.dumps("window.__picked = window.__TAVLO_BRIDGE__.invoke('plugin:dialog|open', {options: {"
               "multiple: true, filters: [{name: 'PDF, Word, Excel, PowerPoint, TXT, CSV', extensions: ['pdf', 'docx', "
               "'xls', 'xlsx', 'pptx', 'txt', 'csv']}]}}); return true;"))
    first.expect("result")
    info = None
    for _ in range(50):
        first.send("dialog-check REPORT.PDF")
        line = first.expect("", limit=LIMIT)
        if line and line.startswith("result "):
            info = json.loads(line[len("result "):])
            break
        time.sleep(0.1)  # the panel is not up yet: ask again (bounded by the loop)
    check("the open panel allows several files and its filter takes REPORT.PDF",
          info == {"filters": [{"name": "PDF, Word, Excel, PowerPoint, TXT, CSV", "passes": True}], "multiple": True},
          info)
    outcome = first.js("return await window.__picked;")
    check("a cancelled open panel answers null", outcome == ("ok", None), outcome)
    # Choosing a file answers its absolute path (an upper-case extension passes the upload filter).
    folder = os.path.join(os.environ["HOME"], "to upload")
    os.makedirs(folder, exist_ok=True)
    files = [os.path.join(folder, "Q3 REPORT.PDF")]
    for path in files:
        open(path, "w").close()
    first.send("js " + json.dumps("window.__picked = window.__TAVLO_BRIDGE__.invoke('plugin:dialog|open', {options: {"
               "multiple: true, filters: [{name: 'PDF, Word, Excel, PowerPoint, TXT, CSV', extensions: ['pdf', 'docx', "
               "'xls', 'xlsx', 'pptx', 'txt', 'csv']}]}}); return true;"))
    first.expect("result")
    for _ in range(50):
        first.send("dialog-choose " + json.dumps(files))
        if first.expect("", limit=LIMIT) == "result true":
            break
        time.sleep(0.1)  # the panel is not up yet: ask again (bounded by the loop)
    outcome = first.js("return await window.__picked;")
    check("the open panel answers the chosen file's absolute path in a list",
          outcome == ("ok", files), outcome)
    # Only what the panel answered may be read for an upload: another file fails unread; the chosen
    # one is read and fails later, at the service call (nothing serves the loopback port).
    other = os.path.join(folder, "not chosen.txt")
    open(other, "w").close()
    outcome = first.js("return await window.__TAVLO_BRIDGE__.invoke('documents_upload', {projectUuid: 'p', paths: %s});"
                       % json.dumps([other, files[0]]))
    refused, read = outcome[1]["failures"] if outcome[0] == "ok" and len(outcome[1]["failures"]) == 2 else ({}, {})
    check("an upload reads only files chosen in the open panel",
          refused == {"name": "not chosen.txt", "error": "Could not read not chosen.txt: not chosen in the open panel"}
          and read.get("name") == "Q3 REPORT.PDF" and read.get("error", "").startswith("request failed"), outcome)

    outcome = first.js("try { await window.__TAVLO_BRIDGE__.invoke('plugin:dialog|message', {}); return 'ran'; }"
                       " catch (e) { return String(e); }")
    check("the dialog's message command is refused", outcome[0] == "ok" and "not allowed" in str(outcome[1]), outcome)

    # Notifications: a denied permission is asked once and stays denied, also after a restart.
    first.send("answer denied")
    first.expect("result")
    outcome = first.js("return await Notification.requestPermission();")
    check("the first permission request asks and is denied", outcome == ("ok", "denied") and first.count("asked") == 1,
          (outcome, first.seen))
    outcome = first.js("return await Notification.requestPermission();")
    check("a denied permission is not asked again", outcome == ("ok", "denied") and first.count("asked") == 1,
          (outcome, first.seen))
    outcome = first.js("return await window.__TAVLO_BRIDGE__.invoke('plugin:notification|is_permission_granted', {});")
    check("is_permission_granted answers false once denied", outcome == ("ok", False), outcome)

    # Process restart: the same process starts again and owns the single-instance name.
    # No answer is awaited: the page may be gone before the call's answer reaches it.
    restart = "js " + json.dumps("window.__TAVLO_BRIDGE__.invoke('plugin:process|restart', {}); return true;")
    first.send(restart)
    again = first.expect("ready")
    check("restart starts the application again in place", again == pid, (again, pid))
    outcome = first.js("return [Notification.permission, await Notification.requestPermission()];")
    check("after a restart the permission is still denied without asking",
          outcome[0] == "ok" and outcome[1][0] in ("default", "denied") and outcome[1][1] == "denied"
          and first.count("asked") == 1, (outcome, first.seen))
    status, output = second_launch()
    check("after a restart a second launch is handed to the restarted instance",
          status == 0 and "ready" not in (output or ""), (status, output))
    outcome = first.js("return await window.__TAVLO_BRIDGE__.invoke('plugin:app|version', {});")
    check("the app plugin answers the build's version", outcome[0] == "ok" and outcome[1] == BUILD_VERSION, outcome)
    outcome = first.js("try { await window.__TAVLO_BRIDGE__.invoke('plugin:process|exit', {}); return 'ran'; }"
                       " catch (e) { return String(e); }")
    check("the process plugin's exit is refused", outcome[0] == "ok" and "not allowed" in str(outcome[1]), outcome)

    # Granted: title and body reach the desktop's notification service.
    data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
    os.remove(os.path.join(data_home, APP_ID, "notification-permission.json"))
    first.send(restart)
    check("a second restart works too", first.expect("ready") == pid, first.seen[-5:])
    first.send("answer granted")
    first.expect("result")
    outcome = first.js("return await Notification.requestPermission();")
    check("a granted permission is granted", outcome == ("ok", "granted") and first.count("asked") == 2,
          (outcome, first.seen))
    outcome = first.js("new Notification('Research ready', { body: 'Q3 review \u2014 Acme is ready to read.' }); return true;")
    calls = []
    for _ in range(100):
        calls = notify_calls(mock)
        if calls:
            break
        time.sleep(0.1)  # bounded by the loop
    shown = [(str(call[2][3]), str(call[2][4])) for call in calls]
    check("title and body arrive at the notification service",
          shown == [("Research ready", "Q3 review \u2014 Acme is ready to read.")], shown)

    # A grant is remembered too: after a restart the page may notify at once, without asking.
    first.send(restart)
    check("a third restart works", first.expect("ready") == pid, first.seen[-5:])
    outcome = first.js("return Notification.permission;")
    check("after a restart a granted permission reads granted", outcome == ("ok", "granted"), outcome)
    first.js("new Notification('Tavlo update available', { body: 'Version 1.2.3 is ready to install.' }); return true;")
    for _ in range(100):
        calls = notify_calls(mock)
        if len(calls) >= 2:
            break
        time.sleep(0.1)  # bounded by the loop
    shown = [(str(call[2][3]), str(call[2][4])) for call in calls]
    check("after a restart notifications arrive without a new question",
          shown[1:] == [("Tavlo update available", "Version 1.2.3 is ready to install.")] and first.count("asked") == 2,
          (shown, first.count("asked")))

    # The frame's edge in both looks, and the real permission question on the screen.
    check_frame_edges(first, "with no dialog open")
    check_question_draws(first)

    first.send("quit")
    try:
        first.process.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        first.process.kill()
    daemon.terminate()
    daemon.wait()
    if compositor:
        compositor.terminate()
        compositor.wait()


run_checks(main)
