"""The main journeys of a user through the real app, its real window and the stand-in, as a user
drives them: by roles, labels and visible text. Each journey ends in a check of what the user sees
and a screenshot of the window (NN-<journey>.png in the shots folder).

Journeys share one app session, in the order of JOURNEYS: each starts from the signed-in frame
(the sign-in journey leaves the user signed in again) and goes where it needs through the rail or
the user menu. A journey that fails is recorded and the next one still runs."""

import os
import time

from checks import check
import webdriver

USER_MENU = ".user-menu > button[aria-haspopup]"
LIMIT = 30  # seconds any single wait of a journey may take


class Journey:
    def __init__(self, app, shots, number, name):
        self.app = app
        self.session = app.session
        self.shots = shots
        self.number = number
        self.name = name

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

    def wait_gone(self, css, limit=LIMIT):
        self.session.wait_for(lambda: self.session.find(css) is None, limit, f"{css} to go")

    def visible_text(self, css):
        """The visible text of the first element matching `css`, or None."""
        return self.session.execute("const e = document.querySelector(arguments[0]); return e && e.innerText;", css)

    # What the user does ---------------------------------------------------------------------------

    def click(self, css, limit=LIMIT):
        self.session.wait_for_element(css, limit).click()

    def click_text(self, text, selector="button, a, [role=menuitem], [role=tab]", limit=LIMIT):
        self.session.click_text(text, selector, limit)

    def click_matching(self, pattern, selector="button", limit=LIMIT):
        """Clicks the first visible `selector` whose trimmed text matches the regular expression."""
        found = self.session.wait_for(lambda: self.session.execute(
            "const [selector, pattern] = arguments; const re = new RegExp(pattern);"
            "return [...document.querySelectorAll(selector)].find("
            "  (e) => re.test(e.textContent.trim()) && e.getClientRects().length > 0 && !e.disabled) || null;",
            selector, pattern), limit, f"{selector} matching {pattern!r}")
        try:
            webdriver.Element(self.session, found[webdriver.ELEMENT]).click()
        except webdriver.WebDriverError as failure:
            # A button that closes its dialog may be gone before the driver reports the click.
            if "stale element" not in str(failure):
                raise

    def type_into(self, css, text, limit=LIMIT):
        self.session.wait_for_element(css, limit).send_keys(text)

    def open_user_menu_item(self, item):
        self.click(USER_MENU)
        self.click_text(item, "[role=menuitem]")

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
          j.text_shown("Ada Lovelace", ".user-menu"))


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
    j.click_matching("^Northwind Logistics AB")
    j.wait_text("Northwind Logistics AB", "main")
    j.wait_text("Start Project", "main")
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
    j.click_matching(r"^Pay \$[0-9]", "[role=dialog] button")
    j.wait_gone("[role=dialog]")
    after = j.session.wait_for(lambda: (n := agents_in_wallet(j)) != before and n, LIMIT, "the wallet to update")
    check("billing: the wallet shows the bought agents", after == before + quantity, (before, quantity, after))


def agents_in_wallet(j):
    text = j.visible_text("[data-slot=agents-panel]") or ""
    numbers = [int(word) for word in text.replace(",", "").split() if word.isdigit()]
    return numbers[0] if numbers else None


JOURNEYS = [
    ("sign-in-out", sign_in_and_out),
    ("intake", intake),
    ("daily-brief", daily_brief),
    ("buy-agents", buy_agents),
]


def run_journeys(app, shots, names=None):
    os.makedirs(shots, exist_ok=True)
    for number, (name, journey) in enumerate(JOURNEYS, start=1):
        if names and name not in names:
            continue
        j = Journey(app, shots, number, name)
        started = time.monotonic()
        try:
            journey(j)
            j.shoot()
        except webdriver.WebDriverError as failure:
            check(f"{name}: completes", False, failure)
            try:
                j.shoot("failed")
                j.session.execute("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))")
            except webdriver.WebDriverError:
                pass
        print(f"      {name} took {time.monotonic() - started:.1f} s", flush=True)
