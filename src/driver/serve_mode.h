// `velbrick --serve FILE.DSP ENTRY ...`: the application's dialogue in a web browser.
//
// An HTTP server (on the loopback address unless --listen names another) answers two paths:
// "/" gives the page, "/ws" the WebSocket of one session; both want the token that the one
// line printed at start carries, and the WebSocket's Origin must be the page's own. Each
// WebSocket starts a session child (serve_session.h); its screen lines go to the page as text
// messages, the page's messages are key bytes for the child, and at the end the page gets
// {"results": JSON or null, "status": EXIT} (also written to DIR/SESSION.json with --results).
// SIGTERM or SIGINT ends every child, waits for them, and returns 0.
#pragma once

namespace driver {

// argv[1] is "--serve". The exit status: 0 after a stop signal, 2 when the command line, the
// application or the address cannot be used.
int ServeApplication(int argc, const char* const* argv);

}  // namespace driver
