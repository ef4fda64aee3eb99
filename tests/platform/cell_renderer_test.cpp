// The cell output: exact lines for small changes, and that any sequence of screens, applied
// run by run, arrives intact.
#include "platform/cell_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

using platform::CellRenderer;
using platform::VideoCursor;

constexpr VideoCursor kHidden{0, 0, 0x20, 0};
constexpr VideoCursor kUnderline{2, 1, 6, 7};
constexpr VideoCursor kBlock{1, 0, 0, 7};

std::vector<std::uint8_t> Blank(int cols, int rows) {
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(cols * rows * 2));
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  return cells;
}

TEST(CellRenderer, FirstPaintSendsEverythingThenOnlyChanges) {
  CellRenderer r;
  r.Reset(3, 2);
  auto cells = Blank(3, 2);
  std::string out;
  r.Paint(cells.data(), kHidden, 3, out);
  EXPECT_EQ(out, "{\"size\":[3,2],\"cells\":[[0,0,7,\"   \"],[1,0,7,\"   \"]],\"cursor\":[0,0,0]}\n");
  out.clear();
  r.Paint(cells.data(), kHidden, 3, out);
  EXPECT_EQ(out, "") << "nothing changed";
  // A run ends where the attribute changes and where an unchanged cell lies between.
  cells[0] = 'a';
  cells[2] = '"';
  cells[3] = 0x1F;
  cells[(3 + 2) * 2] = 0xC9;  // a box corner, row 1 column 2
  r.Paint(cells.data(), kUnderline, 3, out);
  EXPECT_EQ(out,
            "{\"cells\":[[0,0,7,\"a\"],[0,1,31,\"\\\"\"],[1,2,7,\"\xE2\x95\x94\"]],"
            "\"cursor\":[1,2,2]}\n");
  out.clear();
  r.Paint(cells.data(), kBlock, 3, out);
  EXPECT_EQ(out, "{\"cursor\":[0,1,1]}\n") << "a cursor change alone";
}

// A viewer that applies each line's runs to its own grid shows what video memory holds.
TEST(CellRenderer, RandomScreensArriveIntact) {
  constexpr int kCols = 12, kRows = 4;
  CellRenderer r;
  r.Reset(kCols, kRows);
  std::vector<std::string> grid(kCols * kRows);
  std::vector<int> attrs(kCols * kRows, -1);
  std::mt19937 rng(7);
  auto cells = Blank(kCols, kRows);
  for (int round = 0; round < 200; ++round) {
    for (int k = 0; k < 6; ++k) {
      const std::size_t i = rng() % (kCols * kRows);
      cells[i * 2] = static_cast<std::uint8_t>(rng() % 256);
      cells[i * 2 + 1] = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 256 : 0x1E);
    }
    std::string out;
    r.Paint(cells.data(), kHidden, 3, out);
    // Parses the runs: [ROW,COL,ATTR,"TEXT"] with TEXT's escapes for '"' and '\'.
    std::size_t at = out.find("\"cells\":[");
    if (at == std::string::npos) continue;
    at += 9;
    while (out[at] == '[') {
      int row = 0, col = 0, attr = 0;
      int used = 0;
      ASSERT_EQ(std::sscanf(out.c_str() + at, "[%d,%d,%d,\"%n", &row, &col, &attr, &used), 3);
      at += static_cast<std::size_t>(used);
      while (out[at] != '"') {
        std::string glyph;
        if (out[at] == '\\') ++at;
        const unsigned char lead = static_cast<unsigned char>(out[at]);
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        glyph = out.substr(at, len);
        at += len;
        grid[row * kCols + col] = glyph;
        attrs[row * kCols + col] = attr;
        ++col;
      }
      at += 2;  // "]
      if (out[at] == ',') ++at;
    }
    for (int i = 0; i < kCols * kRows; ++i) {
      char buf[4];
      const std::string want(buf, platform::Cp437ToUtf8(cells[i * 2], buf));
      const std::string shown = want.size() == 1 && static_cast<unsigned char>(want[0]) < 0x20
                                    ? std::string(" ")
                                    : want;
      ASSERT_EQ(grid[i], shown) << "round " << round << " cell " << i;
      ASSERT_EQ(attrs[i], cells[i * 2 + 1]) << "round " << round << " cell " << i;
    }
  }
}

}  // namespace
