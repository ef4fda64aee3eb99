// WindowPrims: box bytes, saved areas in every method, scrolling, message text breaking, the
// message window and the stacks.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "screen_fixture.h"

namespace {

using namespace screen;

// Runs the window routines and reads video memory back to see what they left there. Tests that
// depend on the output method call StartScreen again for each one and repeat the same steps. The
// message box is gone by the time its call returns, so that test inspects a snapshot written while
// the key was awaited. Misuse shows up as entries in Reports(), not as a return value.
class WindowPrims : public ScreenTest {};

TEST_F(WindowPrims, DrawBoxWritesTheBoxBytes) {
  DrawBox(SingleBox, 10, 5, 20, 8);
  // Columns 10 to 20 are 11 cells: a corner, nine line characters and a corner, as code page 437
  // bytes.
  EXPECT_EQ(VideoText(10, 5, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
  for (int row : {6, 7}) {
    EXPECT_EQ(VideoText(10, row, 11), "\xB3" + std::string(9, ' ') + "\xB3") << row;
  }
  EXPECT_EQ(VideoText(10, 8, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
  EXPECT_EQ(VideoText(9, 5, 1), " ");
  EXPECT_EQ(VideoText(21, 8, 1), " ");

  // Widths of 0 or more than the widest screen draw nothing.
  auto before = VideoCopy();
  // Columns 20 to 19 give a width of 19 - 20 + 1 = 0, and columns 1 to 256 give a width of 256.
  DrawBox(DoubleBox, 20, 1, 19, 3);
  DrawBox(DoubleBox, 1, 1, 256, 3);
  EXPECT_EQ(VideoCopy(), before);
}

TEST_F(WindowPrims, AFullScreenBoxLandsWholeInEveryMethod) {
  // Its last corner is the last cell of the screen, which must not scroll the console.
  for (const char* method : {"", "ROM", "ANSI"}) {
    StartScreen(method);
    DrawBox(DoubleBox, 1, 1, 80, 25);
    EXPECT_EQ(VideoText(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB") << method;
    EXPECT_EQ(VideoText(1, 24, 80), "\xBA" + std::string(78, ' ') + "\xBA") << method;
    EXPECT_EQ(VideoText(1, 25, 80), "\xC8" + std::string(78, '\xCD') + "\xBC") << method;
  }
}

TEST_F(WindowPrims, SaveAndRestoreOfTheWholeScreenLeavesItUnchanged) {
  for (const char* method : {"", "ROM", "ANSI"}) {
    StartScreen(method);
    SetColors(14, 1);
    ClearArea(1, 1, 80, 25);
    for (std::uint16_t r = 1; r <= 25; ++r) WriteString(1, r, "The quick brown fox jumps");
    SetColors(7, 0);
    DrawBox(DoubleBox, 30, 3, 79, 25);  // reaches the last cell of the screen
    auto before = VideoCopy();
    SavedArea saved;
    SaveArea(1, 1, 80, 25, saved);
    ClearArea(1, 1, 80, 25);
    // The screen is both cleared and written to, so an incomplete restore leaves a visible
    // difference.
    WriteString(40, 12, "something else");
    RestoreArea(saved, 1, 1);
    auto after = VideoCopy();
    if (Method() == VideoMethod::kAnsi) {
      // Put back through a console, the last cell of the screen is left out.
      before[80 * 25 * 2 - 2] = after[80 * 25 * 2 - 2];
      before[80 * 25 * 2 - 1] = after[80 * 25 * 2 - 1];
    }
    EXPECT_EQ(Difference(after, before), "") << "method '" << method << "'";
    // Restoring uses the saved area up: its copy address must be 0 afterwards.
    EXPECT_EQ(saved.copy, 0u);
    EXPECT_TRUE(Reports().empty()) << method;
  }
}

TEST_F(WindowPrims, ScrollAreaMovesOrClears) {
  // A positive n moves the rows up and a negative one moves them down. With four rows in the area,
  // 3 leaves only "ddd", now on top, while 4, -9 and 0 all clear it.
  struct Case {
    std::int16_t n;
    const char* rows[4];
  } cases[] = {
      {1, {"bbb", "ccc", "ddd", "   "}},  {-1, {"   ", "aaa", "bbb", "ccc"}},
      {4, {"   ", "   ", "   ", "   "}},  {-9, {"   ", "   ", "   ", "   "}},
      {0, {"   ", "   ", "   ", "   "}},  {3, {"ddd", "   ", "   ", "   "}},
  };
  for (const char* method : {"", "ANSI"}) {
    for (const auto& c : cases) {
      StartScreen(method);
      const char* fill[] = {"aaaaa", "bbbbb", "ccccc", "ddddd"};
      for (int i = 0; i < 4; ++i) WriteString(1, static_cast<std::uint16_t>(2 + i), View(fill[i]));
      // The area is columns 2 to 4, so column 1 of the same rows must keep its letter.
      ScrollArea(2, 2, 4, 5, c.n);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VideoText(2, 2 + i, 3), c.rows[i]) << "'" << method << "' n " << c.n;
        EXPECT_EQ(VideoText(1, 2 + i, 1), std::string(1, fill[i][0])) << "outside kept";
      }
    }
  }
}

TEST_F(WindowPrims, MessageTextBreaksAfterBlanksAndHyphensOrAtThirty) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(70, 'x'), {std::string(30, 'x'), std::string(30, 'x'), std::string(10, 'x')}},
      {"The file could not be opened because the disk is full",
       {"The file could not be opened ", "because the disk is full"}},
      {"A well-known problem with a rather long-winded text",
       {"A well-known problem with a ", "rather long-winded text"}},
      {"short", {"short"}},
      {"", {}},
      {std::string(600, 'y'), std::vector<std::string>(18, std::string(30, 'y'))},
  };
  for (const auto& c : cases) {
    char lines[18][31];
    // The view spans the terminating zero too, so the empty text arrives with a size of 1 and must
    // still give no lines.
    std::uint16_t n = BreakMessage(text::CharsView(c.text.c_str(), c.text.size() + 1), lines);
    ASSERT_EQ(n, c.lines.size()) << c.text;
    for (std::uint16_t i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.lines[i]) << c.text;
  }
}

TEST_F(WindowPrims, MessageBoxTextShowsTheBoxAndPutsTheScreenBack) {
  std::string dump = Scratch("dump.txt");
  Snapshots(dump);
  SetColors(15, 1);
  ClearArea(1, 1, 80, 25);
  WriteString(40, 4, "underneath");
  GotoXY(7, 8);
  auto before = VideoCopy();
  // The key has to be queued before the call, because the box waits for one before it returns.
  Keys("x");
  std::uint16_t key = 0;
  MessageBoxText(6, View(std::string(70, 'M').c_str()), support::AnyKey, key);
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(Difference(VideoCopy(), before), "");
  EXPECT_EQ(Foreground(), 15);
  EXPECT_EQ(Background(), 1);
  EXPECT_EQ(platform::CursorState().col, 6);
  EXPECT_EQ(platform::CursorState().row, 7);

  // While the key was awaited: a box at column 44, row 3, inner width 30, three lines.
  std::vector<std::string> rows = Lines(ReadFile(dump));
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0], "--- key 1 ---");
  // Box characters take three bytes each in UTF-8, so a byte index is not a column. Decoding to
  // code points makes index 43 stand for column 44.
  auto cells = [](const std::string& s) {  // UTF-8 row -> code points
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
      auto b = static_cast<unsigned char>(s[i]);
      int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
      char32_t u = n == 1 ? b : b & (0xFF >> (n + 1));
      for (int k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      out.push_back(u);
      i += n;
    }
    return out;
  };
  // Row 0 of the dump is the heading, so index 3 is screen row 3. The corners at 43 and 76 leave
  // one cell on each side of the 30 text cells at 45 to 74.
  std::u32string top = cells(rows[3]);
  ASSERT_GE(top.size(), 77u);
  EXPECT_EQ(top[43], U'┌');
  EXPECT_EQ(top[76], U'┐');
  EXPECT_EQ(cells(rows[5]).substr(45, 30), std::u32string(30, U'M'));
  EXPECT_EQ(cells(rows[7]).substr(45, 11), U"MMMMMMMMMM ");
  EXPECT_EQ(cells(rows[9])[43], U'└');
}

