"""The demo's tour of the signed-in app: one stop per main screen, in order, each saved as a
screenshot NN-<name>.png. A view that is added later joins with one line in STOPS:

    Stop("research", click_text("Research", "button")),

Steps (run in order, each waiting up to a minute for what it needs):
    click(css)                  clicks the first element that matches
    click_text(text[, css])     clicks the first visible element (button, link, menu item, tab by default)
                                whose text is exactly `text`
    wait_text(text)             waits until the page shows `text`
    wait(css)                   waits until an element matches
    SIGN_IN                     "Sign in with browser" through the stand-in, to the signed-in frame
After its steps a stop waits for the view to settle (no "Loading…" left, nothing changing for a
moment) before the screenshot, so it works with whatever the view shows."""

import os


class Stop:
    def __init__(self, name, *steps):
        self.name = name
        self.steps = steps


def click(css):
    return ("click", css)


def click_text(text, css="button, a, [role=menuitem], [role=tab]"):
    return ("click_text", text, css)


def wait_text(text):
    return ("wait_text", text)


def wait(css):
    return ("wait", css)


SIGN_IN = ("sign_in",)
USER_MENU = click(".user-menu > button[aria-haspopup]")

STOPS = [
    Stop("sign-in", wait_text("Sign in with browser")),
    Stop("home", SIGN_IN),
    Stop("project", click('nav[aria-label="Primary"] li button')),  # the first project in the rail
    Stop("report", click('section[aria-label="Research"] [data-slot=report-row-open]')),  # its first report
    Stop("projects", click_text("Projects", 'nav[aria-label="Breadcrumb"] button')),
    Stop("intake", click('button[aria-label="Add project"]')),
    Stop("daily-brief", click_text("All Stories")),
    Stop("billing", USER_MENU, click_text("Billing", "[role=menuitem]")),
    Stop("settings", USER_MENU, click_text("Settings", "[role=menuitem]")),
]

# Resolves once the main area shows no "Loading…" and the page has not changed for 400 ms (or after
# 15 s, when a view keeps animating).
SETTLE = """
const done = arguments[arguments.length - 1];
const started = performance.now();
let last = performance.now();
const observer = new MutationObserver(() => { last = performance.now(); });
observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
const check = () => {
  const loading = [...document.querySelectorAll('main, [role=status]')].some(
    (e) => /Loading…|Checking session…/.test(e.textContent));
  const now = performance.now();
  if ((!loading && now - last > 400) || now - started > 15000) { observer.disconnect(); done(true); }
  else setTimeout(check, 100);
};
check();
"""


def run_step(app, step):
    session = app.session
    kind = step[0]
    if kind == "sign_in":
        app.sign_in()
    elif kind == "click":
        session.click(step[1])
    elif kind == "click_text":
        session.click_text(step[1], step[2])
    elif kind == "wait_text":
        session.wait_for_text(step[1])
    elif kind == "wait":
        session.wait_for_element(step[1])
    else:
        raise ValueError(f"unknown tour step {step!r}")


def run_tour(app, shots_dir, until=None, on_stop=None):
    """Walks STOPS (up to and including the stop named `until`), saving each screenshot; returns the
    paths in order. `on_stop(name, path)` is told of each one as it is saved."""
    os.makedirs(shots_dir, exist_ok=True)
    saved = []
    for number, stop in enumerate(STOPS, start=1):
        for step in stop.steps:
            run_step(app, step)
        app.session.execute_async(SETTLE)
        path = app.session.screenshot(os.path.join(shots_dir, f"{number:02d}-{stop.name}.png"))
        saved.append(path)
        if on_stop:
            on_stop(stop.name, path)
        if stop.name == until:
            break
    return saved
