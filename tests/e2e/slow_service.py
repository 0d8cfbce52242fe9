"""The app on a slow service: the stand-in answers chosen routes late (its delay switch), and a user
sends two questions back to back, waits on the comparable set and on a running report, and switches
projects while an upload runs. Nothing the user saw may vanish, the chat may not jump up when an
answer ends, every spinner ends, and no project shows another project's outcome.

Runs only when named (its own ctest entry, e2e.slow_service): the delays stay for the rest of the
session. Waits for conditions only; the delays make the late answers late, never a timed check."""

import json
import os
import time

from checks import check
from journeys import ENTER, LIMIT, PANEL, open_project
import x11

NORTHWIND = "Northwind Logistics"
HELIO = "Helio Grid Storage"

# Each slower than the view's own pace: the chat's reload than the rest of its stream, the research
# list than the run dialog's 2 s gate poll, a report's read than the reader's 6 s and 8 s polls.
SLOW_ROUTES = [
    ("api", "/v1/projects/chat/history", 2000),
    ("api", "/v1/projects/reports", 2500),
    ("api", "/v1/projects/report", 7000),
    ("objects", "/uploads/[0-9]+", 2000),
    ("api", "/v1/documents/finalize", 3000),
]

CHAT = "[data-slot=project-chat]"
COMPOSER = f'{CHAT} textarea[aria-label="Message"]'
UPLOADS = "[data-slot=uploads-panel]"
UPLOADED = "site-visit-log.txt"
REFUSAL = "The file could not be read."
# Two questions and a phrase of each one's answer (the stand-in's canned answers).
QUESTIONS = [("Main risks?", "customer concentration"), ("Revenue?", "year on year in Q3")]
# How far the chat may move up on its own: the answer's typing dots give way to its stored copy.
SCROLL_SLACK_PX = 24

# Keeps, in the page, every answer phrase once shown (and whether it ever went), the chat's scroll
# positions as they change, and its position just before each answer ended.
_WATCH_CHAT = """
const [chatCss, phrases] = arguments;
const chat = document.querySelector(chatCss);
const viewport = chat.querySelector('[data-slot=message-scroller-viewport]');
const w = window.__slowChat = { seen: [], lost: [], positions: [viewport.scrollTop], ends: [] };
let pendingShown = false;
let lastTop = viewport.scrollTop;
const look = () => {
  const texts = [...chat.querySelectorAll('.md')].map((e) => e.textContent);
  for (const phrase of phrases) {
    const shown = texts.some((t) => t.includes(phrase));
    if (shown && !w.seen.includes(phrase)) w.seen.push(phrase);
    if (!shown && w.seen.includes(phrase) && !w.lost.includes(phrase)) w.lost.push(phrase);
  }
  const pending = chat.querySelector('[data-slot=pending-answer]') !== null;
  if (pendingShown && !pending) w.ends.push(lastTop);
  pendingShown = pending;
};
w.observer = new MutationObserver(() => { look(); lastTop = viewport.scrollTop; });
w.observer.observe(chat, { subtree: true, childList: true, characterData: true });
w.onScroll = () => { w.positions.push(viewport.scrollTop); if (pendingShown) lastTop = viewport.scrollTop; };
viewport.addEventListener('scroll', w.onScroll);
w.stop = () => { w.observer.disconnect(); viewport.removeEventListener('scroll', w.onScroll); };
"""


def largest_fall(positions):
    """The largest distance the view moved up in one run of falling positions."""
    largest = run = 0
    for before, after in zip(positions, positions[1:]):
        run = run + (before - after) if after < before else 0
        largest = max(largest, run)
    return largest


def spinners(j, css):
    return j.session.execute(
        "return [...document.querySelectorAll(arguments[0])].filter((e) => e.getClientRects().length > 0).length;",
        f"{css} .animate-spin")


def slow_down(j):
    for role, path, delay in SLOW_ROUTES:
        j.app.standin_control("POST", "delay", {"role": role, "path": path, "delay_ms": delay})


def two_questions(j):
    """The second question goes as soon as the composer takes it, while the reload is slow."""
    open_project(j, NORTHWIND)
    j.session.wait_for_element(f"{CHAT} [data-slot=message-scroller-item]")  # the slow history is in
    j.settle()
    j.session.execute(_WATCH_CHAT, CHAT, [phrase for _, phrase in QUESTIONS])
    for question, _ in QUESTIONS:
        j.type_into(COMPOSER, question + ENTER)  # waits for the composer to be enabled
        j.session.wait_for_element(f"{CHAT} [data-slot=pending-answer]")
    j.shoot("second-question")
    j.session.wait_for(lambda: j.session.execute("return window.__slowChat.ends.length") >= 2, LIMIT,
                       "both answers to end")
    j.session.wait_for(lambda: j.session.find(f"{COMPOSER}:not(:disabled)"), LIMIT, "the composer")
    j.settle()
    watch = j.session.execute("window.__slowChat.stop(); const w = window.__slowChat;"
                              "w.after = document.querySelector(arguments[0] + ' [data-slot=message-scroller-viewport]')"
                              "  .scrollTop; return w;", CHAT)
    # Their text, not what shows: turns out of view are not laid out.
    questions = j.session.execute(
        "return [...document.querySelectorAll(arguments[0] + ' [data-scroll-anchor=true]')].map((e) => e.textContent);",
        CHAT)
    j.shoot("answers")
    check("slow chat: both questions stay, once each, after the slow reloads",
          all(sum(text.startswith(q) for text in questions) == 1 for q, _ in QUESTIONS), questions)
    check("slow chat: each answer showed and never vanished",
          len(watch["seen"]) == len(QUESTIONS) and not watch["lost"], watch)
    fall = largest_fall(watch["positions"] + [watch["after"]])
    j.figures["chat: largest move up (px)"] = fall
    # It moved (down to each new question) and never up, the last answer's end included.
    moved = len(watch["positions"]) > 1
    kept = watch["after"] >= watch["ends"][-1] - SCROLL_SLACK_PX
    check("slow chat: the view never jumped up (scroll positions before and after each answer's end)",
          moved and fall <= SCROLL_SLACK_PX and kept,
          {"largest fall": fall, "before each end": watch["ends"], "after": watch["after"]})
    check("slow chat: no spinner left, the composer takes the next question", spinners(j, CHAT) == 0)


