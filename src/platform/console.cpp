// Console output with the host's line ends, and the dispatch of handle 0 reads.
#include "platform/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video_output.h"

namespace platform {
namespace {

// Output gathered for one descriptor.
struct Pending {
  int fd = -1;
  std::string text;
};

struct ConsoleState {
  int fd[3] = {1, 1, 2};
  bool heldCr[3] = {};
  // Gathered output. Where both streams may reach the same file, all of it is gathered for
  // one descriptor and text for the other writes it out first, so that the order of the two
  // streams is kept where they meet; where they go to different files (or to the null
  // device, which keeps nothing) each is gathered on its own.
  bool buffered = false;
  bool toTerminal[3] = {};  // as found when the gathering began
  bool apart = false;       // likewise
  Pending pending[2];
};

ConsoleState con;

// Large enough that a line per frame costs no system call of its own.
constexpr std::size_t kGathered = 64 * 1024;

int WriteOut(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) {
        CheckSignals();
        continue;
      }
      return errno;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

int WritePending(Pending& p) {
  if (p.text.empty()) return 0;
  const int err = WriteOut(p.fd, p.text.data(), p.text.size());
  p.text.clear();
  return err;
}

int WritePending() {
  const int err = WritePending(con.pending[0]);
  const int late = WritePending(con.pending[1]);
  return err != 0 ? err : late;
}

// Where text for fd is gathered.
Pending& PendingFor(int fd) {
  if (!con.apart || con.pending[0].fd == fd) return con.pending[0];
  if (con.pending[1].fd == fd || con.pending[1].text.empty()) return con.pending[1];
  return con.pending[0];
}

// Does the descriptor lead to the null device?
bool IsNullDevice(const struct stat& st) {
  struct stat null {};
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         st.st_rdev == null.st_rdev;
}

// Do the two output streams go to different files, so that the order between them cannot
// be seen? (Not known counts as the same file.)
bool StreamsApart() {
  struct stat out {}, err {};
  if (::fstat(con.fd[1], &out) != 0 || ::fstat(con.fd[2], &err) != 0) return false;
  if (IsNullDevice(out) || IsNullDevice(err)) return true;
  return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

int WriteAll(std::uint16_t handle, const char* p, std::uint32_t n) {
  if (n == 0) return 0;
  const int fd = con.fd[handle];
  if (con.buffered && !con.toTerminal[handle]) {
    Pending& pending = PendingFor(fd);
    int err = 0;
    if (pending.fd != fd) err = WritePending(pending);
    pending.fd = fd;
    pending.text.append(p, n);
    if (pending.text.size() >= kGathered) {
      const int late = WritePending(pending);
      if (err == 0) err = late;
    }
    return err;
  }
  // A terminal's text comes after what was gathered before it.
  if (const int err = WritePending(); err != 0) return err;
  if (HoldConsoleOutput(fd, p, n)) return 0;
  return WriteOut(fd, p, n);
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
  auto put = [&](const char* s, std::uint32_t n) {
    while (n > 0) {
      if (used == sizeof buf) {
        if (err == 0) err = WriteAll(handle, buf, used);
        used = 0;
      }
      const std::uint32_t k = std::min<std::uint32_t>(n, sizeof buf - used);
      std::memcpy(buf + used, s, k);
      used += k;
      s += k;
      n -= k;
    }
  };
  // The text between CRs goes over as it is; a CR waits for the next byte, which may be
  // the LF that it becomes part of.
  bool& held = con.heldCr[handle];
  for (std::uint32_t i = 0; i < count;) {
    if (held) {
      held = false;
      if (p[i] != '\n') put("\r", 1);
    }
    const void* cr = std::memchr(p + i, '\r', count - i);
    const std::uint32_t end =
        cr != nullptr ? static_cast<std::uint32_t>(static_cast<const char*>(cr) - p) : count;
    put(p + i, end - i);
    if (end == count) break;
    held = true;
    i = end + 1;
  }
  if (err == 0) err = WriteAll(handle, buf, used);
  CheckSignals();
  if (err != 0) return err;
  written = count;
  return 0;
}

int ConsoleRead(std::uint16_t handle, void* data, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  if (handle != 0) return EBADF;
  FlushConsole();  // a question is seen before its answer is read
  got = ReadConsoleLine(static_cast<char*>(data), count);
  return 0;
}

void ConsoleWriteText(std::uint16_t handle, const char* text) {
  std::uint32_t written = 0;
  ConsoleWrite(handle, text, static_cast<std::uint32_t>(std::strlen(text)), written);
}

void FlushConsole() {
  WritePending();
  for (std::uint16_t h = 0; h <= 2; ++h) {
    if (con.heldCr[h]) {
      con.heldCr[h] = false;
      WriteAll(h, "\r", 1);
    }
  }
  WritePending();
}

void SetConsoleBuffered(bool on) {
  if (!on) FlushConsole();
  con.buffered = on;
  for (std::uint16_t h = 0; h <= 2; ++h) con.toTerminal[h] = ::isatty(con.fd[h]) == 1;
  con.apart = on && StreamsApart();
}

void InitConsole(int outFd, int errFd) {
  WritePending();
  con.fd[0] = outFd;
  con.fd[1] = outFd;
  con.fd[2] = errFd;
  for (bool& h : con.heldCr) h = false;
  con.apart = con.buffered && StreamsApart();
}

}  // namespace platform
