#!/usr/bin/python3
"""The headless demo: the app of a test-flavour build signed in through the stand-in, then the tour
of its main screens, one screenshot each (tour.py). Run inside run_e2e.sh (scripts/run.sh does this
when there is no display).

Usage: demo.py --build DIR --shots DIR [--until STOP] [--stay]
  --until STOP   end the tour after this stop (the CI-sized run ends at "home", the signed-in frame)
  --stay         keep the app running after the tour until Ctrl-C
Exit status 0 when every stop was reached and saved."""

import argparse
import glob
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import tour  # noqa: E402
import webdriver  # noqa: E402


def run_demo(build, shots, until=None, stay=False):
    """The tour into `shots` (emptied of earlier screenshots first); 0 when every stop was saved."""
    shots = os.path.abspath(shots)
    os.makedirs(shots, exist_ok=True)
    for old in glob.glob(os.path.join(shots, "*.png")):
        os.remove(old)
    work = tempfile.mkdtemp(prefix="tavlo-demo.")
    print(f"demo: screenshots go to {shots}", flush=True)
    status = 1
    try:
        with desktop.AppUnderTest(build, work) as app:
            tour.run_tour(app, shots, until, lambda name, path: print(f"demo: {name:<12} {path}", flush=True))
            status = 0
            if stay:
                print(f"demo: tour done; the screenshots are in {shots}. The app keeps running; stop with Ctrl-C.",
                      flush=True)
                signal.pause()
    except KeyboardInterrupt:
        pass
    except (desktop.SetupError, webdriver.WebDriverError) as failure:
        print(f"demo: {failure}", file=sys.stderr)
        for name in ("app", "standin", "driver"):
            log = os.path.join(work, name + ".log")
            if os.path.exists(log):
                with open(log) as text:
                    tail = text.read()[-2000:]
                print(f"--- {name}.log (end) ---\n{tail}", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--until")
    parser.add_argument("--stay", action="store_true")
    args = parser.parse_args()
    if args.until and args.until not in [stop.name for stop in tour.STOPS]:
        parser.error(f"no tour stop named {args.until}")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    return run_demo(args.build, args.shots, args.until, args.stay)


if __name__ == "__main__":
    sys.exit(main())
