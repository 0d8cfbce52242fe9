#!/usr/bin/python3
"""Desktop manners of the real window (test flavour, run inside run_e2e.sh): a secondary click shows
no navigation menu (on an empty spot: no menu at all; in a text field: the editing menu), an element
with its own "contextmenu" handler keeps it, and F5 / Ctrl+R do not reload the page.

Clicks and keys go through the X server (xdotool), as a user's would. Usage: test_desktop_manners.py BUILD_DIR"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from checks import check, exit_status  # noqa: E402
import webdriver  # noqa: E402
from x11 import app_windows, xdotool  # noqa: E402


def menu_shows(main_windows, limit=5.0):
    """Whether a popup window of the app appears within `limit` seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if app_windows() - main_windows:
            return True
        time.sleep(0.1)
    return False


def close_menus(main_windows):
    xdotool("key", "Escape")
    deadline = time.monotonic() + 10
    while app_windows() - main_windows and time.monotonic() < deadline:
        time.sleep(0.1)


def screen_point(session, css):
    """The screen point at the centre of an element (the view's origin found from a pointer move)."""
    rect = session.find(css).rect()
    session.execute("window.__pointer = null; addEventListener('mousemove', (e) => { window.__pointer ="
                    " [e.screenX - e.clientX, e.screenY - e.clientY]; }, { once: true });")
    xdotool("mousemove", 5, 5)
    xdotool("mousemove", 7, 7)
    origin = session.wait_for(lambda: session.execute("return window.__pointer"), 10, "a pointer move")
    return int(origin[0] + rect["x"] + rect["width"] / 2), int(origin[1] + rect["y"] + rect["height"] / 2)


def first_family(command, pattern):
    """The first family fontconfig's `command` ("fc-match", "fc-pattern --config") prints for `pattern`."""
    return subprocess.run([*command, "-f", "%{family[0]}", pattern], capture_output=True, text=True, check=True).stdout


def right_click(point):
    xdotool("mousemove", *point, "click", 3)


FIXTURE = """
const add = (html) => { const box = document.createElement('div'); box.innerHTML = html; document.body.append(box.firstElementChild); };
add('<input id="probe-field" value="some text" style="position:fixed;left:40px;top:560px;width:240px;height:32px;border:1px solid #888">');
add('<div id="probe-own-menu" style="position:fixed;left:40px;top:620px;width:240px;height:40px;background:#ddd">own menu</div>');
add('<p id="probe-text" style="position:fixed;left:320px;top:560px;margin:0;font-size:20px">selected words</p>');
add('<p id="probe-empty" style="position:fixed;left:600px;top:700px;width:200px;height:40px;margin:0"></p>');
window.__ownMenuOpened = 0;
document.getElementById('probe-own-menu').addEventListener('contextmenu', (e) => { e.preventDefault(); window.__ownMenuOpened += 1; });
window.__keys = [];
document.getElementById('probe-field').addEventListener('keydown', (e) => { window.__keys.push(e.key); });
sessionStorage.removeItem('probe-unloaded');
addEventListener('pagehide', () => sessionStorage.setItem('probe-unloaded', 'yes'));
window.__sameDocument = true;
"""


def main(build):
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        with desktop.AppUnderTest(build, work) as app:
            session = app.session
            session.wait_for_text("Sign in with browser")
            main_windows = app_windows()

            # The font fontconfig matches for system-ui is named when it is the configuration's first
            # choice or sans-serif's match too. On this machine it is DejaVu Sans, named by the second.
            matched = first_family(["fc-match"], "system\\-ui")
            configured = first_family(["fc-pattern", "--config"], "system\\-ui")
            expected = matched if matched.lower() in (configured.lower(),
                                                      first_family(["fc-match"], "sans\\-serif").lower()) else None
            named = session.execute("return getComputedStyle(document.documentElement).getPropertyValue('--desktop-font')")
            drawn = session.execute("return getComputedStyle(document.body).fontFamily")
            check("the desktop's interface font is named to the page",
                  named.strip() == ('"%s"' % expected if expected else ""), (matched, expected, named))
            if expected:
                check("and the page's font list starts with it", drawn.startswith(named.strip()), drawn)
            session.execute(FIXTURE)

            right_click(screen_point(session, "#probe-empty"))
            check("secondary click on an empty spot shows no menu", not menu_shows(main_windows, limit=2))
            close_menus(main_windows)

            right_click(screen_point(session, "#probe-field"))
            check("secondary click in a text field shows the editing menu", menu_shows(main_windows))
            close_menus(main_windows)

            session.execute("document.activeElement.blur(); const range = document.createRange();"
                            "range.selectNodeContents(document.getElementById('probe-text'));"
                            "getSelection().removeAllRanges(); getSelection().addRange(range);")
            right_click(screen_point(session, "#probe-text"))
            check("secondary click over a selection shows the editing menu", menu_shows(main_windows))
            close_menus(main_windows)

            right_click(screen_point(session, "#probe-own-menu"))
            opened = session.wait_for(lambda: session.execute("return window.__ownMenuOpened"), 10, "the page's menu")
            check("the page's own context menu still opens", opened == 1, opened)
            check("and no native menu with it", not menu_shows(main_windows, limit=2))
            close_menus(main_windows)

            # Focus the field, press the reload keys, then type: once the typed key has arrived, the
            # reload keys before it have been handled too. The page may use them as plain keys.
            xdotool("mousemove", *screen_point(session, "#probe-field"), "click", 1)
            xdotool("key", "F5", "ctrl+r", "ctrl+shift+r", "shift+F5", "x")
            keys = session.wait_for(lambda: "x" in session.execute("return window.__keys") and
                                    session.execute("return window.__keys"), 10, "the typed key")
            time.sleep(1)  # a reload, had one started, would have replaced the document by now
            same = session.execute("return window.__sameDocument === true && !sessionStorage.getItem('probe-unloaded')")
            check("F5 and Ctrl+R do not reload the page", same)
            check("the keys still reach the page", {"F5", "r", "R"} <= set(keys), keys)
            results = os.path.join(build, "test-results")
            os.makedirs(results, exist_ok=True)
            session.screenshot(os.path.join(results, "desktop-manners.png"))
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
