# Shared by the tests of --serve: the example compiled in a scratch directory, a server started
# on the loopback address, and a WebSocket client that runs the order dialogue.
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

import websocket

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
PROG = os.path.join(BUILD, "velbrick")

# The order form: N from the menu, a customer, Tab, a quantity, F10 to the order list, any key
# back to the menu, Q.
F10 = "\x1b[21~"
ORDER_KEYS = ["n", "A", "d", "a", "\t", "4", "2", F10, "x", "q"]
ORDER_RESULTS = {"command": "", "ended": "finished", "frames": {
    "MAIN": {}, "ORDER": {"CUSTOMER": "Ada", "QTY": "42", "PRICE": "", "SMALL": "SMALL",
                          "NOTES": [], "TOTAL": ""}, "ORDERLIST": {}}}


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def scratch():
    d = tempfile.mkdtemp()
    os.chdir(d)
    shutil.copy(os.path.join(SOURCE, "examples", "orders.edt"), "ORDERS.EDT")
    r = subprocess.run([PROG, "ORDERS", "ORDERS", "/C"], stdin=subprocess.DEVNULL,
                       capture_output=True)
    if r.returncode != 0:
        fail("the example does not compile: %r" % r.stderr)
    return d


class Server:
    def __init__(self, *options):
        self.proc = subprocess.Popen([PROG, "--serve", "ORDERS.DSP", "MAIN", *options],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.url = self.proc.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.proc.kill()
            fail("no address printed: %r %r" % (self.url, self.proc.stderr.read()))
        p = urllib.parse.urlparse(self.url)
        self.netloc = p.netloc
        self.token = urllib.parse.parse_qs(p.query)["token"][0]

    def children(self):
        r = subprocess.run(["pgrep", "-P", str(self.proc.pid)], capture_output=True, text=True)
        return [int(x) for x in r.stdout.split()]

    def ws(self, token=None, origin=None, path="/ws"):
        token = self.token if token is None else token
        origin = "http://" + self.netloc if origin is None else origin
        return websocket.create_connection(
            "ws://%s%s?token=%s" % (self.netloc, path, token), origin=origin, timeout=10,
            suppress_origin=origin == "")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the server did not stop on SIGTERM")


def http_status(url, headers=None):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, headers=headers or {}),
                                    timeout=10) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


def messages(ws):
    """Every message until the server closes: the screen lines, then the end."""
    out = []
    while True:
        try:
            m = ws.recv()
        except (websocket.WebSocketConnectionClosedException, ConnectionError):
            return out
        if not m:
            return out
        out.append(parse(m))


def parse(m):
    """A server message as a dict: a screen update (any message not a JSON object) as
    {"screen": text}, the end's results decoded from the text the child wrote."""
    if not m.startswith("{"):
        return {"screen": m}
    m = json.loads(m)
    if isinstance(m.get("results"), str):
        m["results"] = json.loads(m["results"])
    return m


def next_screen(ws):
    m = parse(ws.recv())
    if "screen" not in m:
        fail("a screen update was expected: %r" % m)
    return m


def run_order(ws):
    """Types the order dialogue, a key once the screen has answered the one before; returns
    the end message."""
    next_screen(ws)
    for k in ORDER_KEYS:
        ws.send(k)
        if k != "q":
            next_screen(ws)
    end = [m for m in messages(ws) if "results" in m]
    if not end:
        fail("no end message")
    return end[0]


def gone(pids, seconds=5):
    """Waits until none of pids exists any more (reaped, not a zombie)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if not any(os.path.exists("/proc/%d" % p) for p in pids):
            return True
        time.sleep(0.05)
    return False
