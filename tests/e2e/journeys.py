"""The main journeys of a user through the real app, its real window and the stand-in, as a user
drives them: by roles, labels and visible text. Each journey ends in a check of what the user sees
and a screenshot of the window (NN-<journey>.png in the shots folder).

Journeys share one app session, in the order of JOURNEYS: each starts from the signed-in frame
(the sign-in journey leaves the user signed in again) and goes where it needs through the rail or
the user menu. The update journey comes last: it ends that session and continues in an installed
copy of the app. A journey that fails is recorded and the next one still runs."""

import base64
import os
import subprocess
import time
import traceback

from checks import check
import tour
import webdriver
import x11

USER_MENU = ".user-menu > button[aria-haspopup]"
LIMIT = 30  # seconds any single wait of a journey may take


class Journey:
    def __init__(self, app, shots, number, name):
        self.app = app
        self.session = app.session
        self.shots = shots
        self.number = number
        self.name = name
        self.figures = {}

    def shoot(self, suffix=""):
        name = f"{self.number:02d}-{self.name}{'-' + suffix if suffix else ''}.png"
        return self.session.screenshot(os.path.join(self.shots, name))

    # What the user sees ---------------------------------------------------------------------------

    def text_shown(self, text, within="body"):
        return self.session.execute(
            "return [...document.querySelectorAll(arguments[1])].some((e) => e.innerText.includes(arguments[0]));",
            text, within)

    def wait_text(self, text, within="body", limit=LIMIT):
        self.session.wait_for(lambda: self.text_shown(text, within), limit, f"{text!r} in {within}")

    def eventually(self, predicate, limit=LIMIT):
        """Whether `predicate()` gives a true value within `limit` seconds (that value, else False)."""
        try:
            return self.session.wait_for(predicate, limit, "a condition")
        except webdriver.WebDriverError:
            return False

    def wait_gone(self, css, limit=LIMIT):
        self.session.wait_for(lambda: self.session.find(css) is None, limit, f"{css} to go")

    def visible_text(self, css):
        """The visible text of the first element matching `css`, or None."""
        return self.session.execute("const e = document.querySelector(arguments[0]); return e && e.innerText;", css)

    # What the user does ---------------------------------------------------------------------------

    def click(self, css, limit=LIMIT):
        self.session.click(css, limit)

    def click_text(self, text, selector="button, a, [role=menuitem], [role=tab]", limit=LIMIT):
        self.session.click_text(text, selector, limit)

    def click_matching(self, pattern, selector="button", limit=LIMIT, gone_is_done=False):
        """Clicks the first visible, enabled `selector` whose trimmed text matches the regular expression."""
        def find(wait):
            found = self.session.wait_for(lambda: self.session.execute(
                "const [selector, pattern] = arguments; const re = new RegExp(pattern);"
                "return [...document.querySelectorAll(selector)].find("
                "  (e) => re.test(e.textContent.trim()) && e.getClientRects().length > 0 && !e.disabled) || null;",
                selector, pattern), wait, f"{selector} matching {pattern!r}")
            return webdriver.Element(self.session, found[webdriver.ELEMENT])
        self.session.act_on(find, limit, gone_is_done=gone_is_done)

    def click_script(self, script, what, limit=LIMIT):
        """Clicks the element `script` returns, once it returns one."""
        self.session.act_on(lambda wait: webdriver.Element(self.session, self.session.wait_for(
            lambda: self.session.execute(script), wait, what)[webdriver.ELEMENT]), limit)

    def type_into(self, css, text, limit=LIMIT):
        self.session.act_on(lambda wait: self.session.wait_for_element(css, wait), limit,
                            act=lambda element: element.send_keys(text))

    def settle(self):
        """Waits until the view stops changing (a scroller finishing its scroll, say)."""
        self.session.execute_async(tour.SETTLE)

    def open_user_menu_item(self, item):
        self.click(USER_MENU)
        self.click_text(item, "[role=menuitem]")

    def press_escape(self):
        self.session.actions([{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": "\ue00c"}, {"type": "keyUp", "value": "\ue00c"}]}])

    def go_home(self):
        self.click_text("Home", 'nav[aria-label="Primary"] button, nav[aria-label="Breadcrumb"] button')


ENTER = "\ue007"


# 1. Sign in through the browser hand-off, sign out, sign in again -------------------------------------

def sign_in_and_out(j):
    app = j.app
    if j.session.find('nav[aria-label="Primary"]') is None:
        j.wait_text("Sign in with browser")
        app.sign_in()
    j.wait_text("Ada Lovelace", ".user-menu")
    handed = [page for page in app.opened_pages() if page.get("handed_to_app")]
    check("sign-in: the browser step handed the tavlo: link to the running app",
          bool(handed) and handed[-1]["handed_to_app"] == "tavlo://auth/callback" and handed[-1]["app_status"] == 0,
          app.opened_pages())
    j.shoot("signed-in")
    j.open_user_menu_item("Sign out")
    j.wait_text("Sign in with browser")
    check("sign-out: the sign-in screen is back and the frame is gone",
          j.session.find('nav[aria-label="Primary"]') is None)
    j.shoot("signed-out")
    app.sign_in()
    check("sign-in again: the signed-in frame with the user's name",
          j.eventually(lambda: j.text_shown("Ada Lovelace", ".user-menu")))


# 2. A project through the intake, with live company resolution ---------------------------------------

def intake(j):
    j.click('nav[aria-label="Primary"] button[aria-label="Add project"]')
    j.wait_text("Let’s set up your research project")
    composer = 'textarea[aria-label="Message"]'
    j.type_into(composer, "We are choosing a logistics supplier" + ENTER)
    j.wait_text("What are you deciding, and which company or market does it concern?")
    j.type_into(composer, "Northwind, the Swedish one" + ENTER)
    # Resolution streams its steps, then offers the companies called Northwind.
    j.wait_text("Searching company registers")
    j.shoot("resolving")
    # The list moves when its turn ends (the live steps give way to the stored trail), so a click just as
    # the rows turn pressable may land beside them: wait for the view to settle, and press again only if
    # the pick did not become the user's turn.
    picked = ("return [...document.querySelectorAll('main [data-scroll-anchor=true]')]"
              ".some((e) => e.innerText.trim() === 'Northwind Logistics AB');")
    for _ in range(3):
        j.settle()
        j.click_matching("^Northwind Logistics AB")
        if j.eventually(lambda: j.session.execute(picked), limit=5):
            break
    j.wait_text("Start Project", "main")
    j.settle()  # the card comes as its turn ends, when the view moves once more
    j.shoot("company")
    j.click_text("Start Project")
    title = "Northwind — company review"
    j.wait_text(title, 'nav[aria-label="Breadcrumb"]')
    j.wait_text(title, 'nav[aria-label="Primary"]')
    check("intake: the created project opens and the rail lists it",
          j.text_shown(title, 'nav[aria-label="Breadcrumb"]') and j.text_shown(title, 'nav[aria-label="Primary"]'))


# 5b. The daily brief ---------------------------------------------------------------------------------

def daily_brief(j):
    j.click_text("All Stories")
    j.session.wait_for_element("main h1")
    j.wait_text("Daily Brief", "main h1")
    # The second story of the day: the first may open by itself.
    j.session.wait_for(lambda: len(j.session.execute("return document.querySelectorAll('main .brief-summary')")) > 1,
                       LIMIT, "two stories")
    j.session.execute("document.querySelectorAll('main .brief-summary')[1].scrollIntoView({block: 'center'})")
    j.click("main .brief-summary[aria-expanded=false]")
    opened = j.session.wait_for(lambda: j.session.execute(
        "const open = document.querySelector('main .brief-summary[aria-expanded=true]');"
        "const body = open && open.parentElement.querySelector('.brief-body');"
        "return body && body.innerText.trim().length > 0 && [open.innerText, body.innerText];"), LIMIT, "a story's body")
    check("daily brief: a story opens with its full text", bool(opened[0].strip()) and bool(opened[1].strip()), opened)


# 6. Buy agents with the saved card; the wallet updates -------------------------------------------------

def buy_agents(j):
    j.open_user_menu_item("Billing")
    j.wait_text("Billing", "main h1")
    panel = "[data-slot=agents-panel]"
    j.session.wait_for_element(panel)
    j.wait_text("Visa •••• 4242")
    before = agents_in_wallet(j)
    j.click_text("Add agents")
    j.click('[role=dialog] button[aria-label="More agents"]')
    quantity = int(j.visible_text('[role=dialog] [aria-label="Agents"]'))
    j.click_matching(r"^Buy \$[0-9]", "[role=dialog] button")
    j.wait_text(f"{quantity} agents", "[role=dialog]")
    j.shoot("order")
    j.click_matching(r"^Pay \$[0-9]", "[role=dialog] button", gone_is_done=True)
    j.wait_gone("[role=dialog]")
    after = j.session.wait_for(lambda: (n := agents_in_wallet(j)) != before and n, LIMIT, "the wallet to update")
    check("billing: the wallet shows the bought agents", after == before + quantity, (before, quantity, after))


def agents_in_wallet(j):
    text = j.visible_text("[data-slot=agents-panel]") or ""
    numbers = [int(word) for word in text.replace(",", "").split() if word.isdigit()]
    return numbers[0] if numbers else None


# 3. Research through the gate and the comparables review; the report and a citation's preview ------------

RESEARCH_PROJECT = "Helio Grid Storage"
PANEL = "section[data-slot=research-panel]"


def research_run(j):
    open_project(j, RESEARCH_PROJECT)
    j.session.wait_for_element(PANEL)
    j.click_text("Add", f"{PANEL} button")
    j.wait_text("Add research", "[role=dialog]")
    j.click_matching("^Analysts", "[role=dialog] [role=tab]")
    j.click_text("Peer comparison", "[role=dialog] [data-slot=product-card-select]")
    j.click_text("Continue", "[role=dialog] button")
    j.wait_text(f"Compare {RESEARCH_PROJECT}?", "[role=dialog]")
    j.type_into("[role=dialog] input[type=text], [role=dialog] textarea", "Utility-scale battery storage in Britain")
    j.shoot("run")
    j.click_text("Continue", "[role=dialog] button")
    # The service builds the comparable set, then hands it over for review (the gate).
    j.wait_text("Review the comparable set", "[role=dialog]", limit=LIMIT * 2)
    j.wait_text("Fjord Freight ASA", "[role=dialog]")
    j.shoot("review")
    j.click_text("Continue", "[role=dialog] button")
    j.wait_text("Ready to run", "[role=dialog]")
    j.click_matching(r"^Run \d+ Agents?$", "[role=dialog] button", gone_is_done=True)
    j.wait_gone("[role=dialog]")
    # Its row shows from the review on (awaiting the selection): only its status tells it runs.
    running = (f"return [...document.querySelectorAll('{PANEL} [data-status=running]')]"
               ".some((row) => row.innerText.includes('Peer comparison'));")
    check("research: the comparison runs after the review", j.eventually(lambda: j.session.execute(running)),
          j.visible_text(PANEL))


def report(j):
    """The comparison started above, once it is complete: its report and a citation's preview."""
    open_project(j, RESEARCH_PROJECT)
    j.click_text("Peer comparison", f"{PANEL} [data-status=complete] > [data-slot=report-row-open]", LIMIT * 3)
    j.session.wait_for_element("[role=tabpanel] a[data-label]", LIMIT)
    reader = j.visible_text("[role=tabpanel]")
    j.session.execute("document.querySelector('[role=tabpanel] a[data-label]').scrollIntoView({block: 'center'})")
    j.click("[role=tabpanel] a[data-label]")
    preview = j.session.wait_for(lambda: (text := j.visible_text("[data-testid=link-preview]")) and
                                 "Reading the page…" not in text and text, LIMIT, "the citation's preview")
    check("report: the finished comparison reads with its summary and compared companies",
          "Companies compared" in (reader or "") and len(reader) > 200, reader)
    check("report: a citation opens its page's preview",
          "Open in browser" in preview and len(preview.strip()) > 40, preview)


# 7. The report-ready notification, through the desktop's notification service -----------------------------

def report_ready_notification(j):
    """The comparison started by the research journey finishes while the user works elsewhere: the
    app tells the desktop's notification service (a fake one on the session bus)."""
    service = j.app.notification_service
    j.go_home()
    expected = ("Research ready", f"Peer comparison — {RESEARCH_PROJECT} is ready to read.")
    shown = []

    def announced():
        shown[:] = [(str(call[2][3]), str(call[2][4])) for call in service.GetCalls() if str(call[1]) == "Notify"]
        return expected in shown
    try:
        j.session.wait_for(announced, LIMIT * 2, "the notification")
    except webdriver.WebDriverError:
        pass
    j.shoot()
    check("notification: the finished research is announced on the desktop", expected in shown, shown)


# 4a. A streamed answer with citations in the project chat -------------------------------------------

# Notes, in the page, when the message is sent (Enter in the composer: typing it through the driver
# takes a while of its own), when the pending answer first shows words and when the turn is done.
_WATCH_ANSWER = """
window.__answer = { sent: null, firstWords: null };
const onKey = (e) => {
  if (e.key === 'Enter' && !e.shiftKey && window.__answer.sent === null) window.__answer.sent = performance.now();
};
document.addEventListener('keydown', onKey, true);
const observer = new MutationObserver(() => {
  const pending = document.querySelector('[data-slot=pending-answer] .md');
  if (pending && pending.textContent.trim() && window.__answer.firstWords === null)
    window.__answer.firstWords = performance.now();
});
observer.observe(document.body, { subtree: true, childList: true, characterData: true });
window.__answer.stop = () => {
  observer.disconnect();
  document.removeEventListener('keydown', onKey, true);
};
"""


def first_words_ms(session):
    """Ends the watch of _WATCH_ANSWER: milliseconds from sending to the first words, or None."""
    timing = session.execute("window.__answer.stop(); return window.__answer;")
    if timing.get("firstWords") is None or timing.get("sent") is None:
        return None
    return timing["firstWords"] - timing["sent"]


def open_project(j, name):
    j.click_text(name, 'nav[aria-label="Primary"] button')
    j.wait_text(name, 'nav[aria-label="Breadcrumb"]')


def chat(j):
    open_project(j, "Northwind Logistics")
    composer = '[data-slot=project-chat] textarea[aria-label="Message"]'
    j.session.wait_for_element(composer)
    answers_before = j.session.execute("return document.querySelectorAll('[data-slot=project-chat] .md').length")
    j.session.execute(_WATCH_ANSWER)
    j.type_into(composer, "How did the margins develop?" + ENTER)
    j.session.wait_for_element("[data-slot=pending-answer] .md")
    j.shoot("streaming")
    j.session.wait_for(lambda: j.session.find("[data-slot=pending-answer]") is None, LIMIT, "the answer to finish")
    words = first_words_ms(j.session)
    if words is not None:
        j.figures["first chat words after sending (ms)"] = words
    last_answer = ("const all = document.querySelectorAll('[data-slot=project-chat] .md');"
                   "return all.length > arguments[0] ? all[all.length - 1].innerText : '';")
    answer = j.eventually(lambda: (text := j.session.execute(last_answer, answers_before))
                          and "break-even in the second half of 2027" in text and text)
    check("chat: the streamed answer is shown in full, with its table", answer and "EBIT margin" in answer,
          j.session.execute(last_answer, answers_before))
    chip = '[data-slot=project-chat] [data-slot=source-chip][title="2 passages from Interim report Q3 2026"]'
    chips = j.session.execute(f"return document.querySelectorAll('{chip}').length")
    j.settle()
    passage = "Start-up costs of SEK 14m for the Malmö hub."
    for _ in range(3):  # a click while the chat still scrolls may land beside the chip
        j.click_script(f"const c = document.querySelectorAll('{chip}'); const last = c[c.length - 1];"
                       "if (last) last.scrollIntoView({block: 'center'}); return last || null;", "the answer's source")
        try:
            j.wait_text(passage, "[data-slot=popover-content]", limit=5)
            break
        except webdriver.WebDriverError:
            j.settle()
    j.wait_text(passage, "[data-slot=popover-content]")
    check("chat: the answer's sources open their cited passages", chips >= 1)
    j.shoot("sources")
    j.session.execute("document.activeElement && document.activeElement.blur()")
    j.press_escape()


# 4b. An upload with its progress --------------------------------------------------------------------

# Keeps every progress line the uploads panel shows while it shows, however briefly.
_WATCH_PROGRESS = """
window.__progress = [];
window.__progressObserver = new MutationObserver(() => {
  const line = document.querySelector('[data-slot=uploads-panel] [data-slot=upload-progress]');
  const text = line && line.textContent.trim();
  if (text && window.__progress[window.__progress.length - 1] !== text) window.__progress.push(text);
});
window.__progressObserver.observe(document.body, { subtree: true, childList: true, characterData: true });
"""


def upload(j):
    open_project(j, "Northwind Logistics")
    j.session.wait_for_element("[data-slot=uploads-panel]")
    # Large enough that its progress shows for a while.
    path = os.path.join(j.app.work, "supplier-visit-notes.txt")
    with open(path, "w") as notes:
        for line in range(60000):
            notes.write(f"Line {line}: the Gothenburg warehouse runs two shifts; cold-chain bays are full.\n")
    j.session.execute(_WATCH_PROGRESS)
    windows = x11.app_windows()
    j.click_text("Add", "[data-slot=uploads-panel] button")
    check("upload: the file chooser opens and takes the file", x11.answer_file_chooser(windows, path))
    row = "supplier-visit-notes.txt"
    j.wait_text(row, "[data-slot=uploads-panel]")
    j.shoot("listed")
    progress = j.session.execute("window.__progressObserver.disconnect(); return window.__progress;")
    check("upload: its progress was shown while it ran",
          any(line.startswith("Uploading supplier-visit-notes.txt") for line in progress), progress)
    check("upload: the uploaded file is listed in the project's uploads", j.text_shown(row, "[data-slot=uploads-panel]"))


# 4c. A document written from a template and exported through the save panel ---------------------------

def written_document(j):
    open_project(j, "Northwind Logistics")
    j.click_text("New", "[data-slot=documents-panel] button")
    j.click_matching("^One-pager", "[role=dialog] button")
    j.click_text("Create", "[role=dialog] button")
    j.wait_gone("[role=dialog]")
    composer = 'textarea[aria-label="Message"]'
    j.type_into(composer, "For the credit committee: keep it to one page." + ENTER)
    j.click_matching("^Write it")
    j.wait_text("Writing")
    j.shoot("writing")
    # Written section by section; done when no section is being written any more.
    j.session.wait_for(lambda: not j.text_shown("Writing", "main") and j.session.find("[data-slot=artifact-view] .md, main .md"),
                       LIMIT * 2, "the document to be written")
    j.shoot("written")
    sections = j.session.execute(
        "return [...document.querySelectorAll('[data-slot=artifact-view] [data-slot=artifact-section]')]"
        "  .map((s) => s.innerText.trim());")
    check("document: every section of the template is written",
          len(sections) == 2 and sections[0].startswith("Overview") and sections[1].startswith("Outlook")
          and all(len(text) > 40 for text in sections), sections)
    j.click_matching("^Back to chat")
    rows = "[data-slot=documents-panel]"
    j.wait_text("One-pager", rows)
    target = os.path.join(j.app.work, "exports", "one-pager.docx")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # The row offers its downloads once the document is finished.
    j.click_script(
        "const row = [...document.querySelectorAll('[data-slot=documents-panel] [data-slot=item]')]"
        "  .find((r) => r.innerText.includes('One-pager'));"
        "const button = row && row.querySelector('button[aria-label=\"Download as…\"]');"
        "if (button) button.scrollIntoView({block: 'center'});"
        "return button;", "the document's downloads")
    windows = x11.app_windows()
    j.click_matching("^Download Word$", "[role=menuitem]", gone_is_done=True)
    check("export: the save panel opens and takes the path", x11.answer_file_chooser(windows, target))
    j.wait_text("Saved to exports/one-pager.docx", rows)
    with open(target, "rb") as saved:
        head = saved.read(4)
    check("export: the document is written to the chosen file", head == b"PK\x03\x04", head)


# 5a. A note from a selection in an answer ------------------------------------------------------------

def note_from_selection(j):
    # The last answer of the chat (the chat journey's, or the sample history's).
    open_project(j, "Northwind Logistics")
    region = '[data-slot=project-chat] [data-note-source=chat]'
    j.session.wait_for_element(region)
    j.session.execute(f"const r = document.querySelectorAll('{region}'); r[r.length - 1].scrollIntoView({{block: 'center'}});")
    first_paragraph = j.session.execute(
        f"const r = document.querySelectorAll('{region}'); const p = r[r.length - 1].querySelector('p');"
        "const box = p.getBoundingClientRect(); return [box.left, box.top, box.width, box.height, p.innerText];")
    left, top, width, height, _ = first_paragraph
    y = int(top + min(height, 20) / 2)
    # Drag across the first line of the paragraph, as a user selects words.
    j.session.actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
        {"type": "pointerMove", "x": int(left + 2), "y": y, "origin": "viewport"},
        {"type": "pointerDown", "button": 0},
        {"type": "pointerMove", "x": int(left + min(width, 400) - 2), "y": y, "origin": "viewport", "duration": 100},
        {"type": "pointerUp", "button": 0}]}])
    selected = j.session.execute("return document.getSelection().toString().trim()")
    j.session.wait_for_element("[data-slot=note-capture-button]")
    j.shoot("selection")
    j.click("[data-slot=note-capture-button]")
    j.session.wait_for_element("[role=dialog] textarea")
    draft = j.session.execute("return document.querySelector('[role=dialog] textarea').value")
    j.click_text("Save Note", "[role=dialog] button")
    j.wait_gone("[role=dialog]")
    j.go_home()
    j.wait_text(selected[:40], "main")
    check("notes: the selected words became a note on the home screen",
          bool(selected) and draft.strip() == selected, (selected, draft))


