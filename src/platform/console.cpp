// Console output with the host's line ends, and the dispatch of handle 0 reads.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video_output.h"

namespace platform {
namespace {

// Passes writes on with CR LF reduced to LF, and reads to the keyboard's line input. ConsoleWrite
// converts into a small buffer that WriteAll empties to the held screen text or the handle's
// descriptor. A CR at the end of a write stays in heldCr, one flag per handle, until the next
// write or FlushConsole settles it.
struct ConsoleState {
  int fd[3] = {1, 1, 2};
  bool heldCr[3] = {};
};

ConsoleState con;

// Returns 0 or an errno value; partial writes are continued, and interrupted ones are retried
// after the signals are looked at.
int WriteAll(std::uint16_t handle, const char* p, std::uint32_t n) {
  if (n == 0) return 0;
  if (HoldConsoleOutput(con.fd[handle], p, n)) return 0;
  while (n > 0) {
    ssize_t w = write(con.fd[handle], p, n);
    if (w < 0) {
      if (errno == EINTR) {
        CheckSignals();
        continue;
      }
      return errno;
    }
    p += w;
    n -= static_cast<std::uint32_t>(w);
  }
  return 0;
}

}  // namespace

int ConsoleWrite(std::uint16_t handle, const void* data, std::uint32_t count, std::uint32_t& written) {
  written = 0;
  if (!IsConsoleHandle(handle)) return EBADF;
  CheckSignals();
  const char* p = static_cast<const char*>(data);
  // Converted in pieces through a small buffer: no allocation for large writes.
  char buf[512];
  std::uint32_t used = 0;
  int err = 0;
  auto put = [&](char c) {
    if (used == sizeof buf) {
      // After an error the buffer is still emptied, so it cannot overrun, and the first error is
      // kept.
      if (err == 0) err = WriteAll(handle, buf, used);
      used = 0;
    }
    buf[used++] = c;
  };
  bool& held = con.heldCr[handle];
  for (std::uint32_t i = 0; i < count; ++i) {
    char c = p[i];
    if (held) {
      held = false;
      // Only a CR directly before LF is dropped: CR CR LF comes out as CR LF.
      if (c != '\n') put('\r');
    }
    if (c == '\r') {
      held = true;
      continue;
    }
    put(c);
  }
  if (err == 0) err = WriteAll(handle, buf, used);
  CheckSignals();
  if (err != 0) return err;
  // Counts the caller's bytes, dropped or held CRs included: "ab" CR LF reports 4 though 3 go out.
  // After an error it stays 0.
  written = count;
  return 0;
}

int ConsoleRead(std::uint16_t handle, void* data, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  if (handle != 0) return EBADF;
  got = ReadConsoleLine(static_cast<char*>(data), count);
  return 0;
}

void ConsoleWriteText(std::uint16_t handle, const char* text) {
  std::uint32_t written = 0;
  ConsoleWrite(handle, text, static_cast<std::uint32_t>(std::strlen(text)), written);
}

void FlushConsole() {
  for (std::uint16_t h = 0; h <= 2; ++h) {
    if (con.heldCr[h]) {
      con.heldCr[h] = false;
      WriteAll(h, "\r", 1);
    }
  }
}

void InitConsole(int outFd, int errFd) {
  con.fd[0] = outFd;
  con.fd[1] = outFd;
  con.fd[2] = errFd;
  // Held CRs are discarded here, not written.
  for (bool& h : con.heldCr) h = false;
}

}  // namespace platform
