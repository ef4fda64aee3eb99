// The cell output: exact updates for small changes, and that any sequence of screens, decoded
// update by update as the page decodes them, arrives intact.
#include "platform/cell_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

using platform::CellRenderer;
using platform::VideoCursor;

// Bit 0x20 in the third field, the first scan line, is what hides this cursor. Its position 0, 0
// is on the screen.
constexpr VideoCursor kHidden{0, 0, 0x20, 0};
constexpr VideoCursor kUnderline{2, 1, 6, 7};
constexpr VideoCursor kBlock{1, 0, 0, 7};

// Cells are character and attribute byte pairs, row by row, so cell i lies at bytes 2i and 2i + 1:
// a 4 by 2 screen takes 16 bytes.
std::vector<std::uint8_t> Blank(int cols, int rows) {
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(cols * rows * 2));
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  return cells;
}

// The viewer's side of the updates, as the page implements it.
struct Viewer {
  // This state lasts from one update to the next, as updates carry only differences. Positions
  // count from 0, and the grid is empty until an S command gives its size.
  int cols = 0, rows = 0, row = 0, col = 0, attr = 7, shape = 0;
  std::vector<std::string> glyphs;
  std::vector<int> attrs;

  void Put(const std::string& g) {
    if (row < rows && col < cols) {
      glyphs[row * cols + col] = g;
      attrs[row * cols + col] = attr;
    }
    // The column advances even past the right edge and never wraps: after the last cell of a row
    // it equals cols, and later moves count from there.
    ++col;
  }

  void Apply(const std::string& u) {
    ASSERT_FALSE(u.empty());
    ASSERT_NE(u[0], '{') << "an update that reads as a server message";
    ASSERT_EQ(u.back(), '\n');
    // Starts empty with each update, so a repeat command can only repeat a glyph sent in the same
    // update.
    std::string last;
    std::size_t at = 0;
    // Stops before the final newline, which ends the update and is not a glyph.
    while (at + 1 < u.size()) {
      const unsigned char lead = static_cast<unsigned char>(u[at]);
      if (lead == '\b' || lead == '\t') {
        // A tab is one column to the right here, not a jump to a tab stop.
        col = lead == '\t' ? col + 1 : std::max(0, col - 1);
        ++at;
        continue;
      }
      if (lead != 0x1B) {
        ASSERT_GE(lead, 0x20) << "a control byte among the glyphs";
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        last = u.substr(at, len);
        Put(last);
        at += len;
        continue;
      }
      // Numbers follow ESC directly, with no bracket. In "4;2S" the semicolon stores 4, S ends the
      // loop, and the 2 still pending is stored after it.
      std::vector<int> p;
      bool any = false;
      int n = 0;
      for (++at; at < u.size(); ++at) {
        const char ch = u[at];
        if (ch >= '0' && ch <= '9') {
          n = n * 10 + (ch - '0');
          any = true;
        } else if (ch == ';') {
          p.push_back(any ? n : 0);
          n = 0;
          any = false;
        } else {
          break;
        }
      }
      if (any) p.push_back(n);
      const char letter = u[at++];
      // C, D and b count 1 when no number is given; the other commands need theirs, and at()
      // throws if it is missing.
      const int p0 = p.empty() ? 1 : p[0];
      switch (letter) {
        case 'H': row = p.at(0); col = p.at(1); break;
        case 'G': col = p.at(0); break;
        case 'C': col += p0; break;
        case 'D': col = std::max(0, col - p0); break;
        case 'm': attr = p.at(0); break;
        case 'q': shape = p.at(0); break;
        case 'b': for (int k = 0; k < p0; ++k) Put(last); break;
        // A new size also blanks the grid with attribute 7 and resets position, attribute and
        // shape, so cells that are blank in attribute 7 need not be sent after it.
        case 'S':
          cols = p.at(0);
          rows = p.at(1);
          glyphs.assign(static_cast<std::size_t>(cols * rows), " ");
          attrs.assign(static_cast<std::size_t>(cols * rows), 7);
          row = col = 0;
          attr = 7;
          shape = 0;
          break;
        default: FAIL() << "unknown command " << letter;
      }
    }
  }
};