# 8. Update to a signed release and come back up in the new version ------------------------------------

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UPDATER_CARD = "[data-slot=updater-prompt]"


def release_checks(j):
    return j.app.standin_control("GET", "hits?role=release&path=/latest.json")["hits"]


def update_and_restart(j):
    """The user runs an installed copy of this build; the release host offers the next version (this
    build's tavlo-next, signed with the build's update key). "Update & Restart" puts it in place and
    the same process comes back up as the new program, still signed in."""
    app = j.app
    programs = os.path.join(app.build, "native/platform/linux")
    with open(os.path.join(programs, "tavlo-next.version")) as text:
        version = text.read().strip()
    prefix = os.path.join(os.environ["HOME"], ".local/opt/tavlo")
    subprocess.run([os.path.join(REPO, "scripts/install.sh"), prefix, app.build], check=True,
                   stdout=subprocess.DEVNULL)
    release = os.path.join(app.work, "release")
    subprocess.run([os.path.join(REPO, "scripts/package-release.sh"), os.path.join(programs, "tavlo-next"), version,
                    os.path.join(app.build, "updater-key/updater.key"), release, "Faster reports and a calmer inbox."],
                   check=True)

    def read(name):
        with open(os.path.join(release, name), "rb") as data:
            return data.read()
    app.standin_control("POST", "release", {"version": version, "notes": read("notes").decode().strip(),
                                            "package": base64.b64encode(read("package.tar.gz")).decode(),
                                            "signature": base64.b64encode(read("package.tar.gz.minisig")).decode()})

    app.relaunch(os.path.join(prefix, "current/tavlo"))
    j.session = app.session
    j.wait_text(f"Tavlo {version} is ready to install.", UPDATER_CARD)
    j.shoot("offered")
    checks_before = release_checks(j)
    j.click_text("Update & Restart", f"{UPDATER_CARD} button")

    app.reattach_after_restart(os.path.join(prefix, "versions", version, "tavlo"))
    j.session = app.session
    check("update: the app came back up as the new version (its own report to the driver)",
          app.session.capabilities.get("browserVersion") == version, app.session.capabilities)
    check("update: the installed copy now names the new version",
          os.readlink(os.path.join(prefix, "current")) == f"versions/{version}")
    j.wait_text("Ada Lovelace", ".user-menu")
    # The new version asks the release host once at start and finds nothing newer: no card.
    j.session.wait_for(lambda: release_checks(j) > checks_before, LIMIT, "the new version's update check")
    j.settle()
    check("update: still signed in after the restart, and no update offered any more",
          j.session.find('nav[aria-label="Primary"]') is not None and j.session.find(UPDATER_CARD) is None)
    j.open_user_menu_item("Settings")
    check("update: the settings name the new version",
          j.eventually(lambda: j.text_shown(f"Tavlo {version}", "main")), j.visible_text("main"))


