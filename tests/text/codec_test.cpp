// The value codec: number texts both ways, reals with rounding, decoding, clock times.
#include "text/codec.h"

#include <gtest/gtest.h>

#include <string>

#include "text/report_recorder.h"

namespace {

using text::CharsView;

CharsView V(const std::string& s) { return CharsView(s.data(), s.size()); }

class Codec : public ::testing::Test {
 protected:
  void SetUp() override { text::InitCodec(); }
  texttest::RecordReports rec_;
};

TEST_F(Codec, WholeNumbersToText) {
  struct Case {
    std::string got, want;
  };
  auto card = [](std::uint16_t n, std::uint16_t w) {
    char s[40];
    text::CardToText(n, w, s);
    return std::string(s);
  };
  auto integer = [](std::int16_t n, std::uint16_t w) {
    char s[40];
    text::IntToText(n, w, s);
    return std::string(s);
  };
  auto longer = [](std::int32_t n, std::uint16_t w) {
    char s[40];
    text::LongToText(n, w, s);
    return std::string(s);
  };
  Case cases[] = {
      {card(0, 0), "0"},
      {card(5, 3), "  5"},
      {card(12345, 2), "12345"},
      {card(65535, 8), "   65535"},
      {integer(-42, 5), "  -42"},
      {integer(-42, 2), "-42"},
      {integer(-32768, 0), "-32768"},
      {integer(7, 1), "7"},
      {longer(-100000, 0), "-100000"},
      {longer(0, 0), "0"},
      {longer(INT32_MIN, 12), " -2147483648"},
      {longer(1000000000, 0), "1000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  char four[4];
  text::CardToText(12345, 0, four);  // cut as assignment cuts
  EXPECT_EQ(std::string(four, 4), "1234");
}

TEST_F(Codec, TextToWholeNumbers) {
  struct Case {
    std::string text;
    std::size_t start;
    bool ok;
    std::uint16_t card;
    std::int16_t integer;
    std::int32_t longer;
  } cases[] = {
      {"ab12cd", 0, true, 12, 12, 12},
      {"abc", 0, false, 0, 0, 0},
      {"--5", 0, true, 5, 5, -5},
      {"-5", 0, true, 5, -5, -5},
      {"12 34", 2, true, 34, 34, 34},
      {"12", 5, false, 0, 0, 0},
      {"65537", 0, true, 1, 1, 65537},  // 16-bit values wrap
  };
  for (const auto& c : cases) {
    std::uint16_t card = 99;
    std::int16_t integer = 99;
    std::int32_t longer = 99;
    EXPECT_EQ(text::TextToCard(V(c.text), c.start, card), c.ok) << c.text;
    EXPECT_EQ(text::TextToInt(V(c.text), c.start, integer), c.ok) << c.text;
    EXPECT_EQ(text::TextToLong(V(c.text), c.start, longer), c.ok) << c.text;
    EXPECT_EQ(card, c.card) << c.text;
    EXPECT_EQ(integer, c.integer) << c.text;
    EXPECT_EQ(longer, c.longer) << c.text;
  }
}

TEST_F(Codec, TextToReal) {
  struct Case {
    std::string text;
    bool ok;
    double want;
  } cases[] = {
      {"1.5", true, 1.5},
      {"-0.25", true, -0.25},
      {"1.5E2", true, 150},
      {"2E400", false, 0},
      {"12abc", true, 12},
      {".", true, 0},
      {"12345678901234567", true, 1234567890123456.0},
      {"x - - +3", true, 3},
      {"--2.5", true, 2.5},
      {"1.25E-2", true, 0.0125},
      {"4E+003", true, 4000},
      {"1.5e2", true, 1.5},  // only a capital E starts an exponent
      {"1.5E", false, 1.5},
      {"0E999", false, 0},
      {"9E307", true, 9e307},
      {"99E307", false, 0},  // beyond the largest real
      {"abc", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    double x = -1;
    EXPECT_EQ(text::TextToReal(V(c.text), 0, x), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(x, c.want) << c.text;
    }
  }
}

std::string Real(double x, std::int16_t decimals, std::uint16_t width) {
  char s[400] = "unchanged";
  text::RealToText(x, decimals, width, s);
  return std::string(s);
}

TEST_F(Codec, RealToTextRoundsOnTheFirstDroppedDigit) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Real(2.375, 2, 0), "2.38"},
      {Real(9.96, 1, 0), "9.9"},  // all kept digits are 9: cut, not rounded
      {Real(19.96, 1, 0), "20.0"},
      {Real(-0.05, 1, 0), "-0.1"},
      {Real(0, 2, 0), "0.00"},
      {Real(7, 0, 5), "   7."},
      {Real(123.45, 0, 0), "123."},
      {Real(123.45, 2, 8), "  123.45"},
      {Real(0.004, 2, 0), "0.00"},
      {Real(0.5, 0, 0), "1."},
      {Real(-1234.5, 1, 0), "-1234.5"},
      {Real(1e20, 1, 0), "100000000000000000000.0"},
      {Real(5, 1, 200), std::string(77, ' ') + "5.0"},  // width holds at 80
      {Real(5, -1, 0), "unchanged"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(texttest::Reports().empty());

  char small[4];
  text::RealToText(3.14159, 4, 0, small);
  EXPECT_EQ(std::string(small, 4), "3.14");
  EXPECT_EQ(Real(1.0 / 0.0, 2, 0), "unchanged");
  EXPECT_EQ(texttest::Reports(), std::vector<std::string>{"Invalid real"});
}

TEST_F(Codec, RealsSurviveTheRoundTrip) {
  for (double x : {0.1, 1.0 / 3, 2.5e-5, 98765.4321, -42.125, 7e15}) {
    char s[400];
    text::RealToText(x, 20, 0, s);
    double back = 0;
    ASSERT_TRUE(text::TextToReal(s, 0, back)) << s;
    EXPECT_NEAR(back, x, std::abs(x) * 1e-13) << s;
  }
}

TEST_F(Codec, AppendDecoded) {
  struct Case {
    std::string before, src;
    std::size_t cap;
    std::string want;
    std::size_t reports;
  } cases[] = {
      {"", "A#065B", 20, "AAB", 0},
      {">", "#024#025", 20, ">\x18\x19", 0},
      {"", "#0651", 20, "A1", 0},  // a fourth digit stays text
      {"", "x#y", 20, "xy", 1},
      {"", "end#", 20, "end", 1},
      {"ab", "cdef", 4, "abcd", 0},
  };
  for (const auto& c : cases) {
    texttest::Reports().clear();
    char dst[20] = {};
    c.before.copy(dst, sizeof dst);
    text::AppendDecoded(text::CharsRef(dst, c.cap), '#', V(c.src));
    EXPECT_EQ(std::string(dst, text::CharsView(dst, c.cap).Len()), c.want) << c.src;
    EXPECT_EQ(texttest::Reports().size(), c.reports) << c.src;
    if (c.reports) {
      EXPECT_EQ(texttest::Reports()[0], "Invalid string in AppendDecoded");
    }
  }
}

TEST_F(Codec, TimeToText) {
  struct Case {
    std::uint16_t h, m, s, hs;
    std::string want;
  } cases[] = {
      {15, 7, 9, 45, " 3:07:09:45p"},
      {0, 30, 0, 0, " 0:30:00:00a"},
      {12, 0, 0, 0, "12:00:00:00p"},
      {11, 59, 59, 99, "11:59:59:99a"},
  };
  for (const auto& c : cases) {
    char s[20];
    text::TimeToText(c.h, c.m, c.s, c.hs, s);
    EXPECT_EQ(std::string(s), c.want);
  }
}

}  // namespace
