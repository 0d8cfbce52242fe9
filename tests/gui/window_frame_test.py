#!/usr/bin/python3
"""The application's one title bar in its real window, under a small window manager (openbox): the
page's strip drags the window and maximises it on a double click, and the window buttons laid over
the strip sit on the side the desktop's button layout names and minimise, maximise and close.

Usage (inside run_probe.sh, on a screen larger than the window):
    run_probe.sh /usr/bin/python3 window_frame_test.py PATH/TO/tavlo

Two runs of the application: signed out (the sign-in screen's strip) with the buttons on the left,
and signed in (the frame's title strip, tokens put in the private keyring first) with the buttons on
the right. The maximise button's accessible name (AT-SPI) and icon (its pixels) must follow
the window's state after every change, and the visible window's minimum must be 960 x 600.

Under run_probe.sh --wayland the app is a pure Wayland client on a nested weston (main_wayland):
the same buttons, minimum size, maximise state, strip drag and double click, read from the app's
protocol log, its accessibility tree and the screen's pixels. X11-only there, by nature: the window
manager's own frame extents (no such thing on Wayland) and a read-back of the minimised state. Every wait is bounded; nothing measures time. Exit status 0 only when every check passed."""

import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility  # noqa: E402
import screen  # noqa: E402
from gui_checks import check, run_checks  # noqa: E402

APP = sys.argv[1]
LIMIT = 60  # seconds any single wait may take before the check counts as failed

# The strip is the page's titlebar token (2.25rem); the buttons are 28 px squares 4 px apart, 8 px
# in from the strip's end (window_frame.cpp).
STRIP_MIDDLE = 18
BUTTON_PITCH = 32
FIRST_BUTTON_CENTRE = 8 + 14
WINDOW_WIDTH = 1280  # the configured size, which the window keeps when restored

def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def wait_for(condition, limit=LIMIT, step=0.2):
    """condition() until it gives something true, or None once `limit` seconds have passed."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def window_state(wid):
    return run("xprop", "-id", wid, "_NET_WM_STATE")


def maximized(wid):
    return "_NET_WM_STATE_MAXIMIZED_VERT" in window_state(wid)


def geometry(wid):
    """Position and size of the page inside the X window, once the window has stopped moving. The
    client-side frame around the page is a shadow (its extents are a window property) where a
    compositor runs, else a solid border as wide on every side, none while maximised."""
    def outer():
        values = {}
        for line in run("xdotool", "getwindowgeometry", "--shell", wid).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values

    previous = None
    for _ in range(50):  # bounded: a window settles within a few readings
        values = outer()
        if values == previous:
            break
        previous = values
        time.sleep(0.1)
    extents = run("xprop", "-id", wid, "_GTK_FRAME_EXTENTS").partition("=")[2]
    if extents.strip():
        left, right, top, bottom = [int(v) for v in extents.split(",")]
    else:
        border = 0 if maximized(wid) else (values["WIDTH"] - WINDOW_WIDTH) // 2
        left = right = top = bottom = border
    return {"x": values["X"] + left, "y": values["Y"] + top,
            "width": values["WIDTH"] - left - right, "height": values["HEIGHT"] - top - bottom}


def click(x, y, repeat=1):
    # Presses closer together than the desktop's double-click time (400 ms by default) would count
    # as one series with the previous gesture's; a hand leaves that much time between gestures.
    time.sleep(0.5)
    run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(repeat), "--delay", "80", "1")


def drag(x, y, dx, dy):
    """Press, move in small steps with the button held (as a hand does), let go."""
    time.sleep(0.5)  # a new gesture, as in click()
    steps = ["mousemove", str(x), str(y), "mousedown", "1"]
    # Unhurried steps: the move starts only once the page has seen the pointer move with the button held,
    # which on a loaded machine can take a while.
    for i in range(1, 11):
        steps += ["mousemove", str(x + dx * i // 10), str(y + dy * i // 10), "sleep", "0.1"]
    run("xdotool", *steps, "mouseup", "1")


def button_centre(wid, side, index, count):
    """Screen position of button `index` of `count` on `side` of the strip."""
    page = geometry(wid)
    if side == "left":
        x = page["x"] + FIRST_BUTTON_CENTRE + index * BUTTON_PITCH
    else:
        x = page["x"] + page["width"] - FIRST_BUTTON_CENTRE - (count - 1 - index) * BUTTON_PITCH
    return x, page["y"] + STRIP_MIDDLE


def pixel(x, y):
    """The screen's colour at (x, y) as "#rrggbb"."""
    import gi
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
    shot = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1)
    return "#%02x%02x%02x" % tuple(shot.get_pixels()[:3])


