// Bit sets and set literals: syntax, ranges, errors, width checks.
#include "text/sets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/report_recorder.h"

namespace {

// Reads the words directly instead of calling InSet, so the check does not lean on the code under
// test. Element n is bit n % 16 of word n / 16: 317 is bit 13 of word 19.
std::set<int> Members(text::SetView s) {
  std::set<int> m;
  for (std::size_t n = 0; n < s.size() * 16; ++n)
    if ((s[n / 16] >> (n % 16)) & 1) m.insert(static_cast<int>(n));
  return m;
}

// Both ends belong to the range; a lo above hi gives the empty set.
std::set<int> Range(int lo, int hi) {
  std::set<int> m;
  for (int i = lo; i <= hi; ++i) m.insert(i);
  return m;
}

TEST(Sets, LiteralsAddTheirElements) {
  struct Case {
    std::string literal;
    std::set<int> want;
  } cases[] = {
      {"{}", {}},
      {" { } ", {}},
      {"{0..400}", Range(0, 400)},
      {"{12C}", {10}},
      {"{12c, 19C}", {10, 17}},  // 8 and 9 are taken as octal digits all the same
      {"{'A'..'C'}", {65, 66, 67}},
      {"{\"x\"}", {120}},
      {"{5..3}", {}},
      {"{27, 315, 316, 317, 324}", {27, 315, 316, 317, 324}},
      {"{ 8 , ' '..'!' ,511}", {8, 32, 33, 511}},
      {"{'}'}", {'}'}},
      {"{1} trailing text", {1}},
      {"{65537}", {1}},  // 16-bit arithmetic wraps
  };
  for (const auto& c : cases) {
    // A new recorder for each case clears the list, so a report counts against the literal that
    // caused it.
    texttest::RecordReports rec;
    // Must start empty, since AppendSet adds to what the set already holds.
    text::KeySet s{};
    text::AppendSet(s, text::CharsView(c.literal.c_str(), c.literal.size() + 1));
    EXPECT_EQ(Members(s), c.want) << c.literal;
    EXPECT_TRUE(texttest::Reports().empty()) << c.literal;
  }
}

TEST(Sets, MalformedLiteralsReportTheirErrorAndKeepWhatCameBefore) {
  struct Case {
    std::string literal;
    // 1: no opening brace, also for an empty literal; 2: a single dot; 3: more than one character
    // in quotes; 4: something else than the expected element or separator; 5: the text ends before
    // the closing brace.
    int error;
    // An element is added only after what follows it has been accepted: "{1, 2 3}" keeps 1 but
    // loses 2.
    std::set<int> kept;
  } cases[] = {
      {"{1, 2", 5, {1}}, {"27}", 1, {}},      {"{1.2}", 2, {}}, {"{'ab'}", 3, {}},
      {"{-1}", 4, {}},   {"{1, 2 3}", 4, {1}}, {"{1,}", 4, {1}}, {"", 1, {}},
  };
  for (const auto& c : cases) {
    texttest::RecordReports rec;
    text::KeySet s{};
    text::AppendSet(s, text::CharsView(c.literal.c_str(), c.literal.size() + 1));
    EXPECT_EQ(Members(s), c.kept) << c.literal;
    // Must be an ASSERT, because the next check reads element 0.
    ASSERT_EQ(texttest::Reports().size(), 1u) << c.literal;
    EXPECT_EQ(texttest::Reports()[0],
              "Programmer error #" + std::to_string(c.error) + "in AppendSet.")
        << c.literal;
  }
}

TEST(Sets, OnlyTheFirst80CharactersCount) {
  texttest::RecordReports rec;
  // The brace and 78 blanks take 79 characters, so the 1 is the 80th and the comma is already cut
  // off. Nothing confirms the 1, and the set stays empty.
  std::string literal = "{" + std::string(78, ' ') + "1, 2}";  // the 2 lies past 80
  text::KeySet s{};
  text::AppendSet(s, text::CharsView(literal.c_str(), literal.size() + 1));
  EXPECT_EQ(Members(s), std::set<int>{});
  ASSERT_EQ(texttest::Reports().size(), 1u);
  EXPECT_EQ(texttest::Reports()[0], "Programmer error #5in AppendSet.");
}

TEST(Sets, ElementsBeyondTheWidthAreReportedAndSkipped) {
  texttest::RecordReports rec;
  text::CharSet s{};
  text::AppendSet(s, "{1, 300, 250..260}");
  // A range is clipped, not refused: 250..260 keeps 250 to 255 and causes one report for the whole
  // range, after the one for 300.
  EXPECT_EQ(Members(s), (std::set<int>{1, 250, 251, 252, 253, 254, 255}));
  EXPECT_EQ(texttest::Reports(),
            (std::vector<std::string>{"Set element out of range", "Set element out of range"}));
  texttest::Reports().clear();
  EXPECT_FALSE(text::InSet(s, 256));
  text::InclElement(s, 4096);
  // One report from the membership test of 256 and one from the attempt to add 4096; neither is
  // silent.
  EXPECT_EQ(texttest::Reports().size(), 2u);
  EXPECT_TRUE(text::InSet(s, 255));
}

TEST(Sets, AppendKeepsUnionAndDifference) {
  texttest::RecordReports rec;
  text::InitSets();
  text::CharSet s{};
  text::InclElement(s, 7);
  text::AppendSet(s, "{8}");
  EXPECT_EQ(Members(s), (std::set<int>{7, 8}));

  text::CharSet r;
  // Starts with all bits set, so a word that SetDifference failed to write would show up as extra
  // members.
  r.fill(0xFFFF);
  text::SetDifference(text::PrintableChars(), text::DigitChars(), r);
  std::set<int> want = Range(32, 126);
  for (int d = '0'; d <= '9'; ++d) want.erase(d);
  EXPECT_EQ(Members(r), want);
  // The result is also the first operand, so the union has to work in place.
  text::SetUnion(r, text::DigitChars(), r);
  EXPECT_EQ(Members(r), Range(32, 126));
  EXPECT_TRUE(texttest::Reports().empty());
}

}  // namespace
