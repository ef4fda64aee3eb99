// Golden screens and the line diff between a golden screen and the one shown.
#include "driver/case_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GoldenScreen, TextThenColourLettersThenTheirKey) {
  // 3x2: "Hi" on blue over a blank row; the second row's middle cell blinks red on black.
  const std::vector<std::uint8_t> cells = {'H', 0x1F, 'i', 0x1F, ' ', 0x1F,
                                           ' ', 0x07, 0,   0x84, ' ', 0x07};
  EXPECT_EQ(driver::GoldenScreen(cells.data(), 3, 2),
            "Hi\n"
            "\n"
            "--- colours ---\n"
            "aaa\n"
            "bcb\n"
            "--- letters ---\n"
            "a = 1F white on blue\n"
            "b = 07 light grey on black\n"
            "c = 84 red on black, blinking\n");
}

TEST(LineDiff, ShowsOnlyTheChangedLinesWithTheirNumbers) {
  const struct {
    const char* expected;
    const char* actual;
    const char* diff;
  } cases[] = {
      {"a\nb\nc\n", "a\nb\nc\n", ""},
      {"a\nb\nc\n", "a\nB\nc\n", "-2: b\n+2: B\n"},
      {"a\nb\nc\n", "a\nc\n", "-2: b\n"},
      {"a\nc\n", "a\nb\nc\n", "+2: b\n"},
      {"a\nb\n", "x\ny\n", "-1: a\n-2: b\n+1: x\n+2: y\n"},
      {"", "a\n", "+1: a\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(driver::LineDiff(c.expected, c.actual), c.diff) << c.expected << "|" << c.actual;
}

TEST(LineDiff, StopsAfterItsLimit) {
  EXPECT_EQ(driver::LineDiff("a\nb\nc\n", "x\ny\nz\n", 2), "-1: a\n-2: b\n... and 4 more\n");
}

TEST(LineDiff, AFileFarLargerThanAScreenIsComparedLineByLine) {
  std::string golden, shown;
  for (int i = 0; i < 1100; ++i) golden += "x\n";
  for (int i = 0; i < 1000; ++i) shown += "x\n";
  shown += "y\n";
  EXPECT_EQ(driver::LineDiff(golden, shown, 3), "-1001: x\n+1001: y\n-1002: x\n... and 98 more\n");
}

}  // namespace
