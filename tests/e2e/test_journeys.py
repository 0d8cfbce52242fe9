#!/usr/bin/python3
"""The main journeys (journeys.py) in one session of the real app against the stand-in, inside
run_e2e.sh. Screenshots go to SHOTS_DIR; JOURNEY names run only those.
Usage: test_journeys.py BUILD_DIR SHOTS_DIR [JOURNEY...]"""

import glob
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from checks import check, exit_status  # noqa: E402
import journeys  # noqa: E402
import webdriver  # noqa: E402


def main(build, shots, *names):
    os.makedirs(shots, exist_ok=True)
    for old in glob.glob(os.path.join(shots, "*.png")):
        os.remove(old)
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        try:
            with desktop.AppUnderTest(build, work) as app:
                journeys.run_journeys(app, shots, set(names))
        except (desktop.SetupError, webdriver.WebDriverError) as failure:
            check("the app starts and signs in", False, failure)
        if exit_status():
            for name in ("app", "standin"):
                log = os.path.join(work, name + ".log")
                if os.path.exists(log):
                    with open(log) as text:
                        print(f"--- {name}.log (end) ---\n{text.read()[-3000:]}")
    print(f"      screenshots in {shots}")
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
