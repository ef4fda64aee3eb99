// The renderer's terminal session: /dev/tty, lazy start, resize, restore, snapshots.
#include "platform/video_output.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios_video.h"
#include "platform/cell_renderer.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/terminal_caps.h"

namespace platform {

namespace {

// The sequences that take the terminal over and give it back, as its capabilities have them
// (TakeOverSequence, GiveBackSequence); kept in fixed buffers for the signal handlers.
struct FixedSequence {
  char bytes[160] = {};
  std::size_t len = 0;
  void Set(const std::string& s) {
    len = s.size() < sizeof bytes ? s.size() : sizeof bytes;
    std::memcpy(bytes, s.data(), len);
  }
};
FixedSequence takeOver, giveBack;

// Mouse reports of presses, releases and the wheel, in the SGR form; and off again.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t mouseForSignal = 0;
volatile std::sig_atomic_t ttyFdForSignal = -1;
volatile std::sig_atomic_t shownForSignal = 0;
// A stop signal took the screen away (main screen, mouse off); it is taken back when the
// program goes on.
volatile std::sig_atomic_t suspendedForSignal = 0;
// Output to the terminal is being written: a stop waits until it is out, so that the restore
// does not land inside an escape sequence.
volatile std::sig_atomic_t emitting = 0;
volatile std::sig_atomic_t stopAfterEmit = 0;

struct Session {
  enum class Terminal { kUnknown, kNone, kTty, kSink, kCells } terminal = Terminal::kUnknown;
  int fd = -1;
  bool started = false;
  bool restored = false;
  Renderer renderer;
  CellRenderer cells;  // kCells: the viewer that draws cells, on fd
  std::string out;
  std::vector<std::pair<int, std::string>> held;
  TerminalSink sink = nullptr;
  TerminalCaps sinkCaps;
  std::uint16_t sinkCols = 80, sinkRows = 25;
  std::string dumpFile;
  unsigned long keyCount = 0;
  bool followCursor = false;
  bool mouseWanted = true;  // VB_MOUSE is not "off"
  bool mouseOn = false;     // the terminal was asked for mouse reports
  bool takeOverPending = false;  // started, and the take-over waits for the first paint
};

Session session;

void OnResize(int) { resizePending = 1; }

// A write may take only part of the data, so the loop goes on from where it stopped; an error that
// is not retried drops the rest. Its only system call is write, which lets the emergency restore
// use it inside a signal handler.
void WriteAll(int fd, const char* data, std::size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += n;
    len -= static_cast<std::size_t>(n);
  }
}

void Emit(const char* data, std::size_t len) {
  // Given back to the shell at a stop: nothing is drawn on its screen until the program has
  // taken the terminal again, which repaints everything.
  if (len == 0 || suspendedForSignal) return;
  emitting = 1;
  if (session.terminal == Session::Terminal::kSink) {
    if (session.sink != nullptr) session.sink(data, len);
  } else if (session.fd >= 0) {
    WriteAll(session.fd, data, len);
  }
  emitting = 0;
  if (stopAfterEmit) {
    stopAfterEmit = 0;
    ::raise(SIGTSTP);
  }
}

// A zero size counts as unknown, and a failed query leaves cols and rows as they were. With a sink
// there is no descriptor, so this returns false.
bool TtySize(std::uint16_t& cols, std::uint16_t& rows) {
  winsize ws{};
  if (session.fd < 0 || ::ioctl(session.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 ||
      ws.ws_row == 0) {
    return false;
  }
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// Decided once: a terminal exists when standard input is one and /dev/tty opens. Standard
// input is asked too because tests pipe keys in from inside a terminal, and must not draw on
// it.
void FindTerminal() {
  if (session.terminal != Session::Terminal::kUnknown) return;
  session.terminal = Session::Terminal::kNone;
  if (::isatty(0) != 1) return;
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  session.fd = fd;
  session.terminal = Session::Terminal::kTty;
}

void Start() {
  FindTerminal();
  if (session.started || session.restored) return;
  if (session.terminal == Session::Terminal::kCells) {
    session.cells.Reset(VideoColumns(), VideoRows());
    session.started = true;
    return;
  }
  if (session.terminal != Session::Terminal::kTty &&
      session.terminal != Session::Terminal::kSink) {
    return;
  }
  std::uint16_t tc = session.sinkCols, tr = session.sinkRows;
  if (session.terminal == Session::Terminal::kTty) {
    if (!TtySize(tc, tr)) {
      tc = VideoColumns();
      tr = VideoRows();
    }
    struct sigaction sa{};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a waiting key read wakes up and repaints
    ::sigaction(SIGWINCH, &sa, nullptr);
    ttyFdForSignal = session.fd;
  }
  const TerminalCaps& caps =
      session.terminal == Session::Terminal::kTty ? TerminalCapabilities() : session.sinkCaps;
  takeOver.Set(TakeOverSequence(caps));
  giveBack.Set(GiveBackSequence(caps));
  session.renderer.SetCaps(caps);
  session.renderer.Reset(VideoColumns(), VideoRows(), tc, tr);
  session.renderer.FollowHiddenCursor(session.followCursor);
  session.started = true;
  // The take-over goes out with the first paint, in the same write, so that the terminal shows
  // the first screen as soon as it leaves the main one.
  session.takeOverPending = true;
  // The mouse is asked for only from a terminal the keys are read from, that can report it.
  session.mouseOn = session.mouseWanted && session.terminal == Session::Terminal::kTty && caps.mouse;
}

// The file is opened in append mode and closed again for each key, so earlier snapshots are
// already on disk if the program dies. A failed open does not use up a key number.
void AppendSnapshot() {
  if (session.dumpFile.empty()) return;
  std::FILE* f = std::fopen(session.dumpFile.c_str(), "ab");
  if (f == nullptr) return;
  ++session.keyCount;
  std::string text = "--- key " + std::to_string(session.keyCount) + " ---\n" + ScreenText();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

std::string ScreenText() {
  std::string text;
  const std::uint8_t* cells = VideoMemory();
  for (unsigned r = 0; r < VideoRows(); ++r) {
    std::size_t rowStart = text.size();
    std::size_t keep = rowStart;  // end of the last non-blank glyph
    for (unsigned c = 0; c < VideoColumns(); ++c) {
      std::uint8_t ch = cells[(static_cast<std::size_t>(r) * VideoColumns() + c) * 2];
      char buf[4];
      text.append(buf, Cp437ToUtf8(ch, buf));
      if (ch != ' ' && ch != 0) keep = text.size();
    }
    // This cuts the row after its last visible glyph: "AB  C" followed by blanks keeps the two
    // inner spaces and loses the rest. keep is a byte offset, since one glyph may take several
    // bytes of UTF-8.
    text.resize(keep);
    text += '\n';
  }
  return text;
}

void FlushVideo() {
  if (!session.started || session.restored) return;
  if (resizePending) {
    resizePending = 0;
    std::uint16_t tc, tr;
    if (TtySize(tc, tr)) session.renderer.Resize(tc, tr);
  }
  session.out.clear();
  if (session.terminal == Session::Terminal::kCells) {
    session.cells.Paint(VideoMemory(), CursorState(), VideoMode(), session.out);
    ClearVideoChanged();
    if (!session.out.empty()) WriteAll(session.fd, session.out.data(), session.out.size());
    return;
  }
  if (session.takeOverPending) {
    session.out.append(takeOver.bytes, takeOver.len);
    if (session.mouseOn) session.out.append(kMouseOn, sizeof kMouseOn - 1);
  }
  session.renderer.Paint(VideoMemory(), CursorState(), VideoMode(), session.out);
  ClearVideoChanged();
  if (session.takeOverPending) {
    // From here on a signal's restore has something to give back.
    session.takeOverPending = false;
    mouseForSignal = session.mouseOn ? 1 : 0;
    shownForSignal = 1;
  }
  Emit(session.out.data(), session.out.size());
}

// The snapshot comes first and does not need a terminal, so dumps also work when the program runs
// headless.
void VideoBeforeKeyRead() {
  AppendSnapshot();
  Start();
  FlushVideo();
}

bool VideoShown() { return session.started && !session.restored; }

bool VideoHeadless() {
  FindTerminal();
  return session.terminal == Session::Terminal::kNone;
}

// True means that the text has been taken and the caller must not write it as well; false leaves
// the writing to the caller.
bool HoldConsoleOutput(int fd, const char* data, std::size_t len) {
  if (!VideoShown() || session.terminal != Session::Terminal::kTty || ::isatty(fd) != 1) {
    return false;
  }
  // Only neighbouring text for the same descriptor is joined. Writes to 1, 1, 2 and 1 become three
  // entries, which keeps their order when they are replayed.
  if (!session.held.empty() && session.held.back().first == fd) {
    session.held.back().second.append(data, len);
  } else {
    session.held.emplace_back(fd, std::string(data, len));
  }
  return true;
}

bool TerminalTooSmall() {
  FindTerminal();
  std::uint16_t tc = session.sinkCols, tr = session.sinkRows;
  if (session.terminal == Session::Terminal::kNone) return false;
  if (session.terminal == Session::Terminal::kTty && !TtySize(tc, tr)) return false;
  if (session.terminal == Session::Terminal::kCells) return false;
  return tc < VideoColumns() || tr < VideoRows();
}

namespace {
bool echoAlways = false;
}  // namespace

void EchoMessagesAlways(bool on) { echoAlways = on; }

void EchoMessageLine(const char* text, std::size_t len, bool textWindow) {
  if (echoAlways) {
    if (textWindow) return;
  } else if (!VideoHeadless() && !TerminalTooSmall()) {
    // Also where the terminal shows only part of the screen: the box may be out of sight.
    return;
  }
  std::string line;
  for (std::size_t i = 0; i < len && text[i] != 0; ++i) {
    char buf[4];
    line.append(buf, Cp437ToUtf8(static_cast<std::uint8_t>(text[i]), buf));
  }
  line += '\n';
  // Not over the screen while it is shown: kept for the restore, as console text is.
  if (HoldConsoleOutput(2, line.data(), line.size())) return;
  WriteAll(2, line.data(), line.size());
}

void RestoreVideoTerminal() {
  if (!session.started || session.restored) return;
  if (!suspendedForSignal) FlushVideo();
  suspendedForSignal = 0;
  session.restored = true;
  shownForSignal = 0;
  if (session.mouseOn) Emit(kMouseOff, sizeof kMouseOff - 1);
  session.mouseOn = false;
  mouseForSignal = 0;
  if (session.terminal != Session::Terminal::kCells) Emit(giveBack.bytes, giveBack.len);
  for (auto& [fd, text] : session.held) WriteAll(fd, text.data(), text.size());
  session.held.clear();
}

bool EmergencySuspendVideoTerminal() {
  if (emitting) {
    stopAfterEmit = 1;
    return false;
  }
  if (!shownForSignal || ttyFdForSignal < 0 || suspendedForSignal) return true;
  if (mouseForSignal) WriteAll(ttyFdForSignal, kMouseOff, sizeof kMouseOff - 1);
  WriteAll(ttyFdForSignal, giveBack.bytes, giveBack.len);
  suspendedForSignal = 1;
  return true;
}

void ResumeVideoTerminal() {
  // Nothing shown yet: the paint that is due takes the terminal over.
  if (!session.started || session.restored || session.takeOverPending) return;
  suspendedForSignal = 0;
  // The alternate screen comes back empty, and the terminal may have a new size.
  Emit(takeOver.bytes, takeOver.len);
  if (session.mouseOn) Emit(kMouseOn, sizeof kMouseOn - 1);
  resizePending = 1;
  session.renderer.Invalidate();
  FlushVideo();
}

void EmergencyRestoreVideoTerminal() {
  if (!shownForSignal || ttyFdForSignal < 0) return;
  shownForSignal = 0;
  if (mouseForSignal) WriteAll(ttyFdForSignal, kMouseOff, sizeof kMouseOff - 1);
  mouseForSignal = 0;
  WriteAll(ttyFdForSignal, giveBack.bytes, giveBack.len);
}

void InitVideoOutput() {
  echoAlways = false;
  if (session.fd >= 0) ::close(session.fd);
  TerminalSink sink = session.sink;
  std::uint16_t sc = session.sinkCols, sr = session.sinkRows;
  const TerminalCaps sinkCaps = session.sinkCaps;
  session = Session{};
  session.sink = sink;
  session.sinkCaps = sinkCaps;
  session.sinkCols = sc;
  session.sinkRows = sr;
  if (sink != nullptr) session.terminal = Session::Terminal::kSink;
  shownForSignal = 0;
  mouseForSignal = 0;
  ttyFdForSignal = -1;
  resizePending = 0;
  suspendedForSignal = 0;
  stopAfterEmit = 0;
  const char* dump = std::getenv("VB_SCREEN_DUMP");
  if (dump != nullptr) session.dumpFile = dump;
  const char* cursor = std::getenv("VB_CURSOR");
  session.followCursor = cursor != nullptr && ::strcasecmp(cursor, "follow") == 0;
  const char* mouse = std::getenv("VB_MOUSE");
  session.mouseWanted = mouse == nullptr || ::strcasecmp(mouse, "off") != 0;
}

bool CursorFollowsFocus() { return session.followCursor; }

void ShowScreenAsCells(int fd) {
  InitVideoOutput();
  session.terminal = Session::Terminal::kCells;
  session.fd = fd;
}

void SetTerminalSink(TerminalSink sink, std::uint16_t termCols, std::uint16_t termRows,
                     const TerminalCaps& caps) {
  session.sink = sink;
  session.sinkCaps = caps;
  session.sinkCols = termCols;
  session.sinkRows = termRows;
  InitVideoOutput();
}

void SimulateTerminalResize(std::uint16_t termCols, std::uint16_t termRows) {
  session.sinkCols = termCols;
  session.sinkRows = termRows;
  // The renderer is told directly, without the pending flag, because the flush would ask a
  // descriptor that a sink does not have. The repaint itself waits for the next flush.
  if (session.started) session.renderer.Resize(termCols, termRows);
}

}  // namespace platform
