#!/usr/bin/python3
"""The headless demo as a test: the tour (tour.py) up to STOP, or all of it, must leave exactly the
expected screenshots, each a PNG of the whole window. Run inside run_e2e.sh.
Usage: test_demo.py BUILD_DIR SHOTS_DIR [STOP]"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo  # noqa: E402
import tour  # noqa: E402


def png_size(path):
    with open(path, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main(build, shots, until=None):
    if demo.run_demo(build, shots, until) != 0:
        return 1
    names = [stop.name for stop in tour.STOPS]
    names = names[: names.index(until) + 1] if until else names
    expected = [f"{number:02d}-{name}.png" for number, name in enumerate(names, start=1)]
    found = sorted(f for f in os.listdir(shots) if f.endswith(".png"))
    failures = []
    if found != expected:
        failures.append(f"screenshots {found}, expected {expected}")
    for name in set(found) & set(expected):
        size = png_size(os.path.join(shots, name))
        if not size or size[0] < 960 or size[1] < 600:  # the window's smallest size
            failures.append(f"{name} is {size}, not a PNG of the whole window")
    for failure in failures:
        print("FAIL  " + failure)
    if not failures:
        print(f"PASS  {len(expected)} screens in {shots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
