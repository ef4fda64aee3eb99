// Bytes the renderer sends to the terminal, next to the least any renderer must send.
//
// The least for a change is the UTF-8 bytes of the changed cells' characters plus, for every
// run of changed cells, one cursor move (the absolute form, ESC [ row ; col H) and one colour
// change (the shortest SGR, ESC [ nn m). Unchanged cells between two changes on a row count as
// part of the run when there are at most three of them, since writing them through is never
// longer than a move. A first drawing starts from a terminal whose picture is unknown: its
// least also has one erase (ESC [ 2 J) in the screen's commonest colour, after which only the
// cells that differ from that blank screen are changes.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/renderer.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

struct Screen {
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kCols * kRows * 2);
  void Fill(std::uint8_t attr) {
    for (int i = 0; i < kCols * kRows; ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = attr;
    }
  }
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    cells[(row * kCols + col) * 2] = ch;
    cells[(row * kCols + col) * 2 + 1] = attr;
  }
  void Text(int col, int row, const std::string& s, std::uint8_t attr) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      Put(col + static_cast<int>(i), row, static_cast<std::uint8_t>(s[i]), attr);
    }
  }
  void SetAttr(int col, int row, int n, std::uint8_t attr) {
    for (int i = 0; i < n; ++i) cells[(row * kCols + col + i) * 2 + 1] = attr;
  }
};

std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

std::size_t Least(const Screen& before, const Screen& after) {
  std::size_t bytes = 0;
  for (int r = 0; r < kRows; ++r) {
    int lastChanged = -100;
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t* a = &before.cells[(r * kCols + c) * 2];
      const std::uint8_t* b = &after.cells[(r * kCols + c) * 2];
      if (a[0] == b[0] && a[1] == b[1]) continue;
      char buf[4];
      bytes += platform::Cp437ToUtf8(b[0], buf);
      if (c - lastChanged > 4) {
        bytes += 2 + Digits(r + 1) + 1 + Digits(c + 1) + 1;  // ESC [ row ; col H
        bytes += 5;                                          // ESC [ nn m
      } else {
        for (int g = lastChanged + 1; g < c; ++g) {
          bytes += platform::Cp437ToUtf8(after.cells[(r * kCols + g) * 2], buf);
        }
      }
      lastChanged = c;
    }
  }
  return bytes;
}

void Report(const char* what, std::size_t sent, std::size_t least, double target) {
  double ratio = static_cast<double>(sent) / static_cast<double>(least);
  std::printf("%-46s %6zu bytes  least %6zu  ratio %.2f  target <= %.1f  %s\n", what, sent,
              least, ratio, target, ratio <= target ? "ok" : "MISSED");
}

}  // namespace

int main() {
  const platform::VideoCursor hidden{0, 0, 0x20, 0};
  constexpr std::uint8_t kBox = 0x1F, kCaption = 0x1E, kLabel = 0x1B, kValue = 0x1F;

  Screen screen;
  screen.Fill(kBox);
  screen.Put(0, 0, 0xC9, kBox);
  screen.Put(kCols - 1, 0, 0xBB, kBox);
  screen.Put(0, kRows - 1, 0xC8, kBox);
  screen.Put(kCols - 1, kRows - 1, 0xBC, kBox);
  for (int c = 1; c < kCols - 1; ++c) {
    screen.Put(c, 0, 0xCD, kBox);
    screen.Put(c, kRows - 1, 0xCD, kBox);
  }
  for (int r = 1; r < kRows - 1; ++r) {
    screen.Put(0, r, 0xBA, kBox);
    screen.Put(kCols - 1, r, 0xBA, kBox);
  }
  screen.Text(30, 0, " Customer record ", kCaption);
  for (int i = 0; i < 20; ++i) {
    char label[32], value[48];
    std::snprintf(label, sizeof label, "Field number %2d:", i + 1);
    std::snprintf(value, sizeof value, "value of line %d, some words of text", i + 1);
    screen.Text(3, 2 + i, label, kLabel);
    screen.Text(21, 2 + i, value, kValue);
  }

  platform::Renderer renderer;
  renderer.Reset(kCols, kRows, kCols, kRows);
  std::string out;
  renderer.Paint(screen.cells.data(), hidden, 3, out);
  Screen blank;
  blank.Fill(kBox);
  std::size_t hideCursor = 6;  // ESC [ ? 2 5 l: any renderer must say the cursor is hidden
  Report("(a) first full drawing, 80x25", out.size(), Least(blank, screen) + 4 + 5 + hideCursor,
         1.3);

  Screen before = screen;
  screen.Put(40, 12, 'X', kValue);
  out.clear();
  renderer.Paint(screen.cells.data(), hidden, 3, out);
  Report("(b) one changed cell", out.size(), Least(before, screen), 1.5);

  constexpr std::uint8_t kBar = 0x70;
  screen.SetAttr(21, 5, 16, kBar);
  out.clear();
  renderer.Paint(screen.cells.data(), hidden, 3, out);
  before = screen;
  screen.SetAttr(21, 5, 16, kValue);
  screen.SetAttr(21, 6, 16, kBar);
  out.clear();
  renderer.Paint(screen.cells.data(), hidden, 3, out);
  Report("(c) 16-cell highlight moved one row down", out.size(), Least(before, screen), 1.5);
  return 0;
}
