// Searches: exact and folding, failure results, block scans.
#include "text/search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/bytes.h"
#include "text/numbers.h"

namespace {

using text::CharsView;

// Passes the exact size without the terminator, so a pattern made here ends by its capacity alone,
// and "" becomes a view of capacity 0.
CharsView V(const std::string& s) { return CharsView(s.data(), s.size()); }

class Search : public ::testing::Test {
 protected:
  void SetUp() override { text::InitStrings(); }
};

// The array holds six letters and four zero bytes. A failed search gives 10, its capacity, and not
// the text length 6, so callers must compare with the capacity.
TEST_F(Search, PosReturnsTheCapacityWhenNothingMatches) {
  char s[10] = "ABCABC";
  struct Case {
    std::string pattern;
    // From start 2, "BC" skips the match at 1 and is found at 4. Start 6 is the terminator, where
    // no text is left, and an empty pattern counts as not found.
    std::size_t start, want;
  } cases[] = {
      {"BC", 0, 1},  {"BC", 2, 4}, {"C", 6, 10}, {"", 0, 10},
      {"ABCABCA", 0, 10},  // longer than the string
      {"bc", 0, 10},       // exact case
      {"CAB", 0, 2},  {"ABD", 0, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::PosFrom(V(c.pattern), s, c.start), c.want) << c.pattern << " " << c.start;
    if (c.start == 0) {
      EXPECT_EQ(text::Pos(V(c.pattern), s), c.want) << c.pattern;
    }
  }
}

TEST_F(Search, FoldingSearchesFollowTheSwitch) {
  EXPECT_TRUE(text::Contains("abc", "xABCx"));
  std::size_t at = 0;
  EXPECT_TRUE(text::Search("bC", "xABCx", at));
  EXPECT_EQ(at, 2u);
  // The switch hands back its previous setting: false here, true when it is turned off again
  // below. Folding must be on again for the last check to say anything about accented letters.
  EXPECT_FALSE(text::SetCaseSensitive(true));
  EXPECT_FALSE(text::Contains("abc", "xABCx"));
  EXPECT_FALSE(text::Search("bC", "xABCx", at));
  // Failure overwrites the earlier 2 with the array size, 6: five letters and the terminator.
  EXPECT_EQ(at, sizeof "xABCx");
  EXPECT_TRUE(text::SetCaseSensitive(false));
  // Only a..z fold: the code page's accented letters stay distinct.
  EXPECT_FALSE(text::Contains("\x81", "\x9a"));
}

TEST_F(Search, BlockSearches) {
  const char block[] = {'a', 'B', 0, 'x', 'b', 'A', 'b'};
  EXPECT_EQ(text::FindInBuffer("xb", block, sizeof block), 3u);  // past a 0 byte
  EXPECT_EQ(text::FindInBuffer("bb", block, sizeof block), sizeof block);
  // Counting is exact even while folding is on: the 'b' at 4 and 6 count, the 'B' at 1 does not.
  EXPECT_EQ(text::CountChar(block, sizeof block, 'b'), 2u);
  EXPECT_EQ(text::LastIndexOfAny(block, sizeof block, "xB"), 6u);  // folding: 'b' matches
  EXPECT_EQ(text::LastIndexOfAnyExact(block, sizeof block, "xB"), 3u);
  EXPECT_EQ(text::LastIndexOfAnyExact(block, sizeof block, "q"), sizeof block);
  EXPECT_TRUE(text::StartsWithAfterBlanks("FRAME", "x   FRAME", 1));
  EXPECT_FALSE(text::StartsWithAfterBlanks("FRAME", "x   FRAM", 1));
  EXPECT_FALSE(text::StartsWithAfterBlanks("FRAME", "xFRAME", 0));
}

TEST(Bytes, ScanForwardAndBackward) {
  const char b[] = "aabXbaa";
  using ScanFn = std::ptrdiff_t (*)(const void*, std::ptrdiff_t, std::uint8_t);
  struct Case {
    ScanFn scan;
    // The sign of n gives the direction, and the result is an offset from the starting byte, which
    // is itself examined. From 3 with n = -4, 'b' is met at index 2, hence -1.
    std::ptrdiff_t at, n;
    char byte;
    std::ptrdiff_t want;
  } cases[] = {
      {text::Scan, 0, 7, 'b', 2},     {text::Scan, 0, 2, 'b', 2},  // none: n
      {text::Scan, 0, 0, 'b', 0},     {text::Scan, 3, -4, 'b', -1},
      {text::Scan, 3, -1, 'X', 0},    {text::Scan, 3, -3, 'q', -3},  // none: -n
      {text::ScanNot, 0, 7, 'a', 2},  {text::ScanNot, 6, -3, 'a', -2},
      {text::ScanNot, 1, -2, 'a', -2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.scan(b + c.at, c.n, static_cast<std::uint8_t>(c.byte)), c.want)
        << c.at << " " << c.n << " " << c.byte;
  char m[6] = "abcde";
  // Source first, then destination. A plain ascending byte copy would smear the first letter into
  // "aaaaa".
  text::Move(m, m + 1, 4);  // overlapping
  EXPECT_STREQ(m, "aabcd");
  std::uint16_t w[3];
  text::WordFill(w, 3, 0x1234);
  EXPECT_EQ(w[2], 0x1234);
}

TEST(Numbers, ClampISqrtAndConversions) {
  EXPECT_EQ(text::Clamp(5, 3, 9), 5);
  EXPECT_EQ(text::Clamp(5, 7, 9), 7);
  EXPECT_EQ(text::Clamp(5, 12, 9), 9);
  // The bounds are the outer arguments and the value stands between them. With lower bound 9 and
  // upper bound 5 the lower one wins.
  EXPECT_EQ(text::Clamp(9, 12, 5), 9);  // above both: the larger bound
  EXPECT_TRUE(text::InRange(-3, -3, 4));
  EXPECT_FALSE(text::InRange(-3, 5, 4));
  for (std::uint32_t n : {0u, 1u, 3u, 4u, 99u, 100u, 65535u, 4294967295u}) {
    // Held in 64 bits because for 4294967295 the root is 65535, and 65536 squared would wrap to 0
    // in 32 bits.
    std::uint64_t r = text::ISqrt(n);
    EXPECT_LE(r * r, n);
    EXPECT_GT((r + 1) * (r + 1), n);
  }
  EXPECT_EQ(text::LowWord(0x12345678u), 0x5678);
  EXPECT_EQ(text::WidenSigned(-2), -2);
  // Conversion drops the fraction toward zero, and a value too large for the result stops at the
  // maximum.
  EXPECT_EQ(text::RealToLong(-2.9), -2);
  EXPECT_EQ(text::RealToLong(1e12), INT32_MAX);
}

}  // namespace
