#!/usr/bin/python3
"""A build without TAVLO_AUTOMATION (every release build) refuses a WebDriver session: started the
way the tests start the test flavour, its inspector port is open, the driver reaches it, and still no
session is created. Run inside run_e2e.sh. Usage: test_release_refuses_automation.py BUILD_DIR"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import webdriver  # noqa: E402

REFUSAL_WAIT = 20  # seconds: a refusing app never answers, so the client gives up after this


def main(build):
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        with desktop.AppUnderTest(build, work, drive=False) as app:
            try:
                session = webdriver.Session.create(app.driver_port, limit=REFUSAL_WAIT)
            except webdriver.WebDriverError as refusal:
                running = app.app.poll() is None
                print(f"PASS  no session ({refusal}); the app is {'still running' if running else 'gone'}")
                return 0 if running else 1
            session.close()
            print("FAIL  a build without TAVLO_AUTOMATION accepted a WebDriver session")
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
