"""A user with no pointer: signs out and in again, moves through the rail, creates a project through
the intake, buys agents with the saved card, starts research through the catalogue and run dialogs,
asks a question in the chat and makes a note from its answer through the region's menu (Shift+F10).

Only key presses reach the window (W3C key actions, and typing into the focused element); the page
is read to see where focus is and what shows. Wherever focus lands it must be visible (an outline or
a box-shadow ring), and after a dialog closes it must be back on a control that still exists.

Runs only when named (its own ctest entry, e2e.keyboard): it signs the session out on the way."""

from checks import check
from journeys import LIMIT, PANEL, RESEARCH_PROJECT, USER_MENU, agents_in_wallet
import webdriver

TAB, ENTER, SHIFT = "\ue004", "\ue007", "\ue008"
ARROW_RIGHT, ARROW_DOWN, F10 = "\ue014", "\ue015", "\ue03a"
MOST_TABS = 80  # a full round of the frame's tab stops, and then some

# What has focus, and whether it shows a focus ring.
_FOCUSED = """
const e = document.activeElement;
if (!e || e === document.body || e === document.documentElement) return null;
// A control may draw its ring on its card (a product card's name button does).
const ringed = (x) => {
  if (!x) return false;
  const s = getComputedStyle(x);
  return (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0) || (s.boxShadow && s.boxShadow !== 'none');
};
// A menu marks its keyboard-chosen item by its background; a composer draws its box's border in the
// ring colour while its field has the focus.
const highlighted = (x) => x.hasAttribute('data-highlighted') && getComputedStyle(x).backgroundColor !== 'rgba(0, 0, 0, 0)';
const boxed = (x) => {
  const box = x.closest('[class*="focus-within:border-ring"]');
  if (!box) return false;
  const probe = document.body.appendChild(document.createElement('div'));
  probe.className = 'border';
  const rest = getComputedStyle(probe).borderTopColor;
  probe.remove();
  return getComputedStyle(box).borderTopColor !== rest;
};
const dialog = e.closest('[role=dialog], [role=alertdialog]');
return {
  tag: e.tagName.toLowerCase(),
  role: e.getAttribute('role') || '',
  label: e.getAttribute('aria-label') || '',
  text: (e.innerText || e.value || '').trim().slice(0, 200),
  slot: e.getAttribute('data-slot') || '',
  note: e.hasAttribute('data-note-source'),
  in: e.closest('nav[aria-label="Primary"]') ? 'rail' : dialog ? 'dialog'
      : e.closest('[role=menu]') ? 'menu' : e.closest('main') ? 'main' : 'frame',
  ring: ringed(e) || ringed(e.closest('[data-slot=product-card]')) || highlighted(e) || boxed(e),
};"""


class Keyboard:
    def __init__(self, j):
        self.j = j
        self.session = j.session
        self.unringed = []  # where focus showed no ring

    def press(self, key, *modifiers):
        downs = [{"type": "keyDown", "value": m} for m in modifiers]
        ups = [{"type": "keyUp", "value": m} for m in reversed(modifiers)]
        self.session.actions([{"type": "key", "id": "keyboard", "actions": [
            *downs, {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}, *ups]}])

    def type(self, text):
        """Types into the focused element."""
        active = self.session._call("GET", "/element/active")
        webdriver.Element(self.session, active[webdriver.ELEMENT]).send_keys(text)

    def focused(self):
        # The driver has answered a bare "unknown error" once, on a loaded machine, while the view
        # changed under the script: ask again.
        for attempt in range(3):
            try:
                return self.session.execute(_FOCUSED)
            except webdriver.WebDriverError as failure:
                if not str(failure).startswith("unknown error") or attempt == 2:
                    raise

    def note_ring(self, where):
        now = self.focused()
        if now and not now["ring"]:
            self.unringed.append((where, now))
        return now

    def tab_to(self, matches, what, backwards=False, most=MOST_TABS):
        """Presses Tab (Shift+Tab) until the focused element `matches`, within `most` presses."""
        for _ in range(most):
            now = self.focused()
            if now and matches(now):
                return self.note_ring(what)
            self.press(TAB, SHIFT) if backwards else self.press(TAB)
        raise webdriver.WebDriverError(f"no tab stop for {what}; focus ended on {self.focused()}")

    def wait_focus(self, matches, what, limit=LIMIT):
        self.session.wait_for(lambda: (now := self.focused()) and matches(now), limit, what)
        return self.note_ring(what)

    def activate(self, matches, what, key=ENTER, backwards=False):
        self.tab_to(matches, what, backwards)
        self.press(key)

    def menu_item(self, text):
        """In an open menu: arrows down to the item saying `text` and presses it."""
        self.wait_focus(lambda f: f["in"] == "menu", "the menu to take focus")
        for _ in range(20):
            now = self.focused()
            if now["role"].startswith("menuitem") and now["text"].startswith(text):
                self.note_ring(f"menu item {text}")
                self.press(ENTER)
                return
            self.press(ARROW_DOWN)
        raise webdriver.WebDriverError(f"no menu item {text!r}")

    def focus_in(self, css):
        """Whether the focused element is, or is inside, one matching `css`."""
        return self.session.execute("return document.activeElement.closest(arguments[0]) !== null", css)

    def user_menu(self, item):
        self.activate(lambda f: self.focus_in(USER_MENU), "the user menu")
        self.menu_item(item)


