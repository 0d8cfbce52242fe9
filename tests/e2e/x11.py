"""The app's windows and input through the X server (xdotool), as a user's clicks and keys arrive:
for what WebDriver cannot reach, such as the app's own menus and file choosers."""

import subprocess
import time

APP_CLASS = "ai.tavlo.desktop"


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, check=False).stdout.split()


def app_windows():
    """The app's visible top-level windows (a context menu or a file chooser is one of its own)."""
    return set(xdotool("search", "--onlyvisible", "--class", APP_CLASS))


def wait_for_new_window(known, limit=30):
    """The id of a visible app window not in `known`, once one shows; None after `limit` seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        new = app_windows() - known
        if new:
            return sorted(new)[0]
        time.sleep(0.1)
    return None


def answer_file_chooser(known, path, limit=30):
    """Answers the file chooser that opens over the app's windows `known` with `path`, typed into its
    location field as a user would (Ctrl+L, the whole path, Enter). False when none opened."""
    window = wait_for_new_window(known, limit)
    if window is None:
        return False
    time.sleep(0.3)  # the chooser takes its first keys only once it has mapped its location field
    # Keys sent before that are lost, so each round types the whole path again. Within a round the
    # location field may take the first Enter to complete the path: a second one answers.
    deadline = time.monotonic() + limit
    while window in app_windows() and time.monotonic() < deadline:
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--window", window, "ctrl+l")
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "5", path)
        for _ in range(2):
            xdotool("key", "Return")
            closing = time.monotonic() + 3
            while window in app_windows() and time.monotonic() < closing:
                time.sleep(0.1)
            if window not in app_windows():
                break
    return window not in app_windows()
