#!/usr/bin/python3
"""The real app in its real window, driven through WebDriver (test flavour, inside
tests/e2e/run_e2e.sh): time from launch to the signed-in frame for a user who signed in on an
earlier run, against a bare WebKitGTK window's first answered call in the same run; and time from
sending a chat message to its first words on screen, against the stand-in's own scripted pause
before its first words. Medians; figures only, nothing is asserted.

Usage: bench/real_window_bench.sh [BUILD_DIR] [ROUNDS]
       real_window_bench.py BUILD_DIR BARE_WINDOW [ROUNDS]"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import desktop  # noqa: E402
import journeys  # noqa: E402

BUILD, BARE = sys.argv[1], sys.argv[2]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
STANDIN_FIRST_WORDS_MS = 450 + 600  # the stand-in's chat stream: retrieval after 450 ms, first words 600 ms later
FRAME = 'nav[aria-label="Primary"]'


def bare_start_ms():
    started = time.monotonic_ns()
    process = subprocess.Popen([BARE], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = process.stdout.readline()
        return (int(line.split()[1]) - started) / 1e6 if line.startswith("answered ") else None
    finally:
        process.terminate()
        process.wait(timeout=30)


def signed_in_frame_ms(app):
    """Launch of the app to its signed-in frame, polled every 20 ms once the driver is attached."""
    app.relaunch()
    deadline = time.monotonic() + 60
    while app.session.find(FRAME) is None:
        if time.monotonic() > deadline:
            return None
        time.sleep(0.02)
    return (time.monotonic() - app.launched_at) * 1000


def first_words_ms(app):
    j = journeys.Journey(app, tempfile.gettempdir(), 0, "bench")
    journeys.open_project(j, "Northwind Logistics")
    composer = '[data-slot=project-chat] textarea[aria-label="Message"]'
    app.session.wait_for_element(composer)
    app.session.execute(journeys._WATCH_ANSWER)
    j.type_into(composer, "How fast is Northwind growing?" + journeys.ENTER)
    app.session.wait_for(lambda: app.session.find("[data-slot=pending-answer]") is None, 60, "the answer")
    return journeys.first_words_ms(app.session)


def main():
    with tempfile.TemporaryDirectory(prefix="tavlo-bench.") as work:
        with desktop.AppUnderTest(BUILD, work) as app:
            app.session.wait_for_text("Sign in with browser")
            app.sign_in()  # the tokens stay in the session's keyring for the launches below
            bare_start_ms()  # warms the disk cache for both
            frames, bares, words = [], [], []
            for _ in range(ROUNDS):
                bares.append(bare_start_ms())
                frames.append(signed_in_frame_ms(app))
                words.append(first_words_ms(app))
    frames, bares, words = ([v for v in values if v is not None] for values in (frames, bares, words))
    if not frames or not bares or not words:
        print("a launch or an answer never arrived")
        return 1
    frame, bare, word = statistics.median(frames), statistics.median(bares), statistics.median(words)
    print(f"median of {ROUNDS} rounds, alternating; references in the same run are 1.00x")
    print(f"launch to signed-in frame (stored sign-in): app {frame:.0f} ms, bare window's first call {bare:.0f} ms"
          f"  -> {frame / bare:.2f}x")
    print(f"send to first chat words on screen:        app {word:.0f} ms, stand-in's scripted pause"
          f" {STANDIN_FIRST_WORDS_MS} ms  -> {word / STANDIN_FIRST_WORDS_MS:.2f}x")
    return 0


sys.exit(main())
