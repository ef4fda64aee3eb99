// A program run under a pseudo-terminal of 80x25, as the benchmarks that time the terminal's
// side start it, and its output read until it falls quiet.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace benchpty {

// Starts argv (argv[0] looked up as execvp does) under a new 80x25 pseudo-terminal with
// TERM=xterm and no screen dump, in dir when one is given; fd := the terminal's side. The
// child's pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, int& fd, const std::string& dir = "") {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  fd = -1;
  const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &ws);
  if (pid != 0) return pid;
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("VB_SCREEN_DUMP");
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// Reads fd until it has been quiet for quietMs (firstMs before anything came); the bytes read,
// appended to seen when given.
inline std::size_t Drain(int fd, int firstMs, int quietMs, std::string* seen = nullptr) {
  std::size_t n = 0;
  char buf[65536];
  int wait = firstMs;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) break;
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
    if (seen != nullptr) seen->append(buf, static_cast<std::size_t>(got));
    wait = quietMs;
  }
  return n;
}

}  // namespace benchpty
