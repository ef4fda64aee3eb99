// The emulated text mode: INT 10h services on video memory and the screen size rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_video.h"
#include "platform/video_output.h"

namespace {

using platform::Int10;
using platform::VideoRegs;

// Drives the emulated INT 10h services through register structures and checks what they leave in
// video memory, in the returned registers and in the BIOS data area. Text is put on the screen by
// the services themselves and read back straight from memory, where a cell is a character byte
// followed by an attribute byte. Rows and columns count from 0, and the reading helper assumes 80
// columns, so it suits only screens of that width. The screen size rule is tested apart from this,
// with no video state.
std::string Row(int row, int from, int n) {
  std::string s;
  const std::uint8_t* m = platform::VideoMemory();
  for (int c = from; c < from + n; ++c) s.push_back(static_cast<char>(m[(row * 80 + c) * 2]));
  return s;
}

// Service 09h writes at the cursor without moving it, so the cursor is set again for each
// character.
void Put(int col, int row, const char* text, std::uint8_t attr) {
  for (int i = 0; text[i] != 0; ++i) {
    VideoRegs r;
    r.ah = 0x02;
    r.dh = static_cast<std::uint8_t>(row);
    r.dl = static_cast<std::uint8_t>(col + i);
    Int10(r);
    // Fresh registers keep the row and column of the cursor call out of the write call.
    r = VideoRegs{};
    r.ah = 0x09;
    r.al = static_cast<std::uint8_t>(text[i]);
    r.bl = attr;
    r.cl = 1;
    Int10(r);
  }
}

class BiosVideo : public ::testing::Test {
 protected:
  // Video state is shared by the whole program, so each test starts again from an 80 by 25 screen.
  void SetUp() override { platform::InitVideoHardware(80, 25); }
};

TEST_F(BiosVideo, ModeSizeAndDataArea) {
  VideoRegs r;
  r.ah = 0x0F;
  Int10(r);
  EXPECT_EQ(r.al, 3);
  // AH carries the service number in and the column count out.
  EXPECT_EQ(r.ah, 80);
  r = VideoRegs{};
  r.ah = 0x11;
  r.al = 0x30;
  r.dl = 24;
  Int10(r);
  EXPECT_EQ(r.dl, 24);
  EXPECT_EQ(platform::BiosDataByte(0x4A), 80);

  platform::InitVideoHardware(132, 43);
  r = VideoRegs{};
  r.ah = 0x11;
  r.al = 0x30;
  Int10(r);
  // DL gives the number of the last row, one less than the 43 rows.
  EXPECT_EQ(r.dl, 42);
  EXPECT_EQ(platform::BiosDataByte(0x4A), 132);
}

// AH 06h moves the window up and 07h down. Moving up by 3 leaves only "ddd", in the top row, and
// blanks the other three.
TEST_F(BiosVideo, ScrollMovesTheWindowAndBlanksWhatItLeaves) {
  struct Case {
    std::uint8_t ah, lines;
    const char* rows[4];  // rows 1..4 of columns 2..4 afterwards
  } cases[] = {
      {0x06, 1, {"bbb", "ccc", "ddd", "   "}},
      {0x07, 1, {"   ", "aaa", "bbb", "ccc"}},
      {0x06, 3, {"ddd", "   ", "   ", "   "}},
      {0x06, 0, {"   ", "   ", "   ", "   "}},  // 0 clears
      {0x07, 9, {"   ", "   ", "   ", "   "}},  // more than the height clears
  };
  for (const auto& c : cases) {
    platform::InitVideoHardware(80, 25);
    const char* fill[] = {"aaaaa", "bbbbb", "ccccc", "ddddd"};
    // Fills columns 1 to 5 while the window covers 2 to 4, so column 1 shows whether the scroll
    // kept to its left edge.
    for (int i = 0; i < 4; ++i) Put(1, 1 + i, fill[i], 0x07);
    VideoRegs r;
    r.ah = c.ah;
    r.al = c.lines;
    r.bh = 0x1F;
    r.ch = 1;
    r.cl = 2;
    r.dh = 4;
    r.dl = 4;
    Int10(r);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Row(1 + i, 2, 3), c.rows[i]) << "AH " << int(c.ah) << " AL " << int(c.lines);
      EXPECT_EQ(Row(1 + i, 1, 1), std::string(1, fill[i][0])) << "left of the window kept";
    }
  }
  // Blanks take the attribute asked for.
  EXPECT_EQ(platform::VideoMemory()[(1 * 80 + 2) * 2 + 1], 0x1F);
}

