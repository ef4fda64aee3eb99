// Segment headers are stored without zero bytes and read back to the values written.
#include "frames/value_encoding.h"

#include "compiler_fixture.h"

namespace compiler_test {
namespace {

// Checks that encoded words, bytes and segment headers contain no zero byte and decode to what was
// stored, and that values outside the range are reported as EncodErr in the fixture's messages. A
// segment goes through EncodeSegment, PackSegment, UnpackSegment and DecodeSegment in that order.
class ValueEncodingTest : public CompilerTest {};

TEST_F(ValueEncodingTest, WordsRoundTripWithoutZeroBytes) {
  // Most of these hold a zero byte when stored plainly: 256 is 0x0100 and 5 is 0x0005. 16384 is
  // the largest word accepted.
  for (std::uint16_t w : {0, 1, 5, 255, 256, 512, 4096, 16128, 16383, 16384, 300, 257}) {
    std::uint16_t e = frames::EncodeWord(w);
    EXPECT_NE(e & 0xFF, 0) << w;
    EXPECT_NE(e >> 8, 0) << w;
    EXPECT_EQ(frames::DecodeWord(e), w) << w;
  }
  // Checked before the next call, so the single message below can only come from 16385.
  EXPECT_TRUE(messages.empty());
  frames::EncodeWord(16385);
  EXPECT_EQ(messages, std::vector<std::string>{"EncodErr"});
}

TEST_F(ValueEncodingTest, BytesAndTheirFaults) {
  // The loop stops at 254 because a byte has only 255 nonzero values to stand for them.
  for (int b = 0; b < 255; ++b) {
    auto e = frames::EncodeByte(static_cast<std::uint8_t>(b));
    EXPECT_NE(e, 0);
    EXPECT_EQ(frames::DecodeByte(e), b);
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(frames::EncodeByte(255), 255);  // cannot be stored: reads back as 0
  EXPECT_EQ(frames::DecodeByte(0), 0);      // damaged data
  EXPECT_EQ(messages, (std::vector<std::string>{"EncodErr", "EncodErr"}));
}

TEST_F(ValueEncodingTest, StoredSegmentHasNoZeroInItsHeader) {
  frames::TextSegment s;
  s.row = 1;
  // 256 has a zero low byte, so the column needs the encoding as much as the zero fields do.
  s.column = 256;
  s.field = 0;
  s.foreground = 0;
  s.background = 1;
  s.attribute = 0;
  std::strcpy(s.text, "Name:");
  frames::TextSegment e = s;
  frames::EncodeSegment(e);
  char stored[frames::kStoredSegmentCapacity];
  std::size_t n = frames::PackSegment(e, stored);
  EXPECT_EQ(n, frames::kSegmentHeaderSize + 5 + 1);
  for (std::size_t i = 0; i < frames::kSegmentHeaderSize; ++i) EXPECT_NE(stored[i], 0) << i;
  frames::TextSegment back;
  ASSERT_TRUE(frames::UnpackSegment(stored, n, back));
  frames::DecodeSegment(back);
  EXPECT_EQ(back.row, 1);
  EXPECT_EQ(back.column, 256);
  EXPECT_EQ(back.field, 0);
  EXPECT_EQ(back.foreground, 0);
  EXPECT_EQ(back.background, 1);
  EXPECT_EQ(back.attribute, 0);
  EXPECT_STREQ(back.text, "Name:");
  EXPECT_TRUE(messages.empty());

  stored[7] = 0;  // a damaged header byte
  ASSERT_TRUE(frames::UnpackSegment(stored, n, back));
  frames::DecodeSegment(back);
  // Unpacking lets the zero byte through; it is decoding that reports it, once.
  EXPECT_EQ(messages, std::vector<std::string>{"EncodErr"});
  // Four bytes are fewer than the header, so there is no segment to unpack.
  EXPECT_FALSE(frames::UnpackSegment(stored, 4, back));
}

}  // namespace
}  // namespace compiler_test
