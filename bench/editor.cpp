// The text editor on a long text: typing 1,000 characters into the middle of a 5,000-line
// text and paging through it, on the whole 80x25 screen with the status line.
//
// Bytes: what the renderer sends to the terminal per key, beside the least any renderer must
// send for the same change of the screen: the changed cells, the shortest cursor move to each
// run of them, a colour change where the colour changes, and the move to the new cursor. CPU time:
// per key, without the set-up of the editing, for a 500-line and a 5,000-line text; the ratio shows
// whether a key costs more in a longer text.
#include "entry/editor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "entry/edit_params.h"
#include "entry/sound.h"
#include "frames/dialogue.h"
#include "frames/frame.h"
#include "frames/frame_stack.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/ansi_console.h"
#include "platform/bios_video.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/renderer.h"
#include "platform/speaker.h"
#include "platform/video_output.h"
#include "screen/messages.h"
#include "screen/screen_interface.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/codec.h"
#include "text/sets.h"
#include "text/strings.h"

namespace {

constexpr int kCols = 80, kRows = 25;
constexpr int kRounds = 9;

std::string Key(std::uint16_t code) {
  if (code < 256) return std::string(1, static_cast<char>(code));
  return std::string(1, '\0') + static_cast<char>(code - 256);
}

// 1,000 characters typed at the middle of the middle line, a line break after every 50.
std::string TypingKeys() {
  std::string keys;
  const std::string words = "the quick brown fox jumps over the lazy dog again ";
  for (int round = 0; round < 20; ++round) keys += words + Key(13);
  return keys;
}
int TypedKeyCount() {
  return 20 * 51;
}

// Ten times ten pages down and ten up: 230 lines either way of the middle, so that a 500-line
// text pages as far as a 5,000-line one.
std::string PagingKeys() {
  std::string keys;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 10; ++i) keys += Key(337);
    for (int i = 0; i < 10; ++i) keys += Key(329);
  }
  return keys;
}
int PagingKeyCount() {
  return 200;
}

void Start() {
  lists::InitListStack(64 * 1024);
  text::InitStrings();
  support::InitKeyboardOps();
  support::InitErrorReport();
  text::InitSets();
  text::InitCodec();
  platform::InitVideoHardware(kCols, kRows);
  platform::InitSpeaker(-1);
  screen::InitVideo(text::CharsView("", 1));
  screen::InitWindowPrims();
  screen::InitScreenInterface();
  screen::InitMessages();
  entry::InitSound();
  frames::InitFrames();
  frames::InitFrameStack();
  frames::InitDialogue();
  entry::InitEditor();
  // The workbench's way: the movement keys stay in the editor.
  for (std::uint16_t k : {328, 336, 331, 333, 329, 337, 9, 271, 374, 388})
    frames::FieldExitKeys[k / 16] =
        static_cast<std::uint16_t>(frames::FieldExitKeys[k / 16] & ~(1u << (k % 16)));
}

lists::List MakeText(int lines) {
  lists::List l = 0;
  lists::NewList(l);
  unsigned seed = 4711;
  for (int i = 0; i < lines; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string s = "line " + std::to_string(i + 1) + ":";
    const std::size_t len = 30 + (seed >> 16) % 40;
    while (s.size() < len) s += " text";
    s.resize(len);
    lists::InsertBlock(s.data(), static_cast<std::uint16_t>(s.size()), lists::kString, l, 65535);
  }
  return l;
}

void FeedKeys(const std::string& keys) {
  int fds[2];
  if (::pipe(fds) != 0 ||
      ::write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::perror("pipe");
    std::exit(1);
  }
  ::close(fds[1]);
  ::dup2(fds[0], 0);
  ::close(fds[0]);
  platform::InitKeyboard(0);
}

