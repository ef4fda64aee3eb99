// Encoding of text-segment headers, so that a stored segment holds no zero byte.
//
// A text segment is kept as a string element: its nine header bytes (row, column and field
// number as little-endian words, then foreground, background and attribute) must contain no 0,
// or the string would end inside the header. Words up to 16384 and bytes other than 255 can be
// encoded; the rest shows "EncodErr" and goes on with the value as the rules leave it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/chars.h"

namespace frames {

inline constexpr std::size_t kSegmentTextLength = 80;
inline constexpr std::size_t kSegmentHeaderSize = 9;
// Stored form: the encoded header, the text, its 0 byte.
inline constexpr std::size_t kStoredSegmentCapacity = kSegmentHeaderSize + kSegmentTextLength + 1;
inline constexpr std::uint16_t kLargestEncodableWord = 16384;

// A text segment as the compiler builds it and the run-time reads it.
struct TextSegment {
  std::uint16_t row = 0;     // 1-based text row of the frame
  std::uint16_t column = 0;  // 1-based column of the first character
  std::uint16_t field = 0;   // 1-based field number, 0 for literal text
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
  std::uint8_t attribute = 0;
  char text[kSegmentTextLength] = {};  // 0-terminated when shorter
};

std::uint16_t EncodeWord(std::uint16_t w);
std::uint16_t DecodeWord(std::uint16_t w);
std::uint8_t EncodeByte(std::uint8_t b);
std::uint8_t DecodeByte(std::uint8_t b);

// Apply the word rules to row, column and field number and the byte rules to the colours.
void EncodeSegment(TextSegment& segment);
void DecodeSegment(TextSegment& segment);

// The bytes of a segment whose header is already encoded, as they are stored in the segment
// list: nine header bytes, the text, a 0 byte. Returns the number of bytes written, 0 included.
std::size_t PackSegment(const TextSegment& encoded, char (&out)[kStoredSegmentCapacity]);
// The reverse for size stored bytes; the header stays encoded. Returns false when the bytes are
// too few to hold a header (the segment is then cleared).
bool UnpackSegment(const char* stored, std::size_t size, TextSegment& encoded);

// "EncodErr" goes out by name through this hook, which InitValueEncoding points at
// screen::ShowMessage; tests replace it with a recorder.
using ShowMessageProc = void (*)(text::CharsView name);
extern ShowMessageProc ShowEncodingMessage;

void InitValueEncoding();

}  // namespace frames
