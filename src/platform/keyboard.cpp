// Keyboard input: one queue of input bytes shared by key reads and console line reads.
#include "platform/keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video_output.h"

namespace platform {
namespace {

struct KeyboardState {
  int fd = 0;
  bool terminal = false;
  bool decodedPipe = false;         // a pipe that carries a terminal's bytes: no modes to set
  KeyDecoder decoder;
  std::deque<std::uint8_t> keys;    // decoded key bytes, or input bytes as they came from a pipe
  std::deque<std::uint8_t> line;    // the rest of a line that did not fit into the last read
  bool lastCr = false;              // the last line byte handed on was CR (a CR LF stays)
  bool scanNext = false;            // the next key byte is the scan code of an extended key
  std::deque<MouseEvent> mouse;     // one event per mouse key still in keys
  MouseEvent lastMouse;
  bool lastMouseValid = false;
  KeyScript script = nullptr;
  std::string scriptRest;  // bytes the script gave that the last read could not take
};

KeyboardState kb;

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

[[noreturn]] void InputEnded() {
  CheckSignals();  // a hang-up ends the input too, and has its own exit status
  // Said once, also when a termination procedure reads on after the end.
  static bool told = false;
  if (!told) ConsoleWriteText(2, "Keyboard input ended.\r\n");
  told = true;
  Exit(kExitInputEnded);
}

// One read of input; 0 at the end of the input. Deferred signals are acted on here.
ssize_t ReadInput(std::uint8_t* buf, std::size_t n) {
  if (kb.script != nullptr) {
    CheckSignals();
    if (kb.scriptRest.empty() && !kb.script(kb.scriptRest)) return 0;
    // What does not fit waits for the next read.
    const std::size_t now = std::min(kb.scriptRest.size(), n);
    std::copy_n(kb.scriptRest.begin(), now, buf);
    kb.scriptRest.erase(0, now);
    return static_cast<ssize_t>(now);
  }
  for (;;) {
    CheckSignals();
    ssize_t r = read(kb.fd, buf, n);
    if (r >= 0) return r;
    if (errno == EINTR) {
      if (kb.fd == 0) FlushVideo();  // a resize arrives as a signal
      continue;
    }
    return 0;  // a read error (a terminal hung up) ends the input as well
  }
}

// Decoded key bytes go into the queue, the mouse events that came with them beside it.
void QueueDecoded(const std::string& out) {
  kb.keys.insert(kb.keys.end(), out.begin(), out.end());
  std::deque<MouseEvent>& events = kb.decoder.MouseEvents();
  kb.mouse.insert(kb.mouse.end(), events.begin(), events.end());
  events.clear();
}

// Appends at least one key byte to the queue.
void FillKeys() {
  std::uint8_t buf[256];
  if (!kb.terminal) {
    ssize_t r = ReadInput(buf, sizeof buf);
    if (r == 0) InputEnded();
    kb.keys.insert(kb.keys.end(), buf, buf + r);
    return;
  }
  if (!kb.decodedPipe) EnterKeyMode(kb.fd);
  std::string out;
  while (out.empty()) {
    int wait = kb.decoder.WaitMs(NowMs());
    if (wait >= 0) {
      pollfd p{kb.fd, POLLIN, 0};
      int ready = poll(&p, 1, wait);
      if (ready < 0 && errno == EINTR) {
        CheckSignals();
        if (kb.fd == 0) FlushVideo();  // a resize arrives as a signal
        continue;
      }
      if (ready == 0) {
        kb.decoder.Expire(NowMs(), out);
        continue;
      }
    }
    ssize_t r = ReadInput(buf, sizeof buf);
    if (r == 0) InputEnded();
    if (!kb.decoder.Feed(buf, static_cast<std::size_t>(r), NowMs(), out)) Exit(kExitInterrupted);
  }
  QueueDecoded(out);
}

// The next line of input, LF turned into CR LF, appended to kb.line.
void FillLine() {
  for (;;) {
    // Bytes already queued (typed ahead, or read from a pipe) come first.
    while (!kb.keys.empty()) {
      std::uint8_t c = kb.keys.front();
      kb.keys.pop_front();
      if (kb.terminal && c == 0 && !kb.keys.empty()) {
        // An extended key has no place in a line, nor has a click.
        if (kb.keys.front() == kMouseScan && !kb.mouse.empty()) kb.mouse.pop_front();
        kb.keys.pop_front();
        continue;
      }
      if (c == '\n' && !kb.lastCr) kb.line.push_back('\r');
      if (kb.terminal && c == '\r') {
        kb.line.push_back('\r');
        c = '\n';
      }
      kb.line.push_back(c);
      kb.lastCr = c == '\r';
      if (c == '\n') return;
    }
    // From a terminal: a line read with the terminal's own echo and editing.
    if (kb.terminal && !kb.decodedPipe) EnterLineMode(kb.fd);
    std::uint8_t buf[256];
    ssize_t r = ReadInput(buf, sizeof buf);
    if (r == 0) {
      if (kb.line.empty()) InputEnded();
      return;  // a last line without its end
    }
    if (!kb.terminal) {
      kb.keys.insert(kb.keys.end(), buf, buf + r);
      continue;
    }
    // The terminal's line is UTF-8 and may hold the sequences of keys pressed while typing it.
    std::string out;
    if (!kb.decoder.Feed(buf, static_cast<std::size_t>(r), NowMs(), out)) Exit(kExitInterrupted);
    QueueDecoded(out);
  }
}

}  // namespace

std::uint8_t DosReadChar() {
  // The screen belongs to the program's own keyboard, standard input; a keyboard on another
  // descriptor (a test's pipe) has none.
  if (!kb.scanNext && kb.fd == 0) VideoBeforeKeyRead();
  CheckSignals();
  std::uint8_t c;
  if (!kb.line.empty()) {
    c = kb.line.front();
    kb.line.pop_front();
  } else {
    if (kb.keys.empty()) FillKeys();
    c = kb.keys.front();
    kb.keys.pop_front();
  }
  if (kb.scanNext && c == kMouseScan) {
    kb.lastMouseValid = kb.terminal && !kb.mouse.empty();
    if (kb.lastMouseValid) {
      kb.lastMouse = kb.mouse.front();
      kb.mouse.pop_front();
    }
  }
  kb.scanNext = !kb.scanNext && c == 0;
  return c;
}

bool LastMouseEvent(MouseEvent& event) {
  if (!kb.lastMouseValid) return false;
  event = kb.lastMouse;
  return true;
}

std::uint32_t ReadConsoleLine(char* data, std::uint32_t count) {
  if (count == 0) return 0;
  if (kb.line.empty()) FillLine();
  std::uint32_t n = 0;
  while (n < count && !kb.line.empty()) {
    data[n++] = static_cast<char>(kb.line.front());
    kb.line.pop_front();
  }
  return n;
}

void SetKeyScript(KeyScript script) {
  kb.script = script;
  // Script bytes are key codes already, as a pipe's are: none goes through the decoder.
  kb.terminal = script == nullptr && IsTerminal(kb.fd);
  kb.scriptRest.clear();
}

void DecodeKeysAsTerminal() {
  kb.terminal = true;
  kb.decodedPipe = true;
}

void InitKeyboard(int fd) {
  kb = KeyboardState();
  kb.fd = fd;
  kb.terminal = IsTerminal(fd);
}

}  // namespace platform
