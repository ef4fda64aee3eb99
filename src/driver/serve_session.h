// One dialogue of `velbrick --serve`: the child process that runs it, and the child's side.
//
// The server starts the program itself again with the internal option --serve-session (never
// typed by a user; --help does not list it). The child runs the same dialogue as --run on its
// own emulated PC; it reads a terminal's key bytes on standard input (a pipe from the server),
// writes its screen as update lines of changed cells to descriptor 3, and writes the results
// (--run's --output JSON) to standard output when the dialogue ends. Its standard error is
// the server's.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "driver/serve_options.h"

namespace driver {

inline constexpr char kServeSessionOption[] = "--serve-session";

// The child's side: argv is "PROGRAM --serve-session FILE ENTRY [--set FRAME.FIELD=VALUE]...".
int RunServedSession(int argc, const char* const* argv);

// Before serving: the display file, the entry frame and every --set can be used; false with the
// reasons on standard error. Starts the platform as a run does.
bool ServedApplicationUsable(int argc, const char* const* argv, const ServeOptions& options);

// The three ends the server keeps of a child: keys in, screen and results out (non-blocking,
// close-on-exec).
struct SessionChild {
  pid_t pid = -1;
  int keys = -1, screen = -1, results = -1;
};

// Forks and executes the program (exe, an absolute path) as a session child, without a shell;
// false with the reason in why.
bool StartSessionChild(const std::string& exe, const ServeOptions& options, SessionChild& child,
                       std::string& why);

}  // namespace driver