def set_button_layout(layout):
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "gtk-3.0")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "settings.ini"), "w") as settings:
        settings.write("[Settings]\ngtk-decoration-layout=%s\n" % layout)


def store_tokens():
    """A session in the private keyring, as a sign-in leaves it (valid for a day)."""
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    schema = Secret.Schema.new("ai.tavlo.desktop.Tokens", Secret.SchemaFlags.NONE,
                               {"service": Secret.SchemaAttributeType.STRING,
                                "account": Secret.SchemaAttributeType.STRING})
    tokens = {"access_token": "test-access", "refresh_token": "test-refresh", "expires_at": int(time.time()) + 86400}
    return Secret.password_store_sync(schema, {"service": "ai.tavlo.desktop", "account": "oauth-tokens"},
                                      Secret.COLLECTION_DEFAULT, "Tavlo sign-in", json.dumps(tokens), None)


def start_app():
    app = subprocess.Popen([APP], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=accessibility.app_environment())
    found = wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(app.pid)).split())
    return app, (found[-1] if found else None)


def maximize_control(app, wid, side, order, strip_x):
    """The maximise button's accessible name and its pixels (the pointer elsewhere, so no hover)."""
    page = geometry(wid)
    run("xdotool", "mousemove", str(page["x"] + strip_x), str(page["y"] + STRIP_MIDDLE))
    x, y = button_centre(wid, side, order.index("maximize"), len(order))
    time.sleep(0.3)  # the hover fades; the control's own picture is what is compared
    names = accessibility.window_button_names(app.pid)
    shown = [n for n in names if n in ("Maximize", "Restore")]
    return (shown[0] if len(shown) == 1 else names), screen.grab(x - 10, y - 10, 20, 20)


def check_maximize_control(name, app, wid, side, order, strip_x, restored_look, maximized_now):
    """The maximise button names and shows the state the window is in after the last change."""
    want = "Restore" if maximized_now else "Maximize"
    label, look = None, None
    for _ in range(25):  # bounded: the control follows the state change within a few main-loop turns
        label, look = maximize_control(app, wid, side, order, strip_x)
        same_picture = screen.differing(look, restored_look, 8) == 0
        if label == want and same_picture != maximized_now:
            break
        time.sleep(0.2)
    check(name + ": its accessible name reads " + want, label == want, label)
    check(name + ": its icon shows " + ("restore" if maximized_now else "maximise"),
          (screen.differing(look, restored_look, 8) == 0) != maximized_now,
          screen.differing(look, restored_look, 8))


