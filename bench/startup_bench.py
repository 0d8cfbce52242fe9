#!/usr/bin/python3
"""Start-up of the application against a bare WebKitGTK window, timed in the same run.

Usage: bench/startup_bench.sh [BUILD_DIR]   (runs this inside tests/gui/run_probe.sh)
       startup_bench.py BARE_WINDOW APP_PROBE [ROUNDS]

Alternates the two programs ROUNDS times each (default 7) and prints, for each, the median time from
process start to the page's first answered call and the median peak memory of the process with every
process below it (WebKit's web and network processes, the sandbox), each also as a ratio to the bare
window. The app starts signed out with an unlocked keyring, as on a desktop. Figures only: nothing is
asserted."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_tree import tree_peak_kib  # noqa: E402

BARE, APP = sys.argv[1], sys.argv[2]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 7
LIMIT = 60  # seconds a start may take before the round counts as failed
SETTLE = 1.0  # seconds after the answer before memory is read: the page's first burst of work


def one_start(program):
    """(milliseconds from spawn to the first answer, peak KiB of the process tree) or None."""
    started = time.monotonic_ns()
    process = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = process.stdout.readline()
        if not line.startswith("answered "):
            return None
        answered = int(line.split()[1])
        time.sleep(SETTLE)
        memory = tree_peak_kib(process.pid)
        return (answered - started) / 1e6, memory
    finally:
        process.terminate()
        try:
            process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="pw", text=True,
                   stdout=subprocess.DEVNULL)
    one_start(BARE)  # warms the disk cache and the session's services for both
    one_start(APP)
    runs = {BARE: [], APP: []}
    for _ in range(ROUNDS):
        for program in (BARE, APP):
            result = one_start(program)
            if result:
                runs[program].append(result)
    if not runs[BARE] or not runs[APP]:
        print("a program never answered its first call")
        return 1
    bare_ms = statistics.median(r[0] for r in runs[BARE])
    app_ms = statistics.median(r[0] for r in runs[APP])
    bare_kib = statistics.median(r[1] for r in runs[BARE])
    app_kib = statistics.median(r[1] for r in runs[APP])
    print("median of %d starts each, alternating; the bare WebKitGTK window is 1.00x" % ROUNDS)
    print("start to first answered call:  app %.0f ms, bare %.0f ms  -> %.2fx" % (app_ms, bare_ms, app_ms / bare_ms))
    print("peak memory, process tree:     app %.0f MiB, bare %.0f MiB  -> %.2fx"
          % (app_kib / 1024, bare_kib / 1024, app_kib / bare_kib))
    return 0


sys.exit(main())
