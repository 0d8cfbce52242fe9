#!/usr/bin/python3
"""The demo's stand-in for a web browser, registered as the http/https handler inside a throw-away
desktop session only (desktop.py). It fetches the page the app opens, follows the stand-in's sign-in
redirect to the tavlo: URL and hands that to the running app the way a browser does (launching the
app with the URL, which passes it to the first instance), and notes every page it opened in a log.

Usage (from the desktop entry): demo_opener.py --app PATH --ca PEM --log FILE URL"""

import argparse
import http.client
import json
import os
import ssl
import subprocess
import urllib.parse

parser = argparse.ArgumentParser()
parser.add_argument("--app", required=True)
parser.add_argument("--ca", required=True)
parser.add_argument("--log", required=True)
parser.add_argument("url")
args = parser.parse_args()

url = urllib.parse.urlsplit(args.url)
entry = {"url": f"{url.scheme}://{url.netloc}{url.path}"}  # the query may carry the sign-in state
try:
    if url.scheme == "https":
        connection = http.client.HTTPSConnection(url.netloc, timeout=30,
                                                 context=ssl.create_default_context(cafile=args.ca))
    else:
        connection = http.client.HTTPConnection(url.netloc, timeout=30)
    connection.request("GET", url.path + (f"?{url.query}" if url.query else ""))
    answer = connection.getresponse()
    body = answer.read().decode("utf-8", "replace")
    entry["status"] = answer.status
    location = answer.getheader("Location") or ""
    if 300 <= answer.status < 400 and location.startswith("tavlo:"):
        entry["handed_to_app"] = location.split("?")[0]
        env = {k: v for k, v in os.environ.items() if k != "WEBKIT_INSPECTOR_SERVER"}
        entry["app_status"] = subprocess.run([args.app, location], env=env, timeout=60).returncode
    elif "<title>" in body:
        entry["title"] = body.split("<title>", 1)[1].split("</title>", 1)[0]
except Exception as failure:  # noqa: BLE001 - the log says what went wrong
    entry["error"] = str(failure)
with open(args.log, "a") as log:
    log.write(json.dumps(entry) + "\n")
