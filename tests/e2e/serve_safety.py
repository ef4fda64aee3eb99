# --serve's guards, each against the real server and its children: the token, the Origin, the
# paths, the message size, the session limit, the idle timeout, a child killed, a page that
# never reads, and SIGTERM leaving no process behind; and one dialogue run to its results.
import json
import os
import signal
import socket
import subprocess
import time

import websocket

from serve_common import (Server, fail, gone, http_status, messages, run_order, scratch,
                          ORDER_RESULTS)

scratch()
os.mkdir("results")
srv = Server("--results", "results", "--max-sessions", "2", "--idle-timeout", "3")
base = "http://" + srv.netloc
try:
    # The page wants the token; other paths do not answer at all.
    for path, want in [("/?token=" + srv.token, 200), ("/", 403), ("/?token=0", 403),
                       ("/?token=" + srv.token[:-1], 403), ("/x?token=" + srv.token, 404),
                       ("/favicon.ico", 404), ("/ws", 403)]:
        status, body = http_status(base + path)
        if status != want:
            fail("%s answered %d, not %d" % (path, status, want))
    # A request larger than any page's is refused, not read on.
    status, body = http_status(base + "/?token=" + srv.token, {"X-Filler": "y" * 20000})
    if status != 400:
        fail("a 20 kB request header answered %d, not 400" % status)
    status, body = http_status(base + "/?token=" + srv.token)
    if "<script>" not in body or "src=" in body.split("<script>")[1]:
        fail("the page does not carry its own script")
    # The WebSocket wants the token and the page's own Origin.
    for token, origin, why in [("0" * 32, None, "a wrong token"), (None, "http://evil.example", "another Origin"),
                               (None, "", "no Origin")]:
        try:
            srv.ws(token=token, origin=origin).close()
            fail("a WebSocket with %s was accepted" % why)
        except websocket.WebSocketBadStatusException as e:
            if e.status_code != 403:
                fail("%s got %d, not 403" % (why, e.status_code))

    # A whole dialogue: the results on the page and in the results directory.
    ws = srv.ws()
    end = run_order(ws)
    if end["results"] != ORDER_RESULTS or end["status"] != 0:
        fail("the results differ: %r" % end)
    saved = json.load(open("results/%s.json" % end["session"]))
    if saved != ORDER_RESULTS:
        fail("the results file differs: %r" % saved)
    if sorted(os.listdir("results")) != ["%s.json" % end["session"]]:
        fail("the results directory holds %r" % os.listdir("results"))

    # A message larger than any key's ends its session and its child.
    ws = srv.ws()
    ws.recv()
    (child,) = srv.children()
    t0 = time.time()
    ws.send("x" * 5000)
    messages(ws)
    if time.time() - t0 > 1.5 or not gone([child], 1):
        fail("the child of a session sent an oversized message is still there")

    # Two sessions at most: the third is told so.
    a, b = srv.ws(), srv.ws()
    a.recv(), b.recv()
    c = srv.ws()
    m = json.loads(c.recv())
    if "refused" not in m or "2 sessions" not in m["refused"]:
        fail("the third session was not refused: %r" % m)
    messages(c)
    if len(srv.children()) != 2:
        fail("a refused session started a child")

    # A child killed ends its session only: no results, its status, the child reaped.
    victim = srv.children()[0]
    os.kill(victim, signal.SIGKILL)
    ends = []
    for w in (a, b):
        w.settimeout(2)
        try:
            ends += [m for m in messages(w) if "results" in m]
        except websocket.WebSocketTimeoutException:
            pass
    if [(m["results"], m["status"]) for m in ends] != [(None, 137)]:
        fail("the killed child's session ended with %r" % ends)
    if not gone([victim]):
        fail("the killed child was not reaped")

    # The other one is idle: after 3 s it is closed and its child ended.
    (idle,) = srv.children()
    t0 = time.time()
    rest = []
    for w in (a, b):
        w.settimeout(10)
        try:
            rest += messages(w)
        except websocket.WebSocketTimeoutException:
            pass
    if not any("idle" in m.get("closed", "") for m in rest) or not gone([idle]):
        fail("the idle session was not ended: %r" % rest)
    if time.time() - t0 > 6:
        fail("the idle session lasted %.1f s" % (time.time() - t0))

    # A page that sends keys but never reads is dropped once its screen lines pile up; the
    # keys come in small doses that the dialogue takes at once, so only the page's reading is
    # missing. The server goes on serving others.
    hog = srv.ws()
    hog.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    (hogchild,) = srv.children()
    hog.send("n")
    dropped = None
    for i in range(20000):
        try:
            hog.send("\x1b[B\x1b[A" * 20)
        except (BrokenPipeError, ConnectionError, websocket.WebSocketConnectionClosedException):
            dropped = i
            break
        time.sleep(0.001)
        if i % 50 == 0 and not os.path.exists("/proc/%d" % hogchild):
            dropped = i
            break
    if dropped is None:
        fail("a page that never reads was not dropped")
    hog.shutdown()
    ws = srv.ws()
    end = run_order(ws)
    if end["results"] != ORDER_RESULTS:
        fail("after a dropped page the next session failed: %r" % end)

    # SIGTERM: every child ends, the server with status 0, no process left.
    a, b = srv.ws(), srv.ws()
    a.recv(), b.recv()
    kids = srv.children()
    if len(kids) != 2:
        fail("two sessions have %d children" % len(kids))
    # SIGHUP as well: the terminal the server was started from is gone.
    hup = Server()
    hup_ws = hup.ws()
    hup_ws.recv()
    hup_kids = hup.children()
    hup.proc.send_signal(signal.SIGHUP)
    try:
        hup_status = hup.proc.wait(10)
    except subprocess.TimeoutExpired:
        hup.proc.kill()
        hup_status = None
    if hup_status != 0 or not gone(hup_kids):
        fail("SIGHUP did not end the server and its child (status %r)" % hup_status)
    status = srv.stop()
    if status != 0:
        fail("the server ended with %d after SIGTERM" % status)
    if not gone(kids):
        fail("children were left after SIGTERM: %r" % kids)
    said = [m for m in messages(a) + messages(b) if "closed" in m]
    if len(said) != 2:
        fail("the pages were not told that the server stops: %r" % said)
finally:
    if srv.proc.poll() is None:
        srv.proc.kill()
print("ok")
