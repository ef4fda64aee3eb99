# --serve under load: 50 sessions at once on the loopback address, each running the example's
# order dialogue to its end; every result correct, within a bounded time, and the server's
# memory back near where it was after a first session.
import os
import threading
import time

from serve_common import ORDER_RESULTS, Server, fail, gone, run_order, scratch

SESSIONS = 50


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


scratch()
srv = Server("--max-sessions", str(SESSIONS))
try:
    # Two rounds: the first brings the server's heap to its working size, the second must
    # leave it there.
    for round_ in (1, 2):
        start_kb = rss_kb(srv.proc.pid)
        clients = [srv.ws() for _ in range(SESSIONS)]
        # Each child is started once its WebSocket is open, a moment after the client's.
        deadline = time.time() + 10
        kids = srv.children()
        while len(kids) < SESSIONS and time.time() < deadline:
            time.sleep(0.05)
            kids = srv.children()
        if len(kids) != SESSIONS:
            fail("%d sessions have %d children" % (SESSIONS, len(kids)))
        ends = [None] * SESSIONS

        def dialogue(i):
            try:
                ends[i] = run_order(clients[i])
            except Exception as e:  # noqa: BLE001 - reported below with the session's number
                ends[i] = {"error": repr(e)}

        t0 = time.time()
        threads = [threading.Thread(target=dialogue, args=(i,)) for i in range(SESSIONS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        took = time.time() - t0
        bad = [(i, e) for i, e in enumerate(ends) if not e or e.get("results") != ORDER_RESULTS]
        if bad:
            fail("%d sessions went wrong, the first: %r" % (len(bad), bad[0]))
        if took > 30:
            fail("%d dialogues took %.1f s" % (SESSIONS, took))
        for c in clients:
            c.close()
        if not gone(kids):
            fail("children are left after their dialogues ended")
        time.sleep(1.5)
        end_kb = rss_kb(srv.proc.pid)
        print("round %d: %d dialogues in %.2f s; server memory %d kB before, %d kB after" % (
            round_, SESSIONS, took, start_kb, end_kb))
    # Under the address sanitizer freed memory waits in its quarantine: no measure there.
    if "ASAN_OPTIONS" in os.environ:
        print("memory not compared: the program runs under the address sanitizer")
    elif end_kb > start_kb + 256:
        fail("the server kept %d kB after its sessions ended" % (end_kb - start_kb))
finally:
    srv.stop()
print("ok")