// The glyph expected for a character byte. The buffer gets no terminating 0, so the returned
// length bounds the string.
std::string Glyph(std::uint8_t ch) {
  char buf[4];
  const std::string g(buf, platform::Cp437ToUtf8(ch, buf));
  return g.size() == 1 && static_cast<unsigned char>(g[0]) < 0x20 ? std::string(" ") : g;
}

TEST(CellRenderer, FirstPaintSendsEverythingThenOnlyChanges) {
  CellRenderer r;
  r.Reset(4, 2);
  auto cells = Blank(4, 2);
  cells[2 * 2] = 'x';
  std::string out;
  r.Paint(cells.data(), kHidden, 3, out);
  EXPECT_EQ(out, "\x1B" "4;2S  x\n") << "a blank screen needs only its size; a short gap is sent";
  out.clear();
  r.Paint(cells.data(), kHidden, 3, out);
  EXPECT_EQ(out, "") << "nothing changed";

  // Each case: the cells changed (index, char, attr), the cursor, the update expected.
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> changes;
    VideoCursor cursor;
    const char* update;
  };
  // The cases run in order on one renderer, each starting from the cells, position, attribute and
  // shape the last one left. Cell 5 is row 1, column 1, and attribute 0x1E is sent as decimal 30.
  // In the box corner case, c leaves column 1, 2C leads to column 3, the corner ends at column 4,
  // and 4D returns to 0. Before the last case the position is already row 0, column 1, so the move
  // there serves only to keep '{' from being the first byte.
  const std::vector<Case> cases = {
      // VideoCursor is column, row, first and last scan line.
      {"a cursor shown", {}, VideoCursor{0, 1, 0, 7}, "\x1B" "1;0H\x1B" "1q\n"},
      {"typed at the cursor", {{4, 'a', 7}}, VideoCursor{1, 1, 0, 7}, "a\n"},
      {"a Backspace", {{4, ' ', 7}}, VideoCursor{0, 1, 0, 7}, "\b \b\n"},
      {"a cursor moved right", {}, VideoCursor{1, 1, 0, 7}, "\t\n"},
      {"a shape alone", {}, VideoCursor{1, 1, 6, 7}, "\x1B" "2q\n"},
      {"a new attribute, then the cursor back", {{5, 'b', 0x1E}}, VideoCursor{0, 1, 6, 7},
       "\x1B" "30mb\x1B" "2D\n"},
      {"a gap skipped, a box corner", {{4, 'c', 0x1E}, {7, 0xC9, 0x1E}},
       VideoCursor{0, 1, 6, 7}, "c\x1B" "2C\xE2\x95\x94\x1B" "4D\n"},
      {"a short gap sent again", {{4, 'd', 0x1E}, {6, 'e', 0x1E}}, VideoCursor{0, 1, 6, 7},
       "dbe\x1B" "3D\n"},
      {"a move and an attribute, the cursor hidden", {{0, '{', 7}}, kHidden,
       "\x1B" "0;0H\x1B" "7m{\x1B" "0q\n"},
      {"'{' first is not a server message", {{1, '{', 7}}, kHidden, "\x1B" "0;1H{\n"},
  };
  for (const Case& c : cases) {
    for (const auto& [i, ch, a] : c.changes) {
      cells[i * 2] = static_cast<std::uint8_t>(ch);
      cells[i * 2 + 1] = static_cast<std::uint8_t>(a);
    }
    out.clear();
    r.Paint(cells.data(), c.cursor, 3, out);
    EXPECT_EQ(out, c.update) << c.what;
  }
}

TEST(CellRenderer, RepeatedGlyphsAreOneCommand) {
  CellRenderer r;
  r.Reset(10, 1);
  auto cells = Blank(10, 1);
  for (int i = 1; i < 9; ++i) cells[i * 2] = 0xCD;  // a double box line
  std::string out;
  r.Paint(cells.data(), kHidden, 3, out);
  // One blank, one line glyph and 7 repeats cover cells 0 to 8. Cell 9 is still blank from the
  // size command and is not sent.
  EXPECT_EQ(out, "\x1B" "10;1S \xE2\x95\x90\x1B" "7b\n");
}

