"""The real app of a test-flavour build (TAVLO_AUTOMATION=ON, local stand-in hosts) in a throw-away
desktop session, driven through WebKitWebDriver. Runs inside run_e2e.sh, which provides the virtual
display, the private session bus and the throw-away HOME and XDG folders.

    with AppUnderTest(build_dir, work_dir) as app:   # keyring, opener, stand-in, app, driver
        app.session.wait_for_text("Sign in with browser")
        app.sign_in()                                # through the stand-in's browser hand-off
        app.session.screenshot(...)

`drive=False` starts the driver without asking it for a session. `keyring=False` leaves the Secret Service out (run_e2e.sh --no-keyring-service gives a bus that
cannot start one). Every wait is bounded."""

import json
import os
import ssl
import subprocess
import time
import urllib.request

import webdriver

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT = 60  # seconds any single wait may take


class SetupError(Exception):
    pass


def _bus_name_has_owner(name):
    answer = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], capture_output=True, text=True)
    return "boolean true" in answer.stdout


def _wait(predicate, what, limit=LIMIT):
    deadline = time.monotonic() + limit
    while not predicate():
        if time.monotonic() > deadline:
            raise SetupError(f"timed out waiting for {what}")
        time.sleep(0.05)


class AppUnderTest:
    def __init__(self, build_dir, work_dir, keyring=True, drive=True, app_args=()):
        self.build = os.path.abspath(build_dir)
        self.work = os.path.abspath(work_dir)
        self.keyring = keyring
        self.drive = drive  # False: start everything, but leave the driver's session to the caller
        self.app_args = list(app_args)
        self.app_path = os.path.join(self.build, "native/platform/linux/tavlo")
        self.opener_log = os.path.join(self.work, "opened-pages.jsonl")
        self.processes = []
        self.app = None
        self.session = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, name, argv, **kwargs):
        log = open(os.path.join(self.work, name + ".log"), "w")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        # The opener becomes the session's browser through HOME and the XDG folders: never the user's own.
        session = os.environ.get("TAVLO_E2E_SESSION")
        folders = [os.environ.get(k, "") for k in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME")]
        if not session or not all(f.startswith(session + os.sep) for f in folders):
            raise SetupError("run this inside tests/e2e/run_e2e.sh (a throw-away desktop session)")
        os.makedirs(self.work, exist_ok=True)
        if self.keyring:
            self._start_keyring()
        self._register_opener()
        self._start_standin()
        self._start_app()

    def _start_keyring(self):
        # Unlocked before the app starts: a keyring the bus starts on demand would be locked and would
        # ask for a new password on a screen nobody sees.
        keyring = self._spawn("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                              stdin=subprocess.PIPE)
        keyring.stdin.write(b"tavlo-demo")
        keyring.stdin.close()
        _wait(lambda: _bus_name_has_owner("org.freedesktop.secrets"), "the unlocked keyring")

    def _register_opener(self):
        """Makes demo_opener.py the desktop's browser, in this session's XDG folders only."""
        data = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
        config = os.environ.get("XDG_CONFIG_HOME", os.path.expanduser("~/.config"))
        os.makedirs(os.path.join(data, "applications"), exist_ok=True)
        os.makedirs(config, exist_ok=True)
        ca = os.path.join(self.build, "standin-ca/ca.pem")
        exec_line = " ".join(f'"{part}"' for part in ["/usr/bin/python3", os.path.join(HERE, "demo_opener.py"),
                                                      "--app", self.app_path, "--ca", ca, "--log", self.opener_log])
        with open(os.path.join(data, "applications", "tavlo-demo-opener.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Tavlo demo opener\nNoDisplay=true\n"
                        f"Exec={exec_line} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/http=tavlo-demo-opener.desktop\n"
                           "x-scheme-handler/https=tavlo-demo-opener.desktop\n")

    def _start_standin(self):
        ca_dir = os.path.join(self.build, "standin-ca")
        self.standin = self._spawn("standin", [os.path.join(self.build, "standin/tavlo-standin"),
                                               "--cert", os.path.join(ca_dir, "server.pem"),
                                               "--key", os.path.join(ca_dir, "server.key")])
        # The API port answers last; its readiness line is printed once every port listens.
        _wait(lambda: self.standin.poll() is not None or webdriver.wait_for_port(47811, limit=0.2),
              "the stand-in")
        if self.standin.poll() is not None:
            raise SetupError("the stand-in did not start; see " + os.path.join(self.work, "standin.log"))

    def _start_app(self, executable=None):
        self.inspector = webdriver.free_port()
        # The app keeps this in its environment, so a restart into an update listens on the same port.
        env = dict(os.environ, WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{self.inspector}")
        self.launched_at = time.monotonic()
        self.app = self._spawn("app", [executable or self.app_path, *self.app_args], env=env)
        self._attach_driver()

    def _attach_driver(self):
        if not webdriver.wait_for_port(self.inspector, limit=LIMIT):
            raise SetupError("the app opened no inspector port; see " + os.path.join(self.work, "app.log"))
        driver_port = webdriver.free_port()
        self.driver = self._spawn("driver", ["WebKitWebDriver", f"--port={driver_port}",
                                             f"--target=127.0.0.1:{self.inspector}"])
        if not webdriver.wait_for_port(driver_port, limit=LIMIT):
            raise SetupError("WebKitWebDriver did not start")
        self.driver_port = driver_port
        if self.drive:
            self.session = webdriver.Session.create(driver_port, limit=LIMIT)

    def _end(self, process):
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        self.processes.remove(process)

    def relaunch(self, executable=None):
        """Ends the app and its driver and starts them again in the same desktop session (from
        `executable`, else the build's app): the keyring (with any tokens stored), the opener and the
        stand-in stay."""
        if self.session:
            self.session.close()
            self.session = None
        self._end(self.app)
        self._end(self.driver)
        self._start_app(executable)

    def reattach_after_restart(self, executable, limit=LIMIT):
        """After the app restarted itself into `executable` (the same process, a new program): a new
        driver and session on it. The old session went with the old program."""
        self.session = None
        _wait(lambda: self.app.poll() is not None or self.running_executable() == executable,
              f"the app to restart into {executable}", limit)
        if self.app.poll() is not None:
            raise SetupError(f"the app ended (status {self.app.returncode}) instead of restarting; see "
                             + os.path.join(self.work, "app.log"))
        # Only now: a driver that ends while its session is open closes the app's window.
        self._end(self.driver)
        self._attach_driver()

    def running_executable(self):
        try:
            return os.readlink(f"/proc/{self.app.pid}/exe")
        except OSError:
            return None

    def standin_control(self, method, action, body=None):
        """Calls the stand-in's control endpoint (standin/standin.h); the answer's JSON, or None."""
        context = ssl.create_default_context(cafile=os.path.join(self.build, "standin-ca/ca.pem"))
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"https://127.0.0.1:47811/__standin/{action}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, context=context, timeout=LIMIT) as answer:
            text = answer.read()
        return json.loads(text) if text else None

    def opened_pages(self):
        """What the demo opener fetched, oldest first."""
        if not os.path.exists(self.opener_log):
            return []
        with open(self.opener_log) as log:
            return [json.loads(line) for line in log if line.strip()]

    def sign_in(self):
        """Presses "Sign in with browser" and waits for the signed-in frame (the primary navigation)."""
        self.session.click_text("Sign in with browser")
        try:
            self.session.wait_for_element('nav[aria-label="Primary"]', limit=LIMIT)
        except webdriver.WebDriverError:
            raise SetupError("no signed-in frame; the opener saw " + json.dumps(self.opened_pages())) from None

    def stop(self):
        if self.session:
            self.session.close()  # ends the app (the session's "will-close")
            self.session = None
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []
