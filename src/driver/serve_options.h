// `velbrick --serve FILE.DSP ENTRY [--listen HOST:PORT] [--results DIR] [--max-sessions N]
// [--idle-timeout SECONDS] [--set FRAME.FIELD=VALUE]...`: what the server is asked for.
#pragma once

#include <string>
#include <vector>

namespace driver {

struct ServeOptions {
  std::string file, entry;
  std::string host = "127.0.0.1";  // loopback unless --listen names another address
  unsigned short port = 0;         // 0: a free port
  std::string resultsDir;          // empty: results go to the page only
  unsigned maxSessions = 32;
  unsigned idleSeconds = 900;
  std::vector<std::string> settings;
};

// argv[1] is "--serve". false with the reason in why when the line is not understood.
bool ParseServeOptions(int argc, const char* const* argv, ServeOptions& options,
                       std::string& why);

}  // namespace driver
