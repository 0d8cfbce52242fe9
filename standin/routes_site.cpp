// The product web site as the desktop browser sees it: the home page (the user menu's "Help") and
// the sign-up page (the sign-in screen's "Create an account"). Static pages about the stand-in.

#include <string>

#include "standin/standin.h"

namespace tavlo::standin {

namespace {

// Builds two fixed HTML pages once, during static initialisation, and serves them for the Site
// role. page_html wraps a title and a body in one shared shell, and the results stay in constants
// that the handlers registered by install answer with, whatever the request holds. Title and body
// go in unescaped, so callers pass ready HTML: a literal ampersand has to be written as &amp;.
std::string page_html(const std::string& title, const std::string& body) {
    // The dark-scheme block must stay after the light rules: a media query adds no specificity, so
    // the later rule wins.
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + title + "</title><style>"
           "body{font:16px/1.55 system-ui,sans-serif;max-width:42rem;margin:3rem auto;padding:0 1.25rem;"
           "color:#1c1f1e;background:#f6f6f4}h1{font-size:1.8rem;margin:0 0 .25rem}h2{font-size:1.15rem;"
           "margin:2rem 0 .5rem}.tag{color:#5b6360;font-size:.8rem;letter-spacing:.08em;text-transform:uppercase}"
           "code{background:#e9ebe8;padding:.1rem .3rem;border-radius:4px}ul{padding-left:1.25rem}"
           "@media (prefers-color-scheme:dark){body{color:#e6e8e6;background:#161817}code{background:#262a28}}"
           "</style></head><body><p class=\"tag\">Tavlo · local stand-in</p>" +
           body + "</body></html>\n";
}

// The raw string ends at the first closing parenthesis followed by a double quote, so the page
// text must not contain that pair, as an attribute like onclick="f()" would. The /sign-up link has
// to match the path registered in install.
const std::string kHelp = page_html("Tavlo Help", R"(<h1>Tavlo Help</h1>
<p>This is the local stand-in for the Tavlo service, started by <code>scripts/run.sh</code>. It plays
the sign-in service, the API, the file store and this web site on your own machine, with sample data.</p>
<h2>Signing in</h2>
<p>Press <strong>Sign in with browser</strong> in the app. Your browser opens the stand-in's sign-in
page, which signs you in at once as the sample user, Ada Lovelace, and sends you back to the app.
If your browser asks whether to open the <code>tavlo</code> link, allow it.</p>
<h2>What to try</h2>
<ul>
<li>Open one of the sample projects in the sidebar and read its reports.</li>
<li>Ask the project chat a question; answers stream in with citations.</li>
<li>Read the Daily Brief and keep a note from a selection.</li>
<li>Open Billing from your name at the bottom of the sidebar.</li>
</ul>
<h2>Staying signed in</h2>
<p>The app keeps your session in the desktop's keyring (GNOME Keyring, KWallet or KeePassXC). Without
one it keeps the session for the current run only, and says so.</p>
<p><a href="/sign-up">Create an account</a></p>)");

const std::string kSignUp = page_html("Create your Tavlo account", R"(<h1>Create your Tavlo account</h1>
<p>The local stand-in has one account already: the sample user, Ada Lovelace
(<code>ada@example.test</code>). Nothing needs to be created here.</p>
<p>Go back to the app and press <strong>Sign in with browser</strong>: you are signed in as the sample
user straight away.</p>
<p><a href="/">Tavlo Help</a></p>)");

void install(Standin& standin) {
    // The lambda needs no capture because kHelp has static storage duration. The charset repeats
    // the one in the page's meta tag; keep both in step, as the tag line holds a non-ASCII dot.
    standin.page(Role::Site, "/", [](Standin&, const Request&) { return Answer::text(200, kHelp, "text/html; charset=utf-8"); });
    standin.page(Role::Site, "/sign-up",
                 [](Standin&, const Request&) { return Answer::text(200, kSignUp, "text/html; charset=utf-8"); });
}

// install has internal linkage, so other source files cannot call it by name; this line is its
// only use here.
TAVLO_STANDIN_ROUTES(site, install);

}  // namespace

}  // namespace tavlo::standin