TEST_F(BiosVideo, WriteAndReadCharacterAtTheCursor) {
  // The "y" lands in the last cell of the screen, column 79 of row 24, and must stay there without
  // a scroll.
  Put(78, 24, "xy", 0x4E);
  VideoRegs r;
  r.ah = 0x02;
  r.dh = 24;
  r.dl = 79;
  Int10(r);
  r = VideoRegs{};
  r.ah = 0x08;
  Int10(r);
  EXPECT_EQ(r.al, 'y');
  EXPECT_EQ(r.ah, 0x4E);

  // A count running past the last cell stops there.
  r = VideoRegs{};
  r.ah = 0x09;
  r.al = '#';
  r.bl = 0x07;
  // Only one cell is left from the cursor on, so 199 of the 200 characters have no place.
  r.cl = 200;
  Int10(r);
  EXPECT_EQ(Row(24, 78, 2), "x#");
}

TEST_F(BiosVideo, CursorShapeAndPositionRoundTrip) {
  VideoRegs r;
  r.ah = 0x01;
  r.ch = 5;
  r.cl = 7;
  Int10(r);
  r = VideoRegs{};
  r.ah = 0x02;
  r.dh = 9;
  r.dl = 4;
  Int10(r);
  // Cleared first, so the shape and position can only come from what the service remembers.
  r = VideoRegs{};
  r.ah = 0x03;
  Int10(r);
  EXPECT_EQ(r.ch, 5);
  EXPECT_EQ(r.cl, 7);
  EXPECT_EQ(r.dh, 9);
  EXPECT_EQ(r.dl, 4);
}

// Accepted sizes run from 80 by 25 up to 255 either way, but the product counts too: 255x128 takes
// 65280 bytes at two a cell, just under 64 KB, while 200x200 would take 80000 and is refused.
TEST(ScreenSize, ParsesTheSizeRule) {
  struct Case {
    const char* value;
    bool ok;
    int cols, rows;
  } cases[] = {
      {"", true, 80, 25},          {"132x43", true, 132, 43},   {"100X30", true, 100, 30},
      {"auto", true, 200, 50},     {"255x128", true, 255, 128}, {"256x25", false, 0, 0},
      {"200x200", false, 0, 0},    {"40x25", false, 0, 0},      {"80x", false, 0, 0},
      {"x25", false, 0, 0},        {"80x25x", false, 0, 0},     {"big", false, 0, 0},
      {"80x255", true, 80, 255},   {"80x300", false, 0, 0},  // rows are a byte to the BIOS
  };
  for (const auto& c : cases) {
    std::uint16_t cols = 0, rows = 0;
    const char* why = "";
    ASSERT_EQ(platform::ParseScreenSize(c.value, 200, 50, cols, rows, why), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(cols, c.cols) << c.value;
      EXPECT_EQ(rows, c.rows) << c.value;
    } else {
      // A refusal must come with a reason, not just a false result.
      EXPECT_STRNE(why, "") << c.value;
    }
  }
  // A terminal too small or too large for the rule is fitted into it.
  std::uint16_t cols = 0, rows = 0;
  const char* why = "";
  ASSERT_TRUE(platform::ParseScreenSize("auto", 60, 20, cols, rows, why));
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 25);
  // Both sides are too large: the columns are cut to 255, and then only 128 rows fit.
  ASSERT_TRUE(platform::ParseScreenSize("auto", 300, 300, cols, rows, why));
  EXPECT_EQ(cols, 255);
  EXPECT_EQ(rows, 128);
  // At 80 columns the byte-sized row count is the limit, since 255 rows take only 40800 bytes.
  ASSERT_TRUE(platform::ParseScreenSize("auto", 80, 400, cols, rows, why));
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 255);
}

}  // namespace
