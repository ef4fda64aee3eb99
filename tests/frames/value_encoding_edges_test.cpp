// Every word up to the largest that can be stored and every byte, both ways: no zero byte in
// what is stored, the same value read back, and the message only one past the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/value_encoding.h"

namespace {

std::vector<std::string> shown;
void Record(text::CharsView name) { shown.emplace_back(name.data, name.Len()); }

TEST(ValueEncodingEdges, EveryWordUpToTheLargestComesBackAndOnePastIsAnError) {
  shown.clear();
  frames::ShowEncodingMessage = Record;
  int wrong = 0;
  for (std::uint32_t w = 0; w <= frames::kLargestEncodableWord; ++w) {
    const std::uint16_t e = frames::EncodeWord(static_cast<std::uint16_t>(w));
    const bool ok = (e & 0xFF) != 0 && (e >> 8) != 0 && frames::DecodeWord(e) == w;
    if (!ok && wrong++ < 5) ADD_FAILURE() << w << " is stored as " << e;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(shown, std::vector<std::string>{});
  frames::EncodeWord(frames::kLargestEncodableWord + 1);
  EXPECT_EQ(shown, std::vector<std::string>{"EncodErr"});
  // A stored word with a zero byte was not written by the encoder.
  for (std::uint16_t damaged : {0x0000, 0x0100, 0x4000, 0x0001, 0x00FF}) {
    shown.clear();
    frames::DecodeWord(damaged);
    EXPECT_EQ(shown, std::vector<std::string>{"EncodErr"}) << damaged;
  }
  shown.clear();
  frames::DecodeWord(0x0101);
  EXPECT_EQ(shown, std::vector<std::string>{});
  frames::InitValueEncoding();
}

}  // namespace