// The whole screen with the status line, the cursor in the middle of the middle line.
entry::EditParams MiddleOf(int lines) {
  entry::EditParams p;
  entry::InitEditParams(p);
  p.statusLine = true;
  p.topLine = static_cast<std::uint16_t>(lines / 2);
  p.cursorRow = 10;
  p.cursorColumn = 20;
  return p;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of one editing of a fresh text with keys (Esc ends it).
double EditTime(int lines, const std::string& keys) {
  lists::List text = MakeText(lines);
  entry::EditParams p = MiddleOf(lines);
  FeedKeys(keys + Key(27));
  const double t0 = CpuSeconds();
  entry::Edit(text, p);
  const double t = CpuSeconds() - t0;
  lists::DisposeList(text);
  return t;
}

// Microseconds per key in texts of 500 and of 5,000 lines: the best of a few rounds, the set-up
// (an editing of Esc alone) taken off. Every round measures both sizes, so that a slower or
// quicker stretch of the machine falls on both alike.
struct PerKeyFigures {
  double small, large;
};

PerKeyFigures PerKey(const std::string& keys, int count) {
  double best[2] = {1e9, 1e9}, setUp[2] = {1e9, 1e9};
  for (int r = 0; r < kRounds; ++r) {
    for (int size = 0; size < 2; ++size) {
      const int lines = size == 0 ? 500 : 5000;
      setUp[size] = std::min(setUp[size], EditTime(lines, ""));
      best[size] = std::min(best[size], EditTime(lines, keys));
    }
  }
  auto perKey = [&](int size) { return std::max(0.0, best[size] - setUp[size]) / count * 1e6; };
  return {perKey(0), perKey(1)};
}

// --- Bytes ---------------------------------------------------------------------------------

std::size_t sent = 0;
void CountBytes(const char*, std::size_t n) {
  sent += n;
}

// The shortest cursor move from (fromCol, fromRow) to (col, row), 0-based; none when there.
std::size_t Move(int fromCol, int fromRow, int col, int row) {
  if (fromCol == col && fromRow == row) return 0;
  std::string out;
  platform::Renderer::AppendMove(fromCol, fromRow, col, row, out);
  return out.size();
}

// The least for the change from before to after, with the terminal's cursor at cursor before
// and at next after: the UTF-8 bytes of the changed cells; the shortest cursor move to every
// run of them (unchanged cells between two changes count as part of the run when writing them
// through is shorter than a move); a colour change (the shortest SGR, ESC [ nn m) wherever the
// colour differs from the cell written before; and the move to the new cursor position.
std::size_t Least(const std::vector<std::uint8_t>& before, const std::uint8_t* after,
                  platform::VideoCursor cursor, platform::VideoCursor next) {
  std::size_t bytes = 0;
  int attr = -1, col = cursor.col, row = cursor.row;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::size_t i = static_cast<std::size_t>((r * kCols + c) * 2);
      if (before[i] == after[i] && before[i + 1] == after[i + 1]) continue;
      char buf[4];
      std::size_t through = 0;  // writing the unchanged cells from the cursor on
      bool canWrite = r == row && c >= col;
      for (int g = col; canWrite && g < c; ++g) {
        const std::size_t j = static_cast<std::size_t>((r * kCols + g) * 2);
        canWrite = after[j + 1] == attr;
        through += platform::Cp437ToUtf8(after[j], buf);
      }
      const std::size_t move = Move(col, row, c, r);
      bytes += canWrite && through < move ? through : move;
      bytes += platform::Cp437ToUtf8(after[i], buf);
      if (after[i + 1] != attr) bytes += 5;
      attr = after[i + 1];
      col = c + 1;
      row = r;
    }
  }
  return bytes + Move(col, row, next.col, next.row);
}

// Before every key read the editor places the cursor: the screen is then complete for the
// key before, and the renderer sends it right after.
struct Watch {
  std::vector<std::uint8_t> screen;
  platform::VideoCursor cursor{};
  std::size_t least = 0;
  std::size_t sentAtFirstKey = 0;
  int places = 0;
};
Watch watch;
decltype(screen::ScreenInterface.setCursor) realSetCursor = nullptr;

void WatchCursor(screen::Window w, std::uint16_t col, std::uint16_t row) {
  realSetCursor(w, col, row);
  const std::uint8_t* now = platform::VideoMemory();
  const platform::VideoCursor cursor = platform::CursorState();
  if (watch.places++ == 0) {
    watch.sentAtFirstKey = 0;
  } else {
    watch.least += Least(watch.screen, now, watch.cursor, cursor);
  }
  if (watch.places == 2) watch.sentAtFirstKey = sent;
  watch.screen.assign(now, now + kCols * kRows * 2);
  watch.cursor = cursor;
}

struct Bytes {
  double perKey, leastPerKey;
};

// The first drawing is not counted: from the second key read on, what was sent and the least.
Bytes Measure(int lines, const std::string& keys, int count) {
  platform::SetTerminalSink(CountBytes, kCols, kRows);
  realSetCursor = screen::ScreenInterface.setCursor;
  screen::ScreenInterface.setCursor = WatchCursor;
  watch = Watch();
  sent = 0;
  lists::List text = MakeText(lines);
  entry::EditParams p = MiddleOf(lines);
  FeedKeys(keys + Key(27));
  entry::Edit(text, p);
  lists::DisposeList(text);
  screen::ScreenInterface.setCursor = realSetCursor;
  // The keys after the first one were each sent before the next read; the last before Esc.
  const double n = count;
  return {static_cast<double>(sent - watch.sentAtFirstKey) / n,
          static_cast<double>(watch.least) / n};
}

void ReportBytes(const char* what, const Bytes& b, double target) {
  const double ratio = b.leastPerKey > 0 ? b.perKey / b.leastPerKey : 0;
  if (target > 0) {
    std::printf("%-40s %8.1f bytes/key  least %8.1f  ratio %.2f  target <= %.1f  %s\n", what,
                b.perKey, b.leastPerKey, ratio, target, ratio <= target ? "ok" : "MISSED");
  } else {
    std::printf("%-40s %8.1f bytes/key  least %8.1f  ratio %.2f\n", what, b.perKey, b.leastPerKey,
                ratio);
  }
}

void ReportCpu(const char* what, PerKeyFigures f) {
  const double small = f.small, large = f.large;
  const double ratio = small > 0 ? large / small : 0;
  std::printf(
      "%-40s %8.2f us/key (500 lines)  %8.2f us/key (5,000 lines)  ratio %.2f  target <= 1.5  %s\n",
      what, small, large, ratio, ratio <= 1.5 ? "ok" : "MISSED");
}

}  // namespace

int main() {
  Start();
  platform::SetTerminalSink(CountBytes, kCols, kRows);
  const std::string typing = TypingKeys(), paging = PagingKeys();

  ReportBytes("typing 1,000 characters, 5,000 lines", Measure(5000, typing, TypedKeyCount()), 2.0);
  ReportBytes("paging 200 pages, 5,000 lines", Measure(5000, paging, PagingKeyCount()), 0);

  ReportCpu("typing: CPU time per key", PerKey(typing, TypedKeyCount()));
  ReportCpu("paging: CPU time per key", PerKey(paging, PagingKeyCount()));
  return 0;
}
