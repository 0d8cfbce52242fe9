#!/usr/bin/python3
"""The main journeys (journeys.py) in one session of the real app against the stand-in, inside
run_e2e.sh. Screenshots go to SHOTS_DIR; JOURNEY names run only those. The slow-service journey
(slow_service.py) and the keyboard-only one (keyboard_journey.py) run only when named.
Usage: test_journeys.py BUILD_DIR SHOTS_DIR [JOURNEY...]"""

import glob
import os
import subprocess
import sys
import tempfile

import dbus
import dbusmock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from checks import check, exit_status  # noqa: E402
import journeys  # noqa: E402
import keyboard_journey  # noqa: E402
import slow_service  # noqa: E402
import webdriver  # noqa: E402


def main(build, shots, *names):
    os.makedirs(shots, exist_ok=True)
    for old in glob.glob(os.path.join(shots, "*.png")):
        os.remove(old)
    # The user allowed notifications on an earlier run. (Asked under WebDriver, WebKit refuses a
    # permission at once without asking the app: the question itself is tested in tests/gui/plugins.)
    permission = os.path.join(os.environ["XDG_DATA_HOME"], "ai.tavlo.desktop", "notification-permission.json")
    os.makedirs(os.path.dirname(permission), exist_ok=True)
    with open(permission, "w") as decision:
        decision.write('{"notifications":"granted"}')
    # The desktop's notification service, a fake on the session bus that keeps every call.
    daemon, daemon_object = dbusmock.DBusTestCase.spawn_server_template("notification_daemon", {},
                                                                        stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        try:
            with desktop.AppUnderTest(build, work) as app:
                app.notification_service = dbus.Interface(daemon_object, dbusmock.MOCK_IFACE)
                journeys.run_journeys(app, shots, set(names), on_request=slow_service.JOURNEYS + keyboard_journey.JOURNEYS)
        except (desktop.SetupError, webdriver.WebDriverError) as failure:
            check("the app starts and signs in", False, failure)
        if exit_status():
            for name in ("app", "standin"):
                log = os.path.join(work, name + ".log")
                if os.path.exists(log):
                    with open(log) as text:
                        print(f"--- {name}.log (end) ---\n{text.read()[-3000:]}")
    daemon.terminate()
    daemon.wait(timeout=10)
    print(f"      screenshots in {shots}")
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
