"""A small W3C WebDriver client over plain HTTP (python3's standard library only), for driving the
app's real window through WebKitWebDriver. Only what the real-window tests and the demo tour use.

Every call has a bounded wait: a build that refuses automation never answers session creation, so
`Session.create` gives up after `limit` seconds with WebDriverError."""

import base64
import http.client
import json
import socket
import time
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, limit=30):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def _request(method, url, body=None, limit=60):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=limit) as answer:
            text = answer.read()
    except urllib.error.HTTPError as failure:
        text = failure.read()
    except (OSError, http.client.HTTPException) as failure:  # refused, reset, timed out (URLError too)
        raise WebDriverError(f"{method} {url}: {failure}") from None
    value = json.loads(text or b"{}").get("value")
    if isinstance(value, dict) and "error" in value:
        raise WebDriverError(f"{value['error']}: {value.get('message', '')}")
    return value


class Element:
    def __init__(self, session, element_id):
        self.session = session
        self.id = element_id

    def click(self):
        self.session._call("POST", f"/element/{self.id}/click", {})

    def send_keys(self, text):
        self.session._call("POST", f"/element/{self.id}/value", {"text": text})

    def text(self):
        return self.session._call("GET", f"/element/{self.id}/text")

    def rect(self):
        return self.session._call("GET", f"/element/{self.id}/rect")

    def enabled(self):
        return self.session._call("GET", f"/element/{self.id}/enabled")


class Session:
    def __init__(self, driver_url, session_id):
        self.url = driver_url
        self.id = session_id
        self.capabilities = {}

    @classmethod
    def create(cls, driver_port, browser_name="tavlo", limit=30):
        """A session on the app the driver reaches (started with --target, or launched by it)."""
        url = f"http://127.0.0.1:{driver_port}"
        capabilities = {"capabilities": {"alwaysMatch": {"browserName": browser_name}}}
        value = _request("POST", url + "/session", capabilities, limit=limit)
        session = cls(url, value["sessionId"])
        session.capabilities = value.get("capabilities", {})  # browserVersion: the app's own version
        return session

    def _call(self, method, path, body=None, limit=60):
        return _request(method, f"{self.url}/session/{self.id}{path}", body, limit=limit)

    def close(self):
        try:
            _request("DELETE", f"{self.url}/session/{self.id}", limit=10)
        except WebDriverError:
            pass

    # Scripts run in the page's main world; a returned promise is awaited.
    def execute(self, script, *args):
        return self._call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._call("POST", "/execute/async", {"script": script, "args": list(args)})

    def find(self, css):
        """The first element matching `css`, or None."""
        # A node the page removes while the driver makes its handle reads as stale: query again.
        for attempt in range(3):
            try:
                found = self._call("POST", "/elements", {"using": "css selector", "value": css})
                return Element(self, found[0][ELEMENT]) if found else None
            except WebDriverError as failure:
                if "stale element" not in str(failure) or attempt == 2:
                    raise

    def wait_for(self, predicate, limit=30, what="condition"):
        """Polls `predicate()` until it gives a true value (returned) or `limit` seconds pass."""
        deadline = time.monotonic() + limit
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise WebDriverError(f"timed out waiting for {what}")
            time.sleep(0.1)

    def wait_for_element(self, css, limit=30):
        return self.wait_for(lambda: self.find(css), limit, f"element {css}")

    def wait_for_text(self, text, limit=30):
        script = "return document.body && document.body.innerText.includes(arguments[0]);"
        return self.wait_for(lambda: self.execute(script, text), limit, f"text {text!r}")

    def act_on(self, find, limit=30, act=Element.click, gone_is_done=False):
        """Does `act` (a click) to what `find(wait)` gives, once it is enabled. The page may replace the
        element between finding and acting ("stale element"): then it is found again. With `gone_is_done`,
        an element that no longer shows after a stale click counts as clicked (a button that closes its
        dialog)."""
        for attempt in range(4):
            try:
                element = find(limit)
                self.wait_for(element.enabled, limit, "the element to be enabled")
                return act(element)
            except WebDriverError as failure:
                if "stale element" not in str(failure) or attempt == 3:
                    raise
            if gone_is_done:
                try:
                    find(2)
                except WebDriverError:
                    return None

    def click(self, css, limit=30):
        """Clicks the first element matching `css`."""
        self.act_on(lambda wait: self.wait_for_element(css, wait), limit)

    def click_text(self, text, selector="button, a, [role=menuitem], [role=tab]", limit=30):
        """Clicks the first visible element matching `selector` whose text is `text` (trimmed), else the
        one around a text node that says exactly `text` (a menu item "Billing" with its balance beside)."""
        script = """
            const [selector, text] = arguments;
            const visible = (e) => e.getClientRects().length > 0;
            const exact = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text && visible(e));
            if (exact) return exact;
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (let node; (node = walker.nextNode()); ) {
              const target = node.textContent.trim() === text && node.parentElement.closest(selector);
              if (target && visible(target)) return target;
            }
            return null;"""
        self.act_on(lambda wait: Element(self, self.wait_for(
            lambda: self.execute(script, selector, text), wait, f"{selector} {text!r}")[ELEMENT]), limit)

    def settle(self):
        """Waits two animation frames, so a screenshot shows what the page last rendered."""
        self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")

    # Without GL compositing (the app's painting where GL is only software) WebKit takes a screenshot at
    # the page's next repaint, which a page standing still never has: a transparent pixel that changes
    # size for a few seconds after the request brings one, and then goes.
    _REPAINT_SOON = (
        "const dot = document.createElement('div');"
        "dot.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none';"
        "document.documentElement.append(dot);"
        "let n = 0;"
        "const tick = setInterval(() => {"
        "  dot.style.width = (++n % 2 + 1) + 'px';"
        "  if (n >= 60) { clearInterval(tick); dot.remove(); }"
        "}, 50);")

    def screenshot(self, path):
        self.settle()
        self.execute(self._REPAINT_SOON)
        png = base64.b64decode(self._call("GET", "/screenshot"))
        with open(path, "wb") as out:
            out.write(png)
        return path

    def actions(self, sources):
        self._call("POST", "/actions", {"actions": sources})
        self._call("DELETE", "/actions")