def exercise(name, side, strip_x, strip_colour, signed_in):
    """One run of the application: the strip, then the buttons, then close."""
    app, wid = start_app()
    check(name + ": the window opens", wid is not None)
    if wid is None:
        app.kill()
        return

    # The window manager draws no frame of its own: the client-side frame is GTK's.
    extents = run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
    check(name + ": the window manager adds no title bar", extents.strip().endswith("= 0, 0, 0, 0"), extents)

    def strip_shown():
        """The page, laid out for the window's current size, shows its strip in the window's top rows."""
        page = geometry(wid)
        return wait_for(lambda: pixel(page["x"] + strip_x, page["y"] + 4) == strip_colour)

    check(name + ": the window's top row is the page's strip, not a title bar", strip_shown() is not None,
          pixel(geometry(wid)["x"] + strip_x, geometry(wid)["y"] + 4))

    # The visible window (the X window less any client-side shadow) cannot be made smaller than 960 x 600.
    hints = run("xprop", "-id", wid, "WM_NORMAL_HINTS")
    minimum = next((line.split(":")[1].split("by") for line in hints.splitlines() if "minimum size" in line), None)
    extents = run("xprop", "-id", wid, "_GTK_FRAME_EXTENTS").partition("=")[2]
    left, right, top, bottom = [int(v) for v in extents.split(",")] if extents.strip() else (0, 0, 0, 0)
    visible = minimum and (int(minimum[0]) - left - right, int(minimum[1]) - top - bottom)
    check(name + ": the visible window's minimum size is 960 x 600", visible == (960, 600), (hints, extents))

    # The buttons, in the layout's order at its side of the strip.
    order = ["minimize", "maximize", "close"] if side == "right" else ["close", "minimize", "maximize"]
    names = wait_for(lambda: (lambda n: n if {"Minimize", "Maximize", "Close"} <= set(n) else None)(
        accessibility.window_button_names(app.pid)))
    check(name + ": the accessibility tree names the window buttons Minimize, Maximize and Close", names is not None,
          accessibility.window_button_names(app.pid))
    _, restored_look = maximize_control(app, wid, side, order, strip_x)
    if signed_in:
        wanted = {"banner", "navigation", "main"}
        found = wait_for(lambda: (lambda roles: roles if wanted <= set(roles) else None)(accessibility.landmarks(app.pid)))
        check(name + ": the page exposes its banner, navigation and main landmarks", found is not None,
              accessibility.landmarks(app.pid))

    page = geometry(wid)
    click(page["x"] + strip_x, page["y"] + STRIP_MIDDLE, repeat=2)
    check(name + ": a double click on the strip maximises the window", wait_for(lambda: maximized(wid)) is not None,
          window_state(wid))
    strip_shown()
    check_maximize_control(name + ": after a double click on the strip the maximise button", app, wid, side, order,
                           strip_x, restored_look, True)
    page = geometry(wid)
    click(page["x"] + strip_x, page["y"] + STRIP_MIDDLE, repeat=2)
    check(name + ": a second double click restores it", wait_for(lambda: not maximized(wid)) is not None,
          window_state(wid))
    strip_shown()
    check_maximize_control(name + ": after a second double click the maximise button", app, wid, side, order,
                           strip_x, restored_look, False)

    # A press moved with the button held drags the window by the strip.
    # A gesture whose press the page saw too late moves nothing at all; the user would drag again.
    for _ in range(2):
        before = geometry(wid)
        drag(before["x"] + strip_x, before["y"] + STRIP_MIDDLE, 120, 70)
        after = wait_for(lambda: (lambda g: g if (g["x"], g["y"]) != (before["x"], before["y"]) else None)(geometry(wid)),
                         limit=10)
        if after is not None:
            break
    check(name + ": dragging the strip moves the window with the pointer",
          after is not None and abs(after["x"] - before["x"] - 120) <= 2 and abs(after["y"] - before["y"] - 70) <= 2,
          (before, after))
    # A click that does not move (a single press let go) leaves the window where it is.
    still = geometry(wid)
    click(still["x"] + strip_x, still["y"] + STRIP_MIDDLE)
    time.sleep(0.5)  # nothing is expected to happen; give a wrong move the chance to show
    check(name + ": a plain click on the strip does not move the window",
          (geometry(wid)["x"], geometry(wid)["y"]) == (still["x"], still["y"]) and not maximized(wid), geometry(wid))

    def press(kind):
        click(*button_centre(wid, side, order.index(kind), len(order)))

    press("maximize")
    check(name + ": the maximise button maximises", wait_for(lambda: maximized(wid)) is not None, window_state(wid))
    check_maximize_control(name + ": after maximising the maximise button", app, wid, side, order, strip_x,
                           restored_look, True)
    press("maximize")
    check(name + ": pressed again it restores", wait_for(lambda: not maximized(wid)) is not None, window_state(wid))
    check_maximize_control(name + ": after restoring the maximise button", app, wid, side, order, strip_x,
                           restored_look, False)
    press("minimize")
    check(name + ": the minimise button minimises",
          wait_for(lambda: "_NET_WM_STATE_HIDDEN" in window_state(wid)) is not None, window_state(wid))
    run("xdotool", "windowactivate", "--sync", wid)
    wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in window_state(wid))
    press("close")
    try:
        status = app.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        app.kill()
        status = None
    check(name + ": the close button closes the window and the application ends", status == 0, status)


