// Code page 437 and UTF-8 both ways, for every byte and at every edge of the UTF-8 forms.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(std::uint8_t c) {
  char buf[4];
  return std::string(buf, platform::Cp437ToUtf8(c, buf));
}

TEST(Cp437, TheUtf8FormOfABytePerLengthAndAtEachEdge) {
  struct Case {
    std::uint8_t c;
    std::string utf8;
  } cases[] = {
      {0x00, " "},             // no raw 0 reaches the terminal
      {0x01, "\u263A"},        // the first display glyph
      {0x1F, "\u25BC"},        // the last
      {0x20, " "},
      {0x7E, "~"},             // the last ASCII one
      {0x7F, "\u2302"},        // a glyph, not DEL
      {0x80, "\u00C7"},        // the first of the upper half, in two bytes
      {0xA8, "\u00BF"},
      {0xB0, "\u2591"},        // three bytes
      {0xDB, "\u2588"},
      {0xE0, "\u03B1"},
      {0xFE, "\u25A0"},
      {0xFF, "\u00A0"},        // the last byte
  };
  for (const Case& k : cases) EXPECT_EQ(Utf8(k.c), k.utf8) << int(k.c);
}

TEST(Cp437, EveryByteComesBackFromItsCodePointAndItsUtf8) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<std::uint8_t>(c);
    std::uint8_t back = 0;
    ASSERT_TRUE(platform::UnicodeToCp437(platform::Cp437ToUnicode(b), back)) << c;
    // The blank is shown for both 00h and 20h: it comes back as the printable one.
    EXPECT_EQ(back, c == 0 ? 0x20 : c) << c;
    const std::string text = platform::Utf8TextToCp437(Utf8(b));
    EXPECT_EQ(text, std::string(1, static_cast<char>(back))) << c;
  }
  std::uint8_t none = 0x55;
  EXPECT_FALSE(platform::UnicodeToCp437(U'\u20AC', none));  // the code page has no euro sign
  EXPECT_EQ(none, 0x55);
  EXPECT_FALSE(platform::UnicodeToCp437(0, none));
}

TEST(Cp437, HostTextBecomesTheCodePageAndAnythingNotUtf8StaysAsItIs) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII", "MENUS.DSP", "MENUS.DSP"},
      {"two bytes", "caf\xC3\xA9", "caf\x82"},
      {"the first two-byte character", "\xC2\x80", "?"},
      {"three bytes", "\xE2\x96\x88", "\xDB"},
      {"a character the code page lacks", "\xE2\x82\xAC", "?"},
      {"four bytes", "\xF0\x9F\x98\x80", "?"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "?"},
      {"a lone continuation byte", "a\x80z", "a\x80z"},
      {"a lead byte at the end", "a\xC3", "a\xC3"},
      {"a three-byte form cut short", "\xE2\x96", "\xE2\x96"},
      {"a lead byte before ASCII", "\xC3" "A", "\xC3" "A"},
      {"code page 437 bytes", "\x82\xDB", "\x82\xDB"},
      {"an overlong two-byte form", "\xC1\x81", "\xC1\x81"},
      {"an overlong three-byte form of a character below 80h", "\xE0\x81\x81", "\xE0\x81\x81"},
      {"an overlong three-byte form of a two-byte character", "\xE0\x82\xA2", "\xE0\x82\xA2"},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},
      {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"past the last code point", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"a lead byte that starts nothing", "\xF5\x80\x80\x80", "\xF5\x80\x80\x80"},
  };
  for (const Case& k : cases) EXPECT_EQ(platform::Utf8TextToCp437(k.in), k.out) << k.what;
}

}  // namespace
