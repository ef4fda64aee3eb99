// What the editor shows: boxes and colours, the status line, scrolling down, up and sideways
// by what the cursor uncovers, a screen wider than 80 columns, and a whole-screen edit of a
// long text.
#include <cstdio>

#include "entry/editor_fixture.h"

namespace editor_test {
namespace {

using namespace key;

TextLines Numbered(int n) {
  TextLines lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string Repeat(std::uint16_t code, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += K(code);
  return s;
}

std::string Status(long chars, unsigned lines, long at, unsigned line, const char* mode) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "TEXT SIZE: chars:%-5ld lines:%-4u POSITION: char:%-5ld line:%-4uMODE:%s", chars,
                lines, at, line, mode);
  return buf;
}

class EditorScreen : public EditorTest {
 protected:
  // The whole screen with the status line, the movement keys kept in the editor.
  entry::EditParams WholeScreen() {
    FreeMovement();
    entry::EditParams p;
    entry::InitEditParams(p);
    p.statusLine = true;
    return p;
  }
  // Counts what the editor writes and scrolls.
  void CountDrawing() {
    static EditorScreen* self;
    self = this;
    realWrite = screen::ScreenInterface.write;
    screen::ScreenInterface.write = [](screen::Window w, std::uint16_t col, std::uint16_t row,
                                       const char* text, std::uint16_t len) {
      ++self->writes;
      self->realWrite(w, col, row, text, len);
    };
  }
  // The screen as the editing left it equals the first drawing of the same text and cursor.
  void ExpectFreshDrawing(lists::List text, const entry::EditParams& p) {
    const std::vector<std::uint8_t> edited = VideoCopy();
    entry::EditParams again = p;
    screen::ScreenInterface.clear(nullptr, 1, 1, 80, 25);
    Keys(K(kEsc));
    entry::Edit(text, again);
    EXPECT_EQ(Difference(edited, VideoCopy()), "");
  }
  decltype(screen::ScreenInterface.write) realWrite = nullptr;
  int writes = 0;
};

TEST_F(EditorScreen, StatusLineShowsSizePositionAndMode) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText({"abc", "defgh"});
  Keys(K(kDown) + K(kEnd) + K(kEsc));
  entry::Edit(text, p);
  // chars = 1 + (3 + 2) + (5 + 2); char = 1 + (3 + 2) + 5.
  const std::string status = Status(13, 2, 11, 2, " Insert  ");
  EXPECT_EQ(VideoText(2, 24, static_cast<int>(status.size())), status);
  EXPECT_EQ(VideoAttr(2, 24), 0x30);  // BLACK on CYAN
  lists::DisposeList(text);
}

TEST_F(EditorScreen, InsWritesTheModeAtColumn71) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText({"abc"});
  Keys(K(kIns) + K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(VideoText(71, 24, 9), "Overwrite");
  EXPECT_TRUE(p.overwrite);
  lists::DisposeList(text);
}

TEST_F(EditorScreen, StatusNumbersGrowPastTheirColumns) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText({std::string(60000, 'a'), std::string(50000, 'b')});
  Keys(K(kDown) + K(kEsc));
  entry::Edit(text, p);
  // Up to the box's right side, which the exit box draws over the status line.
  EXPECT_EQ(VideoText(2, 24, 78), Status(110005, 2, 60003, 2, " Insert  ").substr(0, 78));
  lists::DisposeList(text);
}

