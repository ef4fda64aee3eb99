// The editor's cursor at the edges of a small window: each movement key on the row or column
// at the edge and on the one before it, where the window scrolls and where it stays.
#include <string>
#include <vector>

#include "entry/editor_fixture.h"

namespace editor_test {
namespace {

using namespace key;

struct Start {
  std::uint16_t topLine, row, column;  // the column from 1
};
struct Place {
  std::uint16_t topLine, row, column, leftColumn;
};
struct EdgeCase {
  const char* what;
  Start start;
  std::vector<std::uint16_t> keys;
  Place end;
};

// A window of 10 columns and 4 rows inside its box, over 12 lines: line n holds n characters,
// except line 10, which is exactly the window's width, and line 11 one longer.
TextLines EdgeText() {
  TextLines lines;
  for (int n = 1; n <= 12; ++n) lines.push_back(std::string(n, static_cast<char>('a' + n - 1)));
  return lines;
}

class EditorEdges : public EditorTest {};

TEST_F(EditorEdges, EachMovementKeyAtTheWindowsEdgesAndOneBefore) {
  const EdgeCase cases[] = {
      {"Down on the row above the bottom row", {1, 3, 1}, {kDown}, {1, 4, 1, 1}},
      {"Down on the bottom row scrolls one line", {1, 4, 1}, {kDown}, {2, 4, 1, 1}},
      {"Down on the last line stays", {9, 4, 1}, {kDown}, {9, 4, 1, 1}},
      {"Up on the row below the top row", {3, 2, 1}, {kUp}, {3, 1, 1, 1}},
      {"Up on the top row scrolls one line", {3, 1, 1}, {kUp}, {2, 1, 1, 1}},
      {"Up on line 1 stays", {1, 1, 1}, {kUp}, {1, 1, 1, 1}},
      {"Left at column 0 below the top row goes to the end of the line before", {3, 2, 1}, {kLeft}, {3, 1, 4, 1}},
      {"Left at column 0 in the top row stays", {3, 1, 1}, {kLeft}, {3, 1, 1, 1}},
      {"Left at column 1", {3, 1, 2}, {kLeft}, {3, 1, 1, 1}},
      {"Right one before the end of a line", {1, 3, 2}, {kRight}, {1, 3, 3, 1}},
      {"Right at the end of a line goes to the next", {1, 3, 4}, {kRight}, {1, 4, 1, 1}},
      {"Right at the end of the bottom row's line scrolls", {1, 4, 5}, {kRight}, {2, 4, 1, 1}},
      {"Right at the end of the last line stays", {9, 4, 1}, {kEnd, kRight}, {9, 4, 8, 6}},
      // Line 10 is 10 long: its end is the first column past the window's right edge. The
      // window then jumps right by a quarter of its width, 2, and more to show the cursor.
      {"End of a line one shorter than the window", {6, 4, 1}, {kEnd}, {6, 4, 10, 1}},
      {"Right onto the last column of the window", {7, 3, 9}, {kRight}, {7, 3, 10, 1}},
      {"Right past the right edge scrolls sideways", {7, 4, 10}, {kRight}, {7, 4, 8, 4}},
      {"End of a line the window's width scrolls sideways", {7, 4, 1}, {kEnd}, {7, 4, 8, 4}},
      {"Home after scrolling sideways", {7, 4, 1}, {kEnd, kHome}, {7, 4, 1, 1}},
      {"Left back onto the first column shown", {7, 4, 1}, {kEnd, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, {7, 4, 1, 4}},
      {"Left past the first column shown scrolls back", {7, 4, 1}, {kEnd, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, {7, 4, 3, 1}},
      {"PgUp below the top row goes to the top row", {5, 3, 1}, {kPgUp}, {5, 1, 1, 1}},
      {"PgUp on the row below the top row", {5, 2, 1}, {kPgUp}, {5, 1, 1, 1}},
      {"PgUp on the top row goes a window up", {6, 1, 1}, {kPgUp}, {2, 1, 1, 1}},
      {"PgUp on the top row less than a window from line 1", {4, 1, 1}, {kPgUp}, {1, 1, 1, 1}},
      {"PgDn above the bottom row goes to the bottom row", {1, 2, 1}, {kPgDn}, {1, 4, 1, 1}},
      {"PgDn on the row above the bottom row", {1, 3, 1}, {kPgDn}, {1, 4, 1, 1}},
      {"PgDn on the bottom row goes a window down", {1, 4, 1}, {kPgDn}, {5, 4, 1, 1}},
      {"PgDn on the bottom row less than a window from the last line", {6, 4, 1}, {kPgDn}, {9, 4, 1, 1}},
  };
  for (const EdgeCase& c : cases) {
    FreeMovement();
    entry::EditParams p;
    entry::InitEditParams(p);
    p.left = 5;
    p.top = 5;
    p.right = 16;
    p.bottom = 10;
    p.topLine = c.start.topLine;
    p.cursorRow = c.start.row;
    p.cursorColumn = c.start.column;
    lists::List text = MakeText(EdgeText());
    std::string keys;
    for (std::uint16_t k : c.keys) keys += K(k);
    Keys(keys + K(kEsc));
    entry::Edit(text, p);
    EXPECT_EQ(p.topLine, c.end.topLine) << c.what;
    EXPECT_EQ(p.cursorRow, c.end.row) << c.what;
    EXPECT_EQ(p.cursorColumn, c.end.column) << c.what;
    EXPECT_EQ(p.leftColumn, c.end.leftColumn) << c.what;
    EXPECT_EQ(ReadText(text), EdgeText()) << c.what;
    lists::DisposeList(text);
  }
}

}  // namespace
}  // namespace editor_test
