# --serve in a real browser: headless Chromium driven through its DevTools protocol opens the
# page, fills the example's order form with keys and one click, leaves it with F10, and the
# page's text is checked cell by cell against the same dialogue's screen under --run, its
# colours against the cells' attributes, and its results against the results file.
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websocket

from serve_common import PROG, ORDER_RESULTS, Server, fail, scratch

PALETTE = ["rgb(0, 0, 0)", "rgb(0, 0, 170)", "rgb(0, 170, 0)", "rgb(0, 170, 170)",
           "rgb(170, 0, 0)", "rgb(170, 0, 170)", "rgb(170, 85, 0)", "rgb(170, 170, 170)",
           "rgb(85, 85, 85)", "rgb(85, 85, 255)", "rgb(85, 255, 85)", "rgb(85, 255, 255)",
           "rgb(255, 85, 85)", "rgb(255, 85, 255)", "rgb(255, 255, 85)", "rgb(255, 255, 255)"]


class DevTools:
    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.id = 0

    def call(self, method, **params):
        self.id += 1
        self.ws.send(json.dumps({"id": self.id, "method": method, "params": params}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get("id") == self.id:
                if "error" in m:
                    fail("%s: %r" % (method, m["error"]))
                return m.get("result", {})

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in r:
            fail("%s: %r" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    def wait(self, expression, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            v = self.eval(expression)
            if v:
                return v
            time.sleep(0.05)
        fail("the page never came to: %s (screen: %s)" % (
            expression, "\n".join(self.eval("vbScreenText()") or [])))

    def key(self, key, code, vk, text=None):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=vk)

    def type(self, chars):
        for ch in chars:
            self.key(ch, "Key" + ch.upper() if ch.isalpha() else "Digit" + ch,
                     ord(ch.upper()), ch)

    def screen(self):
        return self.eval("vbScreenText()")

    def screen_changes(self, before):
        self.wait("JSON.stringify(vbScreenText()) !== %s" % json.dumps(json.dumps(before)))


def browser():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


work = scratch()
chrome = browser()
# The same dialogue under --run, its screen taken before each key: the page must show what
# the terminal shows after "n", "Ada", a move to the quantity and "42".
env = dict(os.environ, VB_SCREEN_DUMP=os.path.join(work, "dump.txt"))
subprocess.run([PROG, "--run", "ORDERS.DSP", "MAIN"], input=b"nAda\t42", env=env,
               capture_output=True)
dump = open("dump.txt", encoding="utf-8").read().split("--- key ")
want = [line for line in dump[-1].split("\n")[1:-1]]

os.mkdir("results")
srv = Server("--results", "results")
profile = tempfile.mkdtemp()
args = [chrome, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
        "--remote-debugging-port=0", "--window-size=1000,600", "about:blank"]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                        start_new_session=True)
try:
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.time() + 30
    while not os.path.exists(port_file) or not open(port_file).read().strip():
        if time.time() > deadline or proc.poll() is not None:
            fail("Chromium did not start its DevTools")
        time.sleep(0.1)
    port = open(port_file).read().split()[0]
    targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port))
    page = [t for t in targets if t["type"] == "page"][0]
    dt = DevTools(page["webSocketDebuggerUrl"])
    dt.call("Page.enable")
    dt.call("Page.navigate", url=srv.url)
    dt.wait("typeof vbScreenText === 'function' && vbScreenText().join('').includes('New order')")
    # The browser's keys reach the dialogue: N, the customer, then a click on the quantity
    # (0-based row 5, columns 13 to 15), 42.
    before = dt.screen()
    dt.type("n")
    dt.wait("vbScreenText().join('').includes('Who places the order')")
    dt.type("Ada")
    dt.wait("vbScreenText()[4].includes('Ada')")
    box = dt.eval("(function(){var r=document.querySelectorAll('#screen div')[5].children[14]"
                  ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
    for kind in ("mousePressed", "mouseReleased"):
        dt.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                clickCount=1)
    dt.wait("vbScreenText().join('').includes('How many')")
    dt.type("42")
    dt.wait("vbScreenText()[5].includes('42')")
    time.sleep(0.2)
    got = [line.rstrip() for line in dt.screen()]
    for r, (g, w) in enumerate(zip(got, want)):
        for c in range(max(len(g), len(w))):
            gc = g[c] if c < len(g) else " "
            wc = w[c] if c < len(w) else " "
            if gc != wc:
                fail("row %d column %d shows %r, the terminal %r\npage:\n%s\nterminal:\n%s" % (
                    r, c, gc, wc, "\n".join(got), "\n".join(want)))
    if len(got) != 25:
        fail("the page shows %d rows" % len(got))
    # Every cell in the colours of its attribute, and the form's known ones: the frame's title
    # yellow on blue, the current field black on cyan.
    colours = dt.eval("""(function(){var a=vbScreenAttrs(),out=[];
      document.querySelectorAll('#screen div').forEach(function(line,r){
        Array.prototype.forEach.call(line.children,function(s,c){
          var st=getComputedStyle(s);out.push([r,c,a[r][c],st.color,st.backgroundColor,
            s.className]);});});return out;})()""")
    for r, c, attr, fg, bg, cls in colours:
        if "cur-" in cls:
            continue
        if fg != PALETTE[attr & 15] or bg != PALETTE[(attr >> 4) & 7]:
            fail("cell %d,%d of attribute %d shows %s on %s" % (r, c, attr, fg, bg))
    attrs = dt.eval("vbScreenAttrs()")
    if attrs[5][13] != 0x30 or attrs[1][34] != 0x1E:
        fail("the current field and the title have attributes %d and %d" % (attrs[5][13], attrs[1][34]))
    # F10 stores the order; the list waits for a key; Q leaves the menu: the results on the
    # page and in the results directory.
    dt.key("F10", "F10", 121)
    dt.wait("vbScreenText().join('').includes('Orders so far')")
    dt.type("x")
    dt.wait("vbScreenText().join('').includes('New order')")
    dt.type("q")
    end = dt.wait("window.vbResults")
    if end["results"] != ORDER_RESULTS or end["status"] != 0:
        fail("the page got %r" % end)
    if json.load(open("results/%s.json" % end["session"])) != ORDER_RESULTS:
        fail("the results file differs")
    if "The dialogue is over" not in dt.eval("document.getElementById('status').textContent"):
        fail("the page does not say that the dialogue is over")
    # Start again: a new session on the same page.
    dt.eval("document.getElementById('again').click()")
    dt.wait("window.vbScreens === 2 && vbScreenText().join('').includes('New order')")
    dt.type("n")
    dt.wait("vbScreenText().join('').includes('Who places the order')")
    # Every key of the key table leaves the page as the bytes a terminal sends for it, and
    # the browser's own use of it is prevented (recorded here instead of sent).
    dt.eval("""window.vbSent=[];window.vbPrevented=[];WebSocket.prototype.send=function(b){vbSent.push(b);};
      document.getElementById('screen').addEventListener('keydown',function(e){
        vbPrevented.push(e.defaultPrevented);});""")
    SHIFT, ALT, CTRL = 8, 1, 2
    table = [("F1", "F1", 112, 0, "\x1bOP"), ("F4", "F4", 115, 0, "\x1bOS"),
             ("F5", "F5", 116, 0, "\x1b[15~"), ("F6", "F6", 117, 0, "\x1b[17~"),
             ("F10", "F10", 121, 0, "\x1b[21~"), ("F11", "F11", 122, 0, "\x1b[23~"),
             ("F12", "F12", 123, 0, "\x1b[24~"), ("F1", "F1", 112, SHIFT, "\x1b[1;2P"),
             ("F7", "F7", 118, SHIFT, "\x1b[18;2~"), ("F3", "F3", 114, CTRL, "\x1b[1;5R"),
             ("F2", "F2", 113, ALT, "\x1b[1;3Q"), ("ArrowUp", "ArrowUp", 38, 0, "\x1b[A"),
             ("ArrowDown", "ArrowDown", 40, 0, "\x1b[B"), ("ArrowLeft", "ArrowLeft", 37, CTRL, "\x1b[1;5D"),
             ("Home", "Home", 36, 0, "\x1b[H"), ("End", "End", 35, CTRL, "\x1b[1;5F"),
             ("PageUp", "PageUp", 33, 0, "\x1b[5~"), ("PageDown", "PageDown", 34, CTRL, "\x1b[6;5~"),
             ("Insert", "Insert", 45, 0, "\x1b[2~"), ("Delete", "Delete", 46, 0, "\x1b[3~"),
             ("Tab", "Tab", 9, 0, "\t"), ("Tab", "Tab", 9, SHIFT, "\x1b[Z"),
             ("Backspace", "Backspace", 8, 0, "\x7f"), ("Escape", "Escape", 27, 0, "\x1b"),
             ("Enter", "Enter", 13, 0, "\r"), ("e", "KeyE", 69, ALT, "\x1be"),
             ("a", "KeyA", 65, CTRL, "\x01"), ("1", "Digit1", 49, ALT, "\x1b1")]
    for key, code, vk, mods, _ in table:
        ev = {"type": "rawKeyDown", "key": key, "code": code, "windowsVirtualKeyCode": vk,
              "modifiers": mods}
        dt.call("Input.dispatchKeyEvent", **ev)
        dt.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                windowsVirtualKeyCode=vk, modifiers=mods)
    sent = dt.eval("vbSent")
    if sent != [t[4] for t in table]:
        fail("the keys went out as %r" % list(zip([t[0] for t in table], sent)))
    if not all(dt.eval("vbPrevented")):
        fail("the browser kept some of the keys: %r" % dt.eval("vbPrevented"))
finally:
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
    srv.stop()
    shutil.rmtree(profile, ignore_errors=True)
print("ok")
