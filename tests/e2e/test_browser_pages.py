#!/usr/bin/python3
"""What the user's browser opens from the app, through the demo opener (run inside run_e2e.sh):
"Create an account", the sign-in page and "Help" all open over http://127.0.0.1 in the local flavour,
so a browser shows no certificate warning; the sign-in page hands the tavlo: link back to the app.
Usage: test_browser_pages.py BUILD_DIR"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from checks import check, exit_status  # noqa: E402
import tour  # noqa: E402

def main(build):
    with tempfile.TemporaryDirectory(prefix="tavlo-e2e.") as work:
        with desktop.AppUnderTest(build, work) as app:
            session = app.session
            pages = lambda count: session.wait_for(lambda: len(app.opened_pages()) >= count and app.opened_pages(),
                                                   30, f"{count} opened pages")  # noqa: E731

            session.click_text("Create an account")
            sign_up = pages(1)[0]
            check("Create an account opens the site's sign-up page over http on loopback",
                  sign_up.get("url") == "http://127.0.0.1:47816/sign-up" and sign_up.get("status") == 200
                  and sign_up.get("title") == "Create your Tavlo account", sign_up)

            app.sign_in()
            sign_in = pages(2)[1]
            check("the sign-in page opens over http on loopback and hands the redirect to the app",
                  sign_in.get("url") == "http://127.0.0.1:47815/oauth/authorize" and sign_in.get("status") == 302
                  and sign_in.get("handed_to_app") == "tavlo://auth/callback" and sign_in.get("app_status") == 0,
                  sign_in)

            tour.run_step(app, tour.USER_MENU)
            session.click_text("Help", "[role=menuitem]")
            help_page = pages(3)[2]
            check("Help opens the site's home page",
                  help_page.get("url") == "http://127.0.0.1:47816" and help_page.get("title") == "Tavlo Help",
                  help_page)
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