TEST_F(EditorScreen, EntryBoxWhileEditingExitBoxAfter) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText({"abc"});
  Snapshots("editor_boxes.dump");
  Keys(K(kEsc));
  entry::Edit(text, p);
  const TextLines shots = Lines(ReadFile("editor_boxes.dump"));
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[1].substr(0, 9), "\u2554\u2550\u2550");  // double line while editing
  EXPECT_EQ(VideoText(1, 1, 1), "\xDA");                   // single line after
  EXPECT_EQ(VideoAttr(1, 1), 0x14);                        // RED on BLUE
  EXPECT_EQ(VideoText(2, 2, 3), "abc");
  EXPECT_EQ(VideoAttr(2, 2), 0x17);  // LIGHTGREY on BLUE
  std::remove("editor_boxes.dump");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, NoExitBoxClearsTheBoxAndRedrawsInTheExitColours) {
  entry::EditParams p = WholeScreen();
  p.exitBox = entry::kNoBox;
  p.exitTextForeground = 14;
  lists::List text = MakeText({"abc"});
  Keys(K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(VideoText(1, 1, 3), "   ");
  EXPECT_EQ(VideoText(2, 2, 3), "abc");
  EXPECT_EQ(VideoAttr(2, 2), 0x1E);
  lists::DisposeList(text);
}

// Every snapshot shows consecutive lines in the text area, whatever the keys did.
void ExpectConsecutiveLines(const TextLines& shots, int top, int rows) {
  int checked = 0;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (shots[i].rfind("--- key", 0) != 0 || i + top + rows > shots.size()) continue;
    int first = 0;
    for (int r = 0; r < rows; ++r) {
      std::string row = shots[i + top + r];
      const std::size_t at = row.find("line ");
      ASSERT_NE(at, std::string::npos) << "snapshot line " << i << " row " << r << ": " << row;
      const int n = std::stoi(row.substr(at + 5));
      if (r == 0) first = n;
      EXPECT_EQ(n, first + r) << "snapshot line " << i << " row " << r;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(EditorScreen, ScrollingShowsTheRightLinesAfterEveryKey) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText(Numbered(100));
  Snapshots("editor_scroll.dump");
  Keys(Repeat(kDown, 30) + Repeat(kPgDn, 3) + Repeat(kUp, 40) + K(kCtrlPgDn) + Repeat(kPgUp, 2) +
       Repeat(kPgDn, 2) + Repeat(kUp, 21) + K(kCtrlPgUp) + K(kEsc));
  entry::Edit(text, p);
  // Rows 2 to 23 hold text (row 24 is the status line).
  ExpectConsecutiveLines(Lines(ReadFile("editor_scroll.dump")), 2, 22);
  EXPECT_EQ(ReadText(text), Numbered(100));
  std::remove("editor_scroll.dump");
  lists::DisposeList(text);
}

// Lines inserted and deleted in the middle of the window: the rows below scroll, and the
// screen ends as a fresh drawing of the text would show it.
struct ShiftCase {
  const char* name;
  std::string keys;
};
void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << c.name;
}

const ShiftCase kShiftCases[] = {
    {"EnterInTheMiddle", Repeat(kDown, 10) + K(kEnter) + K(kEnter)},
    {"EnterOnTheBottomRow", Repeat(kDown, 21) + K(kEnter)},
    {"BackspaceJoinsOnTheTopRow", Repeat(kDown, 30) + Repeat(kUp, 21) + K(kBackspace)},
    {"DelJoins", Repeat(kDown, 5) + K(kEnd) + K(kDel) + K(kDel)},
    {"AltDThenAltUElsewhere",
     Repeat(kDown, 3) + K(kAltD) + K(kAltD) + K(kAltD) + Repeat(kDown, 15) + K(kAltU)},
    {"AltUOnTheBottomRow", K(kAltD) + Repeat(kDown, 21) + K(kAltU) + K(kAltU)},
    {"AltDNearTheEnd", K(kCtrlPgDn) + K(kAltD) + K(kAltD) + K(kUp) + K(kAltD)},
};

class EditorShifts : public EditorScreen, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(EditorShifts, Case) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText(Numbered(60));
  Keys(GetParam().keys + K(kEsc));
  entry::Edit(text, p);
  ExpectFreshDrawing(text, p);
  lists::DisposeList(text);
}

INSTANTIATE_TEST_SUITE_P(Screen, EditorShifts, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorScreen, ScrollingOneLineDrawsOneRow) {
  entry::EditParams p = WholeScreen();
  lists::List text = MakeText(Numbered(100));
  p.cursorRow = 22;  // the bottom row of the text area
  CountDrawing();
  Keys(K(kDown) + K(kEsc));
  entry::Edit(text, p);
  // The first drawing (22 rows and the status line), then one row and the status line.
  EXPECT_EQ(writes, 22 + 1 + 1 + 1);
  EXPECT_EQ(VideoText(2, 23, 7), "line 23");
  EXPECT_EQ(VideoText(2, 2, 7), "line 2 ");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, TheWindowScrollsSidewaysPastItsRightEdge) {
  entry::EditParams p = WholeScreen();
  std::string longLine;
  for (int i = 0; i < 20; ++i) longLine += "word" + std::to_string(i) + " ";
  lists::List text = MakeText({longLine, "short"});
  Keys(K(kEnd) + K(kEsc));
  entry::Edit(text, p);
  // The text area is 78 columns wide; the cursor after the end stands inside it.
  EXPECT_GT(p.leftColumn, 1);
  EXPECT_LE(p.cursorColumn, 78);
  EXPECT_EQ(CursorColumn(p), longLine.size());
  const std::size_t first = p.leftColumn - 1u;
  EXPECT_EQ(VideoText(2, 2, static_cast<int>(longLine.size() - first)), longLine.substr(first));
  lists::DisposeList(text);

  text = MakeText({longLine});
  entry::EditParams back = p;
  Keys(K(kHome) + K(kEsc));
  entry::Edit(text, back);
  EXPECT_EQ(back.leftColumn, 1);
  EXPECT_EQ(VideoText(2, 2, 10), longLine.substr(0, 10));
  lists::DisposeList(text);
}

