// The ANSI console: what the system sends lands in video memory, and nothing it is sent, however
// malformed, moves the cursor off the screen or writes outside it.
#include "platform/ansi_console.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/bios_video.h"

namespace {

std::string Row(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) {
    s.push_back(static_cast<char>(platform::VideoMemory()[((row - 1) * 80 + c - 1) * 2]));
  }
  return s;
}

class AnsiConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitVideoHardware(80, 25);
    platform::InitAnsiConsole();
  }
  static void Send(const std::string& s) { platform::AnsiConsoleWrite(s.data(), s.size()); }
};

TEST_F(AnsiConsole, SequencesPlaceTextAndColours) {
  struct Case {
    const char* sent;
    int col, row;  // 1-based, where "x" must be
    std::uint8_t attr;
  } cases[] = {
      {"\x1b[10;5Hx", 5, 10, 0x07},
      {"\x1b[10;5fx", 5, 10, 0x07},
      {"\x1b[Hx", 1, 1, 0x07},
      {"\x1b[3;3H\x1b[2Cx", 5, 3, 0x07},
      {"\x1b[3;9H\x1b[34;41mx", 9, 3, 0x41},   // ANSI 4 is PC blue, ANSI 1 PC red
      {"\x1b[4;1H\x1b[1;33mx", 1, 4, 0x0E},    // bold brown is yellow
      {"\x1b[5;1H\x1b[7mx", 1, 5, 0x70},
      {"\x1b[99;999Hx", 80, 25, 0x07},  // clipped to the last cell, written without scrolling
      {"\x1b[25;80Hxy", 80, 24, 0x07},  // the next character wraps and scrolls
      {"\x1b[3;80Hy\rx", 1, 3, 0x07},   // a carriage return after the last column
      {"\x1b[0;0Hx", 1, 1, 0x07},
      {"\x1b[6;1H\x1b[5;44mx", 1, 6, 0x97},
      {"\x1b[7;1Ha\bx", 1, 7, 0x07},
      {"\x1b\x1b[8;2Hx", 2, 8, 0x07},      // an ESC in the text, then a sequence
      {"\x1b[3;\x1b[9;2Hx", 2, 9, 0x07},   // a sequence cut short by the next one
  };
  for (const auto& c : cases) {
    SetUp();
    Send(c.sent);
    EXPECT_EQ(Row(c.row, c.col, 1), "x") << c.sent;
    EXPECT_EQ(platform::VideoMemory()[((c.row - 1) * 80 + c.col - 1) * 2 + 1], c.attr) << c.sent;
  }
}

TEST_F(AnsiConsole, ClearsAndReportsTheCursor) {
  Send("hello\x1b[2J");
  EXPECT_EQ(Row(1, 1, 5), "     ");
  Send("\x1b[12;34H\x1b[6n");
  std::string answer;
  for (char c; platform::AnsiConsoleTakeAnswer(c);) answer.push_back(c);
  EXPECT_EQ(answer, "\x1b[12;34R\r");
}

TEST_F(AnsiConsole, AnyBytesStayOnTheScreen) {
  std::mt19937 rng(99);
  const char pieces[] = "\x1b[;0123456789?HfABCDJKmsun\r\n\b x\x07\x1b";
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      s.push_back(rng() % 4 == 0 ? static_cast<char>(rng()) : pieces[rng() % (sizeof pieces - 1)]);
    }
    Send(s);
    platform::VideoCursor cur = platform::CursorState();
    ASSERT_LT(cur.col, 80) << round;
    ASSERT_LT(cur.row, 25) << round;
  }
}

}  // namespace