JOURNEYS = [
    ("sign-in-out", sign_in_and_out),
    ("intake", intake),
    ("daily-brief", daily_brief),
    ("buy-agents", buy_agents),
    ("research", research_run),
    ("chat", chat),
    ("note-from-selection", note_from_selection),
    ("upload", upload),
    ("written-document", written_document),
    ("report-ready-notification", report_ready_notification),
    ("report", report),
    ("update", update_and_restart),
]


def run_journeys(app, shots, names=None, on_request=()):
    """Runs JOURNEYS (only those in `names`, when given), then those of `on_request` that are named."""
    os.makedirs(shots, exist_ok=True)
    app.main_windows = x11.app_windows()
    if app.session.find('nav[aria-label="Primary"]') is None:
        app.session.wait_for_text("Sign in with browser", LIMIT)
        app.sign_in()
    for number, (name, journey) in enumerate([*JOURNEYS, *on_request], start=1):
        if not (name in names if names else number <= len(JOURNEYS)):
            continue
        j = Journey(app, shots, number, name)
        started = time.monotonic()
        try:
            journey(j)
            j.shoot()
        except Exception as failure:  # a driver, set-up or tool failure ends this journey, not the run
            where = [f"line {frame.lineno}" for frame in traceback.extract_tb(failure.__traceback__)
                     if os.path.dirname(frame.filename) == os.path.dirname(__file__)]
            check(f"{name}: completes", False, f"{failure} ({', '.join(where)})")
            try:
                j.shoot("failed")
                j.press_escape()
            except webdriver.WebDriverError:
                pass
        for figure, value in j.figures.items():
            print(f"      {figure}: {value:.0f}", flush=True)
        print(f"      {name} took {time.monotonic() - started:.1f} s", flush=True)
