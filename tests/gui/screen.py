"""The screen as the user sees it, for the GUI tests: pixels of an area, areas compared with a
tolerance, and pointer input. Under Xvfb that is the X display; on a Wayland session run by
run_e2e.sh --wayland it is the X display the nested compositor draws its output into
(TAVLO_X_DISPLAY), while the app itself is a pure Wayland client with no X socket."""

import os
import subprocess

X_DISPLAY = os.environ.get("TAVLO_X_DISPLAY") or os.environ.get("DISPLAY")
WAYLAND = bool(os.environ.get("TAVLO_X_DISPLAY"))


def _gdk():
    """Gdk of this test process, on the X display (the app's environment is left as it is)."""
    saved = {key: os.environ.get(key) for key in ("DISPLAY", "GDK_BACKEND")}
    os.environ.update(DISPLAY=X_DISPLAY, GDK_BACKEND="x11")
    try:
        import gi
        gi.require_version("Gdk", "3.0")
        gi.require_version("GdkPixbuf", "2.0")
        from gi.repository import Gdk
        return Gdk
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value


class Area:
    """Pixels of a screen area (or a PNG file), as rows of RGB bytes."""

    def __init__(self, pixbuf):
        self.width = pixbuf.get_width()
        self.height = pixbuf.get_height()
        channels = pixbuf.get_n_channels()
        stride = pixbuf.get_rowstride()
        data = pixbuf.get_pixels()
        self.rows = []
        for y in range(self.height):
            row = data[y * stride:y * stride + self.width * channels]
            if channels == 4:
                row = bytes(b for i, b in enumerate(row) if i % 4 != 3)
            self.rows.append(bytes(row))

    def pixel(self, x, y):
        return tuple(self.rows[y][x * 3:x * 3 + 3])

    def crop(self, x, y, width, height):
        part = Area.__new__(Area)
        part.width, part.height = width, height
        part.rows = [row[x * 3:(x + width) * 3] for row in self.rows[y:y + height]]
        return part

    def colours(self):
        return {row[i:i + 3] for row in self.rows for i in range(0, len(row), 3)}


def grab(x, y, width, height):
    Gdk = _gdk()
    root = Gdk.get_default_root_window()
    return Area(Gdk.pixbuf_get_from_window(root, x, y, width, height))


def load_png(path):
    _gdk()
    from gi.repository import GdkPixbuf
    return Area(GdkPixbuf.Pixbuf.new_from_file(path))


def composited():
    """Whether a compositing manager runs on the X display. Asked of a fresh connection: GDK reads it
    when it connects and learns of changes only in a main loop."""
    env = dict(os.environ, DISPLAY=X_DISPLAY, GDK_BACKEND="x11")
    answer = subprocess.run(["/usr/bin/python3", "-c", "import gi; gi.require_version('Gdk', '3.0'); "
                             "from gi.repository import Gdk; print(Gdk.Screen.get_default().is_composited())"],
                            capture_output=True, text=True, env=env)
    return answer.stdout.strip() == "True"


def screen_size():
    Gdk = _gdk()
    root = Gdk.get_default_root_window()
    return root.get_width(), root.get_height()


def differing(a, b, tolerance, corners=0):
    """How many pixels of two equally sized areas differ by more than `tolerance` in a channel, leaving
    out `corners` x `corners` squares at the four corners (a window's rounded corners show what lies
    behind it)."""
    count = 0
    for y, (row_a, row_b) in enumerate(zip(a.rows, b.rows)):
        if row_a == row_b:
            continue
        corner_row = y < corners or y >= a.height - corners
        for i in range(0, len(row_a), 3):
            if corner_row and (i // 3 < corners or i // 3 >= a.width - corners):
                continue
            if max(abs(row_a[i + c] - row_b[i + c]) for c in range(3)) > tolerance:
                count += 1
    return count


def find(area, screen, corners=0):
    """Where `area` shows on `screen`, or None: an exact match of its busiest row (the one with the
    most colours, so it matches in few places), then the whole area within a small tolerance."""
    probe_y = max(range(area.height), key=lambda y: len({area.rows[y][i:i + 3] for i in range(0, len(area.rows[y]), 3)}))
    needle = area.rows[probe_y]
    for y in range(probe_y, screen.height - (area.height - probe_y) + 1):
        start = screen.rows[y].find(needle)
        while start != -1:
            if start % 3 == 0:
                x = start // 3
                if differing(area, screen.crop(x, y - probe_y, area.width, area.height), 8, corners) == 0:
                    return x, y - probe_y
            start = screen.rows[y].find(needle, start + 1)
    return None


def park_pointer():
    """Moves the pointer to the screen's bottom-right corner: a Wayland compositor draws it into its
    output, where it would cover what a test compares."""
    width, height = screen_size()
    xdotool("mousemove", width - 1, height - 1)


def wayland_globals():
    """The interfaces the session's Wayland compositor offers (empty on X11)."""
    if not WAYLAND:
        return set()
    env = dict(os.environ, WAYLAND_DEBUG="1", GDK_BACKEND="wayland")
    probe = subprocess.run(["/usr/bin/python3", "-c", "import gi; gi.require_version('Gdk', '3.0'); "
                            "from gi.repository import Gdk"], capture_output=True, text=True, env=env)
    return {line.split('"')[1] for line in probe.stderr.splitlines() if "wl_registry@2.global(" in line}


def xdotool(*args):
    """xdotool on the display that takes the pointer and keys (the nested compositor's on Wayland)."""
    env = dict(os.environ, DISPLAY=X_DISPLAY)
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, env=env).stdout
