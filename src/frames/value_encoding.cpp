// Encoding of text-segment headers without zero bytes.
#include "frames/value_encoding.h"

#include <cstring>

#include "screen/messages.h"

namespace frames {

namespace {

// Replaces the zero bytes in a segment's header by marked non-zero values and restores them. A
// segment goes through EncodeSegment and PackSegment to be stored, and through UnpackSegment and
// DecodeSegment to be read, in that order. Words carry their marks in the two top bits, while
// bytes use 255 in place of 0. Values that don't fit the scheme are reported through the
// ShowEncodingMessage hook, and the work goes on.
constexpr std::uint16_t kHighWasZero = 0x8000;
constexpr std::uint16_t kLowWasZero = 0x4000;

constexpr char kEncodErr[] = "EncodErr";

void ReportEncodErr() { ShowEncodingMessage(text::CharsView(kEncodErr)); }

void DefaultShowMessage(text::CharsView name) { screen::ShowMessage(name); }

void PutWord(char* at, std::uint16_t w) {
  at[0] = static_cast<char>(w & 0xFF);
  at[1] = static_cast<char>(w >> 8);
}

std::uint16_t GetWord(const char* at) {
  // Without the unsigned casts a byte of 128 or more could be negative and spill ones into the
  // high byte.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(at[0]) |
                                    (static_cast<unsigned char>(at[1]) << 8));
}

}  // namespace

// Set from the start, so a report before InitValueEncoding still has a target.
ShowMessageProc ShowEncodingMessage = DefaultShowMessage;

std::uint16_t EncodeWord(std::uint16_t w) {
  if (w > kLargestEncodableWord) ReportEncodErr();
  // 5 becomes 0x8005, 256 becomes 0x41FF, and 0 takes both marks and becomes 0xC0FF. Larger words
  // than the limit may already have a mark bit set: 16385 (0x4001) would decode to 16384.
  if ((w & 0xFF00) == 0) w |= kHighWasZero;
  if ((w & 0x00FF) == 0) w = static_cast<std::uint16_t>(w | kLowWasZero | 0x00FF);
  return w;
}

std::uint16_t DecodeWord(std::uint16_t w) {
  if ((w & 0xFF00) == 0 || (w & 0x00FF) == 0) ReportEncodErr();
  // The low byte has to be cleared before the high one: 0xC0FF becomes 0xC000 and then 0, but in
  // the other order it would end as 255.
  if (w & kLowWasZero) {
    w &= 0xFF00;
    // Bit 14 is a value bit only in 16384 itself; any other word with a low byte of 0
    // (256, 512, ... 16128) has a non-zero high part besides it and gets its bit back.
    if (w & 0x3F00) w &= static_cast<std::uint16_t>(~kLowWasZero);
  }
  if (w & kHighWasZero) w &= 0x00FF;
  return w;
}

std::uint8_t EncodeByte(std::uint8_t b) {
  if (b == 255) {
    // 255 is the mark for 0, so it stays as it is and later decodes to 0.
    ReportEncodErr();
    return b;
  }
  return b == 0 ? 255 : b;
}

std::uint8_t DecodeByte(std::uint8_t b) {
  if (b == 0) {
    ReportEncodErr();
    return 0;
  }
  return b == 255 ? 0 : b;
}

// Call this once per segment; a second pass reports the marked values as too large.
void EncodeSegment(TextSegment& s) {
  s.row = EncodeWord(s.row);
  s.column = EncodeWord(s.column);
  s.field = EncodeWord(s.field);
  s.foreground = EncodeByte(s.foreground);
  s.background = EncodeByte(s.background);
  s.attribute = EncodeByte(s.attribute);
}

void DecodeSegment(TextSegment& s) {
  s.row = DecodeWord(s.row);
  s.column = DecodeWord(s.column);
  s.field = DecodeWord(s.field);
  s.foreground = DecodeByte(s.foreground);
  s.background = DecodeByte(s.background);
  s.attribute = DecodeByte(s.attribute);
}

std::size_t PackSegment(const TextSegment& s, char (&out)[kStoredSegmentCapacity]) {
  PutWord(out + 0, s.row);
  PutWord(out + 2, s.column);
  PutWord(out + 4, s.field);
  out[6] = static_cast<char>(s.foreground);
  out[7] = static_cast<char>(s.background);
  out[8] = static_cast<char>(s.attribute);
  // At most 80, so the header, text and final 0 fill out exactly at the limit of 90 bytes.
  std::size_t n = text::CharsView(s.text).Len();
  std::memcpy(out + kSegmentHeaderSize, s.text, n);
  out[kSegmentHeaderSize + n] = 0;
  return kSegmentHeaderSize + n + 1;
}

bool UnpackSegment(const char* stored, std::size_t size, TextSegment& s) {
  // The zeroed text also ends a shorter string, since only the characters before the 0 byte are
  // copied below.
  s = TextSegment{};
  if (stored == nullptr || size < kSegmentHeaderSize) return false;
  s.row = GetWord(stored + 0);
  s.column = GetWord(stored + 2);
  s.field = GetWord(stored + 4);
  s.foreground = static_cast<std::uint8_t>(stored[6]);
  s.background = static_cast<std::uint8_t>(stored[7]);
  s.attribute = static_cast<std::uint8_t>(stored[8]);
  std::size_t n = size - kSegmentHeaderSize;
  if (n > kSegmentTextLength) n = kSegmentTextLength;
  // Without a 0 byte in reach, all n bytes are text. For 12 stored bytes n is 3, and a 0 in the
  // last of them leaves 2 characters.
  const void* z = std::memchr(stored + kSegmentHeaderSize, 0, n);
  if (z != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(z) - (stored + kSegmentHeaderSize));
  std::memcpy(s.text, stored + kSegmentHeaderSize, n);
  return true;
}

void InitValueEncoding() { ShowEncodingMessage = DefaultShowMessage; }

}  // namespace frames