def button(text, where=None, starts=False):
    def matches(f):
        said = f["text"] if f["text"] else f["label"]
        return (said.startswith(text) if starts else said == text) and (where is None or f["in"] == where)
    return matches


def keyboard(j):
    k = Keyboard(j)
    session = j.session

    # Sign out and in again by keyboard: the browser hand-off itself is the opener's.
    k.user_menu("Sign out")
    j.wait_text("Sign in with browser")
    k.activate(button("Sign in with browser"), "the sign-in button")
    session.wait_for_element('nav[aria-label="Primary"]', LIMIT * 2)
    j.wait_text("Ada Lovelace", ".user-menu")
    check("keyboard: signed in by pressing Enter on the sign-in button", True)

    # The rail by Tab, up to its "Add project".
    rail = k.tab_to(lambda f: f["in"] == "rail", "the rail")
    k.activate(lambda f: f["label"] == "Add project", "Add project")
    check("keyboard: the rail is reached by Tab", rail is not None, rail)

    # The intake: the composer, the company pick, "Start Project".
    j.wait_text("Let’s set up your research project")
    composer = lambda f: f["tag"] == "textarea" and f["label"] == "Message"  # noqa: E731
    k.tab_to(composer, "the intake's composer")
    k.type("We are choosing a logistics supplier" + ENTER)
    j.wait_text("What are you deciding, and which company or market does it concern?")
    k.wait_focus(composer, "focus to stay in the composer")
    k.type("Northwind, the Swedish one" + ENTER)
    picked = ("return [...document.querySelectorAll('main [data-scroll-anchor=true]')]"
              ".some((e) => e.innerText.trim() === 'Northwind Logistics AB');")
    # The list is replaced as its turn ends: a pick that fell on the old rows is made again.
    for _ in range(3):
        j.wait_text("Northwind Logistics AB", "main")
        j.settle()
        k.activate(button("Northwind Logistics AB", "main", starts=True), "the company", backwards=True)
        if j.eventually(lambda: session.execute(picked), limit=5):
            break
    j.wait_text("Start Project", "main")
    j.settle()
    j.shoot("company")
    k.activate(button("Start Project", "main"), "Start Project")
    title = "Northwind — company review"
    j.wait_text(title, 'nav[aria-label="Breadcrumb"]')
    check("keyboard: the intake's project is created and opens", j.text_shown(title, 'nav[aria-label="Primary"]'))

    # Billing through the user menu: buy agents with the saved card.
    k.user_menu("Billing")
    j.wait_text("Billing", "main h1")
    j.wait_text("Visa •••• 4242")
    before = agents_in_wallet(j)
    k.activate(button("Add agents", "main"), "Add agents")
    k.activate(lambda f: f["label"] == "More agents", "More agents")
    quantity = int(j.visible_text('[role=dialog] [aria-label="Agents"]'))
    k.activate(button("Buy $", "dialog", starts=True), "Buy")
    j.wait_text(f"{quantity} agents", "[role=dialog]")
    k.activate(button("Pay $", "dialog", starts=True), "Pay")
    j.wait_gone("[role=dialog]")
    after = session.wait_for(lambda: (n := agents_in_wallet(j)) != before and n, LIMIT, "the wallet to update")
    check("keyboard: agents bought with the saved card", after == before + quantity, (before, quantity, after))
    back = k.wait_focus(lambda f: f["in"] != "dialog", "focus back from the purchase")
    check("keyboard: after paying, focus is back on the page", back["in"] == "main", back)

    # Research: the rail to the project, the panel's Add, the catalogue and the run dialog.
    k.activate(button(RESEARCH_PROJECT, "rail", starts=True), "the research project in the rail")
    j.wait_text(RESEARCH_PROJECT, 'nav[aria-label="Breadcrumb"]')
    session.wait_for_element(PANEL)
    k.activate(lambda f: f["text"] == "Add" and k.focus_in(PANEL), "the research panel's Add")
    j.wait_text("Add research", "[role=dialog]")
    k.wait_focus(lambda f: f["in"] == "dialog", "focus inside the catalogue")
    k.tab_to(lambda f: f["role"] == "tab", "the catalogue's tabs")
    for _ in range(10):  # the tabs are one stop; arrows move between them
        if k.focused()["text"].startswith("Analysts"):
            break
        k.press(ARROW_RIGHT)
    k.activate(lambda f: f["tag"] == "button" and f["text"].startswith("Peer comparison"), "Peer comparison")
    k.activate(button("Continue", "dialog"), "Continue")
    j.wait_text(f"Compare {RESEARCH_PROJECT}?", "[role=dialog]")
    k.tab_to(lambda f: f["in"] == "dialog" and f["tag"] in ("input", "textarea"), "the run's question")
    k.type("Utility-scale battery storage in Britain")
    j.shoot("run")
    k.activate(button("Continue", "dialog"), "Continue")
    j.wait_text("Review the comparable set", "[role=dialog]", limit=LIMIT * 2)
    j.wait_text("Fjord Freight ASA", "[role=dialog]")
    k.activate(button("Continue", "dialog"), "Continue after the review")
    j.wait_text("Ready to run", "[role=dialog]")
    k.activate(lambda f: f["in"] == "dialog" and f["text"].startswith("Run ") and "Agent" in f["text"], "Run")
    j.wait_gone("[role=dialog]")
    running = (f"return [...document.querySelectorAll('{PANEL} [data-status=running]')]"
               ".some((row) => row.innerText.includes('Peer comparison'));")
    check("keyboard: the research runs", j.eventually(lambda: session.execute(running)), j.visible_text(PANEL))
    back = k.wait_focus(lambda f: f["in"] != "dialog", "focus back from the run dialog")
    check("keyboard: after the run dialog, focus is back on the page", back["in"] == "main", back)

    # The chat: a question and its answer, then a note from the answer's region by Shift+F10.
    k.activate(button("Northwind Logistics", "rail", starts=True), "the chat's project in the rail")
    j.wait_text("Northwind Logistics", 'nav[aria-label="Breadcrumb"]')
    chat_composer = '[data-slot=project-chat] textarea[aria-label="Message"]'
    session.wait_for_element(chat_composer)
    answers = "return document.querySelectorAll('[data-slot=project-chat] [data-note-source=chat]').length"
    before = session.execute(answers)
    k.tab_to(lambda f: composer(f) and k.focus_in("[data-slot=project-chat]"), "the chat's composer")
    k.type("How did the margins develop?" + ENTER)
    session.wait_for(lambda: session.find("[data-slot=pending-answer]") is None and session.execute(answers) > before,
                     LIMIT * 2, "the answer")
    j.wait_text("break-even in the second half of 2027", "[data-slot=project-chat]")
    j.shoot("answer")
    last_answer = lambda f: f["note"] and session.execute(  # noqa: E731
        "const r = document.querySelectorAll('[data-slot=project-chat] [data-note-source=chat]');"
        "return document.activeElement === r[r.length - 1];")
    k.tab_to(last_answer, "the answer's region", backwards=True)
    check("keyboard: the answer's region is a tab stop with a ring", k.focused()["ring"], k.focused())
    k.press(F10, SHIFT)
    k.menu_item("New Note")
    session.wait_for_element("[role=dialog] textarea")
    note = "Margins recover: break-even in the second half of 2027."
    k.wait_focus(lambda f: f["in"] == "dialog", "focus inside the note dialog")
    k.tab_to(lambda f: f["in"] == "dialog" and f["tag"] == "textarea", "the note's text")
    k.type(note)
    k.activate(button("Save Note", "dialog"), "Save Note")
    j.wait_gone("[role=dialog]")
    back = k.wait_focus(lambda f: f["in"] != "dialog", "focus back from the note")
    check("keyboard: after saving the note, focus is back on its region", back["note"], back)
    k.activate(button("Home", "rail"), "Home in the rail", backwards=True)
    j.wait_text(note[:40], "main")
    check("keyboard: the note shows on the home screen", j.text_shown(note[:40], "main"))

    check("keyboard: focus showed a ring everywhere it landed", not k.unringed, k.unringed)


JOURNEYS = [("keyboard", keyboard)]
