#!/usr/bin/python3
"""Sign-in on a desktop without any Secret Service (run inside run_e2e.sh --no-keyring-service, a
session bus that cannot start one): the browser sign-in completes, the signed-in frame opens, the
user is told once that the session lasts for this run only, and the tokens are nowhere on disk.
Usage: test_sign_in_without_keyring.py BUILD_DIR"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from checks import check, exit_status  # noqa: E402
import webdriver  # noqa: E402

NOTICE = "signed in for this session only"


def bearer_tokens(app):
    """The access tokens the app sent to the stand-in's API (from its request record)."""
    return {r["headers"]["authorization"][7:] for r in app.standin_control("GET", "requests")
            if r["role"] == "api" and r["headers"].get("authorization", "").startswith("Bearer ")}


def files_containing(folders, needle):
    found = []
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                try:
                    with open(path, "rb") as data:
                        if needle in data.read():
                            found.append(path)
                except OSError:
                    pass
    return found


def main(build):
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        with desktop.AppUnderTest(build, work, keyring=False) as app:
            session = app.session
            session.wait_for_text("Sign in with browser")
            failure = ""
            try:
                app.sign_in()  # waits for the frame's primary navigation
            except desktop.SetupError as error:
                failure = error
            framed = session.find('nav[aria-label="Primary"]') is not None
            check("the signed-in frame opens", framed, failure)
            if not framed:
                return exit_status()
            try:
                shown = session.wait_for_text(NOTICE)
            except webdriver.WebDriverError:
                shown = False
            check("the user is told the session lasts for this run only", shown)
            count = session.execute("return document.body.innerText.split(arguments[0]).length - 1", NOTICE)
            check("once", count == 1, count)
            results = os.path.join(build, "test-results")
            os.makedirs(results, exist_ok=True)
            session.screenshot(os.path.join(results, "sign-in-without-keyring.png"))
            # Service calls work with the in-memory session: the home view loads the projects.
            session.wait_for_element('nav[aria-label="Primary"] li button')
            tokens = bearer_tokens(app)
            check("the app called the API with its token", bool(tokens))
            folders = [os.environ[k] for k in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                               "XDG_STATE_HOME", "XDG_RUNTIME_DIR")]
            on_disk = [path for token in tokens for path in files_containing(folders, token.encode())]
            check("the tokens are nowhere on disk", not on_disk, on_disk)
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