def press_window_button(pid, label):
    """Presses a native window button through its accessible action (no screen position needed)."""
    for node, role, name in accessibility.nodes(pid):
        if role == "push button" and name == label:
            return node.do_action(0)
    return False


def strip_on_screen(colour):
    """The top-left corner of the visible window, found as the first long run of the strip's colour
    on the screen (a Wayland client is not told where its window is)."""
    shot = screen.grab(0, 0, *screen.screen_size())
    run_bytes = bytes(int(colour[i:i + 2], 16) for i in (1, 3, 5)) * 300
    for y, row in enumerate(shot.rows):
        start = row.find(run_bytes)
        while start != -1 and start % 3:
            start = row.find(run_bytes, start + 1)
        if start != -1:
            return start // 3, y
    return None


def main_wayland():
    """The same window on a Wayland desktop (weston nested in Xvfb): the app is a pure Wayland client;
    its protocol log (WAYLAND_DEBUG) shows what it asks of the compositor, the accessibility tree
    names its buttons, and the nested display takes real pointer input. Window positions, which
    Wayland keeps from clients, come from the screen's pixels."""
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="pw", text=True,
                   stdout=subprocess.DEVNULL)
    # On Wayland GTK takes the button layout from the desktop's settings (GNOME's button-layout), not
    # from settings.ini; a key file in this session's XDG folders holds it.
    settings_env = dict(os.environ, GSETTINGS_BACKEND="keyfile")
    subprocess.run(["gsettings", "set", "org.gnome.desktop.wm.preferences", "button-layout",
                    "menu:minimize,maximize,close"], env=settings_env, check=True)
    log_path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "app-wayland.log")
    env = dict(accessibility.app_environment(), WAYLAND_DEBUG="client", GSETTINGS_BACKEND="keyfile")
    with open(log_path, "w") as log:
        app = subprocess.Popen([APP], stdout=subprocess.DEVNULL, stderr=log, env=env)

    def protocol():
        with open(log_path, errors="replace") as log:
            return log.read()

    pid = app.pid
    names = wait_for(lambda: (lambda n: n if {"Minimize", "Maximize", "Close"} <= set(n) else None)(
        accessibility.window_button_names(pid)))
    check("wayland: the accessibility tree names the window buttons Minimize, Maximize and Close", names is not None,
          accessibility.window_button_names(pid))
    check("wayland: the app is a native Wayland client (no X display)",
          "DISPLAY" not in os.environ and "xdg_toplevel@" in protocol())
    sizes = re.findall(r"xdg_toplevel@\d+\.set_min_size\((\d+), (\d+)\)", protocol())
    check("wayland: the visible window's minimum size is 960 x 600", sizes and sizes[-1] == ("960", "600"), sizes)

    def maximized_in_log():
        states = re.findall(r"xdg_toplevel@\d+\.(set_maximized|unset_maximized)\(", protocol())
        return states[-1] if states else None

    def configures():
        """The window's last maximise requests and the compositor's last toplevel configures, in order,
        for a failure's message."""
        pattern = r"xdg_toplevel@\d+\.(?:configure\([^)]*\)|set_maximized\(\)|unset_maximized\(\))"
        return re.findall(pattern, protocol())[-8:]

    def maximize_label():
        shown = [n for n in accessibility.window_button_names(pid) if n in ("Maximize", "Restore")]
        return shown[0] if len(shown) == 1 else None

    press_window_button(pid, "Maximize")
    check("wayland: the maximise button asks the compositor to maximise",
          wait_for(lambda: maximized_in_log() == "set_maximized") is not None, maximized_in_log())
    check("wayland: then it reads Restore", wait_for(lambda: maximize_label() == "Restore") is not None,
          (maximize_label(), configures()))
    # As a person would, press Restore once the maximised window is on the screen: the app has acked
    # the compositor's last configure and committed after it, and nothing new came for half a second.
    # A restore pressed sooner, under load, was once followed by a maximised configure again.
    def settled():
        log = protocol()
        after = log[log.rfind(".configure("):]
        return "ack_configure(" in after and ".commit()" in after.partition("ack_configure(")[2]

    wait_for(settled)
    time.sleep(0.5)
    wait_for(settled)
    press_window_button(pid, "Restore")
    check("wayland: pressed again it restores",
          wait_for(lambda: maximized_in_log() == "unset_maximized") is not None, maximized_in_log())
    check("wayland: then it reads Maximize", wait_for(lambda: maximize_label() == "Maximize") is not None,
          (maximize_label(), configures()))

    # Real pointer input on the nested display: the sign-in screen's strip, once the window stands still.
    def settled_corner():
        first = strip_on_screen("#f7f8f5")
        time.sleep(0.3)
        return first if first and first == strip_on_screen("#f7f8f5") else None

    corner = wait_for(settled_corner)
    check("wayland: the window's strip shows on the screen", corner is not None)
    pressed = False
    if corner is not None:
        x, y = corner[0] + 400, corner[1] + STRIP_MIDDLE
        time.sleep(0.5)  # a new gesture (see click())
        steps = ["mousemove", x, y, "mousedown", "1"]
        for i in range(1, 11):
            steps += ["mousemove", x + 12 * i, y + 7 * i, "sleep", "0.03"]
        screen.xdotool(*steps, "mouseup", "1")
        # Some nested X displays never hand weston the pointer's buttons (Debian 12's Xvfb 21.1.7-3+deb12u13
        # with weston 10: motion reaches its clients, presses never do). Then no press reaches the app, the
        # desktop's limit rather than the window's, and the press-driven checks cannot hold.
        pressed = wait_for(lambda: re.search(r"wl_pointer@\d+\.button\(", protocol()), limit=10) is not None
        if not pressed:
            for what in ("dragging the strip starts a move from the press (xdg_toplevel.move)",
                         "a double click on the strip maximises the window",
                         "after a double click the maximise button reads Restore"):
                print(f"SKIP  wayland: {what}: the compositor received no pointer button", flush=True)
    if pressed:
        check("wayland: dragging the strip starts a move from the press (xdg_toplevel.move)",
              wait_for(lambda: re.search(r"xdg_toplevel@\d+\.move\(", protocol()), limit=10) is not None,
              [line for line in protocol().splitlines() if "button(" in line][-4:])
        moved = wait_for(lambda: (lambda c: c if c and c != corner else None)(settled_corner()), limit=10)
        check("wayland: and the window moves with the pointer", moved is not None, (corner, moved))

        corner = wait_for(settled_corner)
        x, y = corner[0] + 400, corner[1] + STRIP_MIDDLE
        time.sleep(0.5)
        screen.xdotool("mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1")
        check("wayland: a double click on the strip maximises the window",
              wait_for(lambda: maximized_in_log() == "set_maximized") is not None, maximized_in_log())
        check("wayland: after a double click the maximise button reads Restore",
              wait_for(lambda: maximize_label() == "Restore") is not None, maximize_label())
    print("SKIP  wayland: minimise: xdg-shell has no way to read back a minimised state", flush=True)

    press_window_button(pid, "Close")
    try:
        status = app.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        app.kill()
        status = None
    # On failure, the app's own last words (the protocol log interleaves them).
    last_words = [line for line in protocol().splitlines() if not line.lstrip().startswith("[")][-15:]
    check("wayland: the close button closes the window and the application ends", status == 0, (status, last_words))


def main():
    if screen.WAYLAND:
        return main_wayland()
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="pw", text=True,
                   stdout=subprocess.DEVNULL)
    openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    managed = wait_for(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
    check("the window manager runs", managed is not None)

    # Signed out: the sign-in screen's strip; buttons on the left, in the layout's order. The strip
    # is empty, so any point of it will do.
    set_button_layout("close,minimize,maximize:")
    exercise("signed out, buttons left", "left", 400, "#f7f8f5", signed_in=False)

    # Signed in: the frame's title strip right of the rail toggle; buttons on the right.
    check("tokens are in the keyring", bool(store_tokens()))
    set_button_layout("menu:minimize,maximize,close")
    exercise("signed in, buttons right", "right", 400, "#f0f2ed", signed_in=True)

    openbox.terminate()
    openbox.wait()


run_checks(main)
