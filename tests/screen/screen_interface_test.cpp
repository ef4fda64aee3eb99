// The default screen interface table.
#include "screen_fixture.h"

namespace {

using namespace screen;

// Calls the hooks of the ScreenInterface table directly and checks their effect where it lands: in
// video memory, the cursor state, the attribute byte or a snapshot of the screen. Each test starts
// in mode 3. Those that need another mode call StartScreen again, which sets up everything afresh,
// so colours and cursor must be set after it.
class ScreenInterfaceTest : public ScreenTest {};

TEST_F(ScreenInterfaceTest, WriteTakesTheWholeTextWhenLenIsZero) {
  ScreenInterface.write(kBaseWindow, 3, 2, "Customer number", 0);
  ScreenInterface.write(kBaseWindow, 3, 3, "Customer number", 5);
  // The text has 15 characters; the 16th cell shows that nothing is written past its end.
  EXPECT_EQ(VideoText(3, 2, 16), "Customer number ");
  EXPECT_EQ(VideoText(3, 3, 16), "Custo           ");
}

TEST_F(ScreenInterfaceTest, AttributeNumberOfTheAttributeSet) {
  StartScreen("", 7);
  struct Case {
    std::uint8_t fg, bg, number;
  } cases[] = {{7, 0, 0}, {15, 0, 1}, {1, 0, 2}, {7, 8, 3}, {0, 7, 4}, {0, 0, 0}, {15, 8, 0}};
  // The last two pairs have no number of their own and give 0, the same as 7 on 0.
  for (const auto& c : cases) {
    SetColors(c.fg, c.bg);
    EXPECT_EQ(ScreenInterface.attribute(kBaseWindow), c.number) << int(c.fg) << " on " << int(c.bg);
  }
}

TEST_F(ScreenInterfaceTest, ReservedAnswersFalseAndDrawsNothing) {
  auto before = VideoCopy();
  EXPECT_FALSE(ScreenInterface.reserved(kBaseWindow, 1, 2, 3, 4, 5));
  EXPECT_EQ(VideoCopy(), before);
  // Comes after the comparison, because scrolling may change the screen.
  EXPECT_TRUE(ScreenInterface.scroll(kBaseWindow, 1, 1, 10, 5, 1));
}

TEST_F(ScreenInterfaceTest, SetCursorSizeCountsUpFromTheBottomLine) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t n;
    std::uint8_t start, end;
  } cases[] = {{3, 2, 6, 7}, {7, 2, 12, 13}, {3, 4, 4, 7}, {3, 6, 2, 7}, {3, 0, 0x20, 7}};
  for (const auto& c : cases) {
    StartScreen("", c.mode);
    ScreenInterface.setCursorSize(kBaseWindow, c.n);
    EXPECT_EQ(platform::CursorState().start, c.start) << "n " << c.n;
    EXPECT_EQ(platform::CursorState().end, c.end) << "n " << c.n;
    EXPECT_EQ(ScreenInterface.cursorSize(kBaseWindow), c.n);
  }
}

TEST_F(ScreenInterfaceTest, ColourHooksKeepTheOtherColour) {
  SetColors(7, 0);
  ScreenInterface.setForeground(kBaseWindow, 14);
  ScreenInterface.setBackground(kBaseWindow, 1);
  EXPECT_EQ(ScreenInterface.foreground(kBaseWindow), 14);
  EXPECT_EQ(ScreenInterface.background(kBaseWindow), 1);
  ScreenInterface.swapColours(kBaseWindow);
  // 14 on 1 is 1Eh, with the background in the high half; swapped it is E1h.
  EXPECT_EQ(AttrByte(), 0xE1);
}

TEST_F(ScreenInterfaceTest, MessageShowsTheTextAloneAtColumn44Row3) {
  std::string dump = Scratch("dump.txt");
  Snapshots(dump);
  Keys("q");
  EXPECT_EQ(ScreenInterface.message(kBaseWindow, "Disk is full", "Error", 3), 'q');
  std::string text = ReadFile(dump);
  EXPECT_EQ(text.find("Error"), std::string::npos);
  // Row 3 holds the top of the box from column 44: 43 blanks are dropped only at line ends,
  // so the row starts with them.
  std::size_t row3 = 0;
  // Steps over the heading and rows 1 and 2.
  for (int i = 0; i < 3; ++i) row3 = text.find('\n', row3) + 1;
  EXPECT_EQ(text.substr(row3, 46), std::string(43, ' ') + "┌");
  EXPECT_NE(text.find(std::string(43, ' ') + "│ Disk is full │\n"), std::string::npos) << text;
}

TEST_F(ScreenInterfaceTest, BoxSetsAndScrollBars) {
  EXPECT_STREQ(BoxSets[0], "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9");
  EXPECT_STREQ(BoxSets[1], "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC");
  // The two positions given are left out of the bar itself: 10 and 20 draw columns 11 to 19.
  ScreenInterface.setScrollBar(kBaseWindow, 0, 10, 20);
  ScreenInterface.setScrollBar(kBaseWindow, 1, 4, 12);
  ScreenInterface.drawScrollBar(kBaseWindow, 0);
  ScreenInterface.drawScrollBar(kBaseWindow, 1);
  // Bar 0 along row 12 from column 11 to 19, bar 1 down column 20 from row 5 to 11.
  std::string row = VideoText(11, 12, 9);
  EXPECT_EQ(row.find_first_not_of("\xC4\xC5"), std::string::npos) << row;
  EXPECT_EQ(VideoText(10, 12, 1), " ");
  for (int r = 5; r <= 11; ++r) {
    std::string c = VideoText(20, r, 1);
    EXPECT_TRUE(c == "\xB3" || c == "\xC5") << r;
  }
  EXPECT_EQ(VideoText(20, 4, 1), " ");
}

}  // namespace