TEST_F(WindowPrims, WindowedErrorQueryAsksForC) {
  struct Case {
    const char* keys;
    bool ends;
  } cases[] = {{"c", false}, {"C", false}, {"x", true}, {"\r", true}, {"\x1b", true}, {"\0;", true}};
  for (const auto& c : cases) {
    // An extended key is a zero byte followed by a second byte. The length is given explicitly
    // because a plain C string would end at that zero.
    Keys(std::string(c.keys, c.keys[0] == 0 ? 2 : 1));
    EXPECT_EQ(support::ErrorQuery(text::CharsView("Disk full")), c.ends) << c.keys;
  }
}

TEST_F(WindowPrims, PopWithoutPushIsReportedAndDoesNothing) {
  for (void (*pop)() : {PopScreenColors, PopCursorSize, PopCursorPos}) {
    Reports().clear();
    SetColors(3, 5);
    pop();
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Misuse of Push/Pop routines in WindowPrims");
    EXPECT_EQ(Foreground(), 3);
  }
  // The colours pushed here are the 3 on 5 set in the last pass of the loop, which is why those
  // two are expected back.
  PushScreenColors();
  PushCursorSize();
  PushCursorPos();
  SetColors(1, 2);
  SetCursorSize(0);
  GotoXY(9, 9);
  PopCursorPos();
  PopCursorSize();
  PopScreenColors();
  EXPECT_EQ(Foreground(), 3);
  EXPECT_EQ(Background(), 5);
  EXPECT_EQ(CursorSize(), 2u);
  std::uint16_t col, row;
  GetCursorPos(col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
}

TEST_F(WindowPrims, AnsiCursorPositionComesFromTheConsolesReport) {
  StartScreen("ANSI");
  GotoXY(17, 12);
  std::uint16_t col = 0, row = 0;
  GetCursorPos(col, row);
  EXPECT_EQ(col, 17);
  EXPECT_EQ(row, 12);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
