#!/usr/bin/python3
"""The real app in its real window against references measured in the same run (inside
tests/e2e/run_e2e.sh). Medians of interleaved rounds; figures only, nothing is asserted.

Start-up, with no WebDriver anywhere: the shipped assembly and page (bench/app_startup_probe of the
local build) for a user who signed in earlier, and the bare WebKitGTK window (bench/bare_webkit_window),
started alternately. Both are timed alike: a timestamp taken just before the process is spawned, and
the CLOCK_MONOTONIC time each prints when it answers a call of its page: the first call, and for the
app also the page's report that its signed-in frame has been drawn. Beside the frame's median, the
spread of each round's frame against the bare window started just before it shows how far one run can
move it. Peak memory is that of each process tree one second after its last report.

Chat: the test flavour's app (build/demo; WebDriver only opens the project and types, and reads the
page's own timestamps afterwards): Enter to the first words on screen, against the wire time of the
same request measured in the same run by a plain client of the stand-in: from opening the connection
to the arrival of the first "delta" event.

Usage: bench/real_window_bench.sh [LOCAL_BUILD] [DEMO_BUILD] [ROUNDS]
       real_window_bench.py LOCAL_BUILD DEMO_BUILD [ROUNDS]"""

import http.client
import json
import os
import ssl
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import desktop  # noqa: E402
import journeys  # noqa: E402
from process_tree import tree_peak_kib  # noqa: E402

LOCAL, DEMO = sys.argv[1], sys.argv[2]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 7
LIMIT = 60  # seconds a start may take before the round counts as failed
SETTLE = 1.0  # seconds after the last report before memory is read
PROJECT = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11"  # the stand-in's Northwind Logistics
QUESTION = "How fast is Northwind growing?"


def start(argv, reports):
    """Milliseconds from spawn to each of `reports` ("answered", "frame") and the tree's peak KiB."""
    started = time.monotonic_ns()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        seen = {}
        deadline = time.monotonic() + LIMIT
        while set(reports) - set(seen) and time.monotonic() < deadline:
            line = process.stdout.readline()
            if not line:
                return None
            what, _, at = line.partition(" ")
            if what in reports:
                seen[what] = (int(at) - started) / 1e6
        if set(reports) - set(seen):
            return None
        time.sleep(SETTLE)
        return seen, tree_peak_kib(process.pid)
    finally:
        process.terminate()
        try:
            process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_up_rounds(work):
    """The start-up figures, against the local build's stand-in and a stored sign-in."""
    bare = os.path.join(LOCAL, "bench/bare_webkit_window")
    probe = os.path.join(LOCAL, "bench/app_startup_probe")
    services = desktop.AppUnderTest(LOCAL, os.path.join(work, "start-up"), drive=False)
    os.makedirs(services.work, exist_ok=True)
    try:
        services._start_keyring()
        services._start_standin()
        subprocess.run([probe, "--store-sign-in"], check=True)
        start([bare], ["answered"])  # warms the disk cache and the session's services for both
        start([probe], ["answered", "frame"])
        rounds = [(start([bare], ["answered"]), start([probe], ["answered", "frame"])) for _ in range(ROUNDS)]
    finally:
        services.stop()
    return rounds


def spread(ratios):
    """Lowest to highest of `ratios`, and their middle half: the noise around the median."""
    ratios = sorted(ratios)
    q1, _, q3 = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
    return f"{ratios[0]:.2f}-{ratios[-1]:.2f}x, middle half {q1:.2f}-{q3:.2f}x"


def wire_ms(ca):
    """Connection opened to the first "delta" event of a chat answer, straight from the stand-in."""
    context = ssl.create_default_context(cafile=ca)
    started = time.monotonic()
    connection = http.client.HTTPSConnection("127.0.0.1", 47811, context=context, timeout=LIMIT)
    try:
        body = json.dumps({"projectUuid": PROJECT, "message": QUESTION, "stream": True})
        connection.request("POST", "/v1/projects/chat", body=body, headers={
            "authorization": "Bearer bench", "content-type": "application/json", "accept": "text/event-stream"})
        answer = connection.getresponse()
        while line := answer.readline():
            if line.rstrip(b"\r\n") == b"event: delta":
                answer.readline()  # its data line
                first = (time.monotonic() - started) * 1000
                answer.read()  # the stand-in finishes the turn, as for the app
                return first
        return None
    finally:
        connection.close()


def first_words_ms(app):
    j = journeys.Journey(app, tempfile.gettempdir(), 0, "bench")
    app.session.execute("location.reload()")
    app.session.wait_for_element('nav[aria-label="Primary"]', limit=LIMIT)
    journeys.open_project(j, "Northwind Logistics")
    composer = '[data-slot=project-chat] textarea[aria-label="Message"]'
    app.session.wait_for_element(composer)
    app.session.execute(journeys._WATCH_ANSWER)
    j.type_into(composer, QUESTION + journeys.ENTER)
    app.session.wait_for(lambda: app.session.find("[data-slot=pending-answer]") is None, LIMIT, "the answer")
    return journeys.first_words_ms(app.session)


def chat_rounds(work):
    with desktop.AppUnderTest(DEMO, os.path.join(work, "chat")) as app:
        # Signed in by the sign-in the start-up rounds stored in this session's keyring.
        app.session.wait_for_element('nav[aria-label="Primary"]', limit=LIMIT)
        ca = os.path.join(DEMO, "standin-ca/ca.pem")
        wire_ms(ca)  # the first connection of the run pays for loading the TLS libraries
        words, wires = [], []
        for _ in range(ROUNDS):
            wires.append(wire_ms(ca))
            words.append(first_words_ms(app))
    return [w for w in words if w is not None], [w for w in wires if w is not None]


def main():
    with tempfile.TemporaryDirectory(prefix="tavlo-bench.") as work:
        rounds = start_up_rounds(work)
        words, wires = chat_rounds(work)
    bares = [bare for bare, _ in rounds if bare]
    apps = [app for _, app in rounds if app]
    # Each round's frame against the bare window started just before it.
    frame_ratios = [app[0]["frame"] / bare[0]["answered"] for bare, app in rounds if bare and app]
    if not frame_ratios or not words or not wires:
        print("a start, a frame or an answer never arrived")
        return 1
    bare_call = statistics.median(r[0]["answered"] for r in bares)
    app_call = statistics.median(r[0]["answered"] for r in apps)
    app_frame = statistics.median(r[0]["frame"] for r in apps)
    bare_kib = statistics.median(r[1] for r in bares)
    app_kib = statistics.median(r[1] for r in apps)
    word, wire = statistics.median(words), statistics.median(wires)
    print(f"medians of {ROUNDS} interleaved rounds; the reference of each line is measured in the same run")
    print(f"start to first answered call:           app {app_call:.0f} ms, bare window {bare_call:.0f} ms"
          f"  -> {app_call / bare_call:.2f}x")
    print(f"start to signed-in frame (stored sign-in): app {app_frame:.0f} ms, bare window's first call"
          f" {bare_call:.0f} ms  -> {app_frame / bare_call:.2f}x")
    print(f"    round by round: {spread(frame_ratios)}")
    print(f"peak memory, process tree:              app {app_kib / 1024:.0f} MiB, bare window"
          f" {bare_kib / 1024:.0f} MiB  -> {app_kib / bare_kib:.2f}x")
    print(f"Enter to first chat words on screen:    app {word:.0f} ms, on the wire {wire:.0f} ms"
          f"  -> +{word - wire:.0f} ms")
    return 0


sys.exit(main())