// A viewer that decodes each update shows what video memory holds, cursor included, through
// random changes, cursor moves and new sizes.
TEST(CellRenderer, RandomScreensArriveIntact) {
  // The fixed seed gives the same screens on every run, so a failing round can be reproduced.
  std::mt19937 rng(7);
  CellRenderer r;
  Viewer v;
  int cols = 12, rows = 4;
  r.Reset(static_cast<std::uint16_t>(cols), static_cast<std::uint16_t>(rows));
  auto cells = Blank(cols, rows);
  std::size_t bytes = 0;
  for (int round = 0; round < 2000; ++round) {
    // Rounds 499, 999, 1499 and 1999 change the size. The viewer is not told directly: it must
    // learn the size from the next update.
    if (round % 500 == 499) {
      cols = 1 + static_cast<int>(rng() % 30);
      rows = 1 + static_cast<int>(rng() % 6);
      r.Reset(static_cast<std::uint16_t>(cols), static_cast<std::uint16_t>(rows));
      cells = Blank(cols, rows);
    }
    const int changes = static_cast<int>(rng() % 8);
    for (int k = 0; k < changes; ++k) {
      // Single cells, and runs of one glyph as box lines and blank fields are.
      std::size_t i = rng() % static_cast<std::size_t>(cols * rows);
      // About a third of the changes are runs of 1 to 12 cells. They may go on into the next row
      // but stop at the end of the screen.
      const std::size_t len = rng() % 3 == 0 ? 1 + rng() % 12 : 1;
      const auto ch = static_cast<std::uint8_t>(rng() % 256);
      // Three in four attributes are 0x1E, so neighbouring changes often share one.
      const auto a = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 256 : 0x1E);
      for (std::size_t n = 0; n < len && i < cells.size() / 2; ++n, ++i) {
        cells[i * 2] = ch;
        cells[i * 2 + 1] = a;
      }
    }
    // The remainders reach cols and rows themselves, one past the edge, so some cursors lie off
    // the screen and must be shown as hidden.
    VideoCursor cursor{static_cast<std::uint8_t>(rng() % (cols + 1)),
                       static_cast<std::uint8_t>(rng() % (rows + 1)),
                       static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x20 : rng() % 8), 7};
    std::string out;
    r.Paint(cells.data(), cursor, 3, out);
    bytes += out.size();
    if (!out.empty()) {
      // A fatal assertion inside Apply returns only from Apply; this wrapper ends the test as
      // well.
      ASSERT_NO_FATAL_FAILURE(v.Apply(out)) << "round " << round;
    }
    ASSERT_EQ(v.cols, cols);
    ASSERT_EQ(v.rows, rows);
    for (int i = 0; i < cols * rows; ++i) {
      ASSERT_EQ(v.glyphs[i], Glyph(cells[i * 2])) << "round " << round << " cell " << i;
      ASSERT_EQ(v.attrs[i], cells[i * 2 + 1]) << "round " << round << " cell " << i;
    }
    const bool inside = cursor.col < cols && cursor.row < rows && (cursor.start & 0x20) == 0;
    // Shape 1 needs more than half of 8 scan lines: start 3 to end 7 is 5 lines, 10 > 8, so 1;
    // start 4 is 4 lines, 8 > 8 fails, so 2.
    const int shape = !inside ? 0 : (cursor.end - cursor.start + 1) * 2 > 8 ? 1 : 2;
    ASSERT_EQ(v.shape, shape) << "round " << round;
    // With the cursor hidden the viewer's position is free, as it stays wherever the last glyph or
    // move left it.
    if (shape != 0) {
      ASSERT_EQ(v.row, cursor.row) << "round " << round;
      ASSERT_EQ(v.col, cursor.col) << "round " << round;
    }
  }
  EXPECT_GT(bytes, 0u);
}

}  // namespace