TEST_F(EditorScreen, EmptyTextClearsTheArea) {
  entry::EditParams p = WholeScreen();
  screen::ScreenInterface.write(nullptr, 5, 5, "junk", 4);
  lists::List text = 0;
  lists::NewList(text);
  Keys(K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(ReadText(text), TextLines{""});
  EXPECT_EQ(VideoText(5, 5, 4), "    ");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, AWiderScreenIsUsedWhole) {
  Start(132, 43);
  entry::EditParams p = WholeScreen();
  EXPECT_EQ(p.right, 132);
  EXPECT_EQ(p.bottom, 43);
  EXPECT_EQ(p.statusRow, 42);
  const std::string wide(129, 'w');
  lists::List text = MakeText({wide});
  Keys(K(kEnd) + K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(VideoText(2, 2, 129), wide);
  EXPECT_EQ(p.leftColumn, 1);
  EXPECT_EQ(p.cursorColumn, 130);
  EXPECT_EQ(VideoText(132, 1, 1), "\xBF");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, AWindowWiderThanTheScreenIsClampedToIt) {
  entry::EditParams p = WholeScreen();
  p.right = 200;
  p.bottom = 90;
  lists::List text = MakeText({"abc"});
  Keys(K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(VideoText(80, 1, 1), "\xBF");
  EXPECT_EQ(VideoText(80, 25, 1), "\xD9");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, ARightEdgeLeftOfTheLeftOneIsAWidth) {
  entry::EditParams p = WholeScreen();
  p.entryBox = p.exitBox = entry::kNoBox;
  p.left = 21;
  p.right = 10;  // ten columns: 21 to 30
  p.statusLine = false;
  lists::List text = MakeText({std::string(40, 'w')});
  Keys(K(kEsc));
  entry::Edit(text, p);
  EXPECT_EQ(VideoText(20, 1, 12), " wwwwwwwwww ");
  lists::DisposeList(text);
}

TEST_F(EditorScreen, TheDeletedLinesBufferStartsAgainInAnotherText) {
  entry::EditParams p = WholeScreen();
  lists::List first = MakeText({"first 1", "first 2"});
  lists::List second = MakeText({"second 1", "second 2"});
  Keys(K(kAltD) + K(kEsc));
  entry::Edit(first, p);
  entry::InitEditParams(p);
  Keys(K(kAltD) + K(kAltU) + K(kEsc));
  entry::Edit(second, p);
  EXPECT_EQ(ReadText(second), (TextLines{"second 1", "second 2"}));
  lists::DisposeList(first);
  lists::DisposeList(second);
}

TEST_F(EditorScreen, AWholeScreenEditOfAFiveThousandLineText) {
  entry::EditParams p = WholeScreen();
  TextLines lines = Numbered(5000);
  lists::List text = MakeText(lines);
  Keys(K(kCtrlPgDn) + "x" + Repeat(kPgUp, 100) + K(kCtrlPgUp) + Repeat(kDown, 3) + K(kAltD) +
       K(kAltD) + Repeat(kPgDn, 150) + K(kCtrlPgDn) + K(kHome) + K(kAltU) + K(kEsc));
  entry::Edit(text, p);
  lines[4999] += "x";
  const std::string four = lines[3], five = lines[4];
  lines.erase(lines.begin() + 3, lines.begin() + 5);
  lines.insert(lines.end() - 1, {four, five});
  EXPECT_EQ(ReadText(text), lines);
  EXPECT_EQ(CursorLine(p), 4998u);
  long chars = 1;
  for (const std::string& l : lines) chars += static_cast<long>(l.size()) + 2;
  // The cursor on the first undeleted line, before "line 5" and "line 5000x".
  const std::string status = Status(chars, 5000, chars - 8 - 8 - 12, 4998, " Insert  ");
  EXPECT_EQ(VideoText(2, 24, static_cast<int>(status.size())), status);
  ExpectFreshDrawing(text, p);
  lists::DisposeList(text);
}

}  // namespace
}  // namespace editor_test
