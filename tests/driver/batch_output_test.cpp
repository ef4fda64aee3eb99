// Diagnostics and progress lines: code page 437 text written as UTF-8.
#include "driver/batch_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

// Every place of a byte above 0x7F in texts longer than a machine word, also on either side of
// a word's end: each such byte becomes its UTF-8 form, every other byte stays as it is.
TEST(BatchOutput, Cp437TextBecomesUtf8WhereverItsHighBytesStand) {
  char glyph[4];
  const std::string e9(glyph, platform::Cp437ToUtf8(0x82, glyph));  // e acute
  for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 30u}) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
      std::string want = text.substr(0, at) + e9 + text.substr(at + 1);
      text[at] = static_cast<char>(0x82);
      EXPECT_EQ(driver::Cp437TextToUtf8(text::CharsView(text.c_str(), text.size() + 1)), want)
          << "length " << length << ", at " << at;
    }
    const std::string plain(length, 'z');
    EXPECT_EQ(driver::Cp437TextToUtf8(text::CharsView(plain.c_str(), plain.size() + 1)), plain);
  }
}

}  // namespace
