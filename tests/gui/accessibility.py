"""The app as assistive technology sees it (AT-SPI on the private session bus): the native window
buttons and the page's landmarks. The same on X11 and Wayland, where it is also how a test finds
what it cannot locate on the screen."""

import os

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

LIMIT_NODES = 5000  # a bound on a walk of the tree; the app's whole tree is far smaller


def app_environment():
    """The environment to start the app in, with its accessibility bridge on (run_e2e.sh turns it
    off for every other test)."""
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    # Under the leak checker, the bridge's own allocations are reached through libraries built without
    # frame pointers: unwind them fully, so its suppressions (tests/sanitizers/lsan.supp) can name them.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    return env


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue  # an application that went away while we looked
    return None


def nodes(pid):
    """Every node of the app's tree with its role name and name, in tree order."""
    app = application(pid)
    found, stack = [], [app] if app else []
    while stack and len(found) < LIMIT_NODES:
        node = stack.pop()
        try:
            found.append((node, node.get_role_name(), node.get_name()))
            count = node.get_child_count()
        except gi.repository.GLib.Error:
            continue
        stack.extend(node.get_child_at_index(i) for i in reversed(range(count)))
    return found


def window_button_names(pid):
    """Names of the native push buttons laid over the strip (the page's buttons have other names)."""
    return [name for _, role, name in nodes(pid)
            if role == "push button" and name in ("Minimize", "Maximize", "Restore", "Close")]


def landmarks(pid):
    """The page's landmark roles (banner, navigation, main, ...) as the web engine exposes them."""
    found = []
    for node, role, _ in nodes(pid):
        if role not in ("landmark", "navigation", "banner", "main", "header", "form", "complementary"):
            continue
        try:
            roles = node.get_attributes().get("xml-roles", "")
        except gi.repository.GLib.Error:
            roles = ""
        found.append(roles or role)
    return found