def slow_gate(j):
    """The comparable set comes while every list answer takes longer than the dialog's poll; one
    company kept, so its run is short."""
    j.session.wait_for_element(PANEL)
    j.click_text("Add", f"{PANEL} button")
    j.click_matching("^Analysts", "[role=dialog] [role=tab]")
    j.click_text("Peer comparison", "[role=dialog] [data-slot=product-card-select]")
    j.click_text("Continue", "[role=dialog] button")
    j.wait_text(f"Compare {HELIO}?", "[role=dialog]")
    j.type_into("[role=dialog] input[type=text], [role=dialog] textarea", "Utility-scale battery storage in Britain")
    j.click_text("Continue", "[role=dialog] button")
    j.wait_text("Building the comparable set…", "[role=dialog]")
    j.shoot("gate")
    j.wait_text("Review the comparable set", "[role=dialog]", limit=LIMIT * 2)
    j.wait_text("Fjord Freight ASA", "[role=dialog]")
    check("slow gate: the dialog moved on past building the set to its review",
          not j.text_shown("Building the comparable set…", "[role=dialog]"))
    for company in ("Baltic Cold Chain Oy", "Nordic Parcel Group"):
        j.click_text(company, "[role=dialog] label")
    j.click_text("Continue", "[role=dialog] button")
    j.wait_text("Ready to run", "[role=dialog]")
    j.click_matching(r"^Run 1 Agent$", "[role=dialog] button", gone_is_done=True)
    j.wait_gone("[role=dialog]")


def upload_then_switch(j):
    """An upload in Northwind, slow at every step, and Helio opened while it runs; the service then
    refuses the file."""
    open_project(j, NORTHWIND)
    j.session.wait_for_element(UPLOADS)
    path = os.path.join(j.app.work, UPLOADED)
    with open(path, "w") as log:
        log.write("Visited the Gothenburg warehouse; both cold-chain bays were full.\n")
    j.app.standin_control("POST", "script", {
        "role": "api", "method": "POST", "path": "/v1/documents/finalize", "status": 422,
        "headers": {"content-type": "application/json"},
        "body": json.dumps({"error": {"code": "UNPROCESSABLE", "message": REFUSAL}})})
    windows = x11.app_windows()
    j.click_text("Add", f"{UPLOADS} button")
    check("slow upload: the file chooser opens and takes the file", x11.answer_file_chooser(windows, path))
    j.wait_text(UPLOADED, f"{UPLOADS} [data-slot=upload-progress]")
    open_project(j, HELIO)
    j.shoot("switched")


def upload_ended_elsewhere(j):
    """Helio, shown when Northwind's upload failed, shows none of it, and its "Add" works again."""
    refused = lambda: j.app.standin_control("GET", "hits?role=api&path=/v1/documents/finalize")["hits"]  # noqa: E731
    j.session.wait_for(lambda: refused() > 0 and j.session.find(f"{UPLOADS} [data-slot=upload-progress]") is None,
                       LIMIT, "the upload to end")
    j.session.wait_for(lambda: j.session.find(f"{UPLOADS} button:not(:disabled)"), LIMIT, "Add to be enabled again")
    j.settle()
    shown = j.visible_text(UPLOADS) or ""
    check("slow upload: the other project shows neither the failure nor the file",
          REFUSAL not in shown and UPLOADED not in shown and j.session.find(f"{UPLOADS} [data-slot=error-line]") is None,
          shown)
    check("slow upload: no spinner left in the uploads", spinners(j, UPLOADS) == 0, shown)


def slow_report(j):
    """The comparison runs with every read of it slower than the reader's polls: the reader ends on
    the finished text."""
    j.click_text("Peer comparison", f"{PANEL} :not([data-status=awaiting_selection]) > [data-slot=report-row-open]", LIMIT)
    j.session.wait_for_element("[role=tabpanel]", LIMIT)
    j.shoot("report-running")
    reader = j.session.wait_for(lambda: (text := j.visible_text("[role=tabpanel]")) and
                                "compares the company with" in text and text, LIMIT * 2, "the finished comparison")
    j.settle()
    check("slow report: the reader shows the finished comparison", "Fjord Freight ASA" in reader, reader)
    check("slow report: no spinner left in the reader", spinners(j, "[role=tabpanel]") == 0,
          j.visible_text("[role=tabpanel]"))


def slow_service(j):
    slow_down(j)
    try:
        for step in (two_questions, upload_then_switch, slow_gate, upload_ended_elsewhere, slow_report):
            started = time.monotonic()
            step(j)
            j.figures[f"{step.__name__} took (s)"] = time.monotonic() - started
    finally:
        j.app.standin_control("POST", "reset")  # the next journey of the session is not slowed


JOURNEYS = [("slow-service", slow_service)]
