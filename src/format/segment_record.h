// The text segment record: one run of frame text with its place, field and colours, stored
// as a string element of the segment list.
//
// The stored form is nine header bytes (row, column and field number as little-endian words,
// then foreground, background and attribute), the text and its 0 byte. The header must hold
// no 0 byte, or the string would end inside it: frames/value_encoding.h encodes the header
// values before they are packed and decodes them after they are unpacked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace format {

inline constexpr std::size_t kSegmentTextLength = 80;
inline constexpr std::size_t kSegmentHeaderSize = 9;
// Stored form: the encoded header, the text, its 0 byte.
inline constexpr std::size_t kStoredSegmentCapacity = kSegmentHeaderSize + kSegmentTextLength + 1;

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

// The bytes of a segment whose header is already encoded, as they are stored in the segment
// list: nine header bytes, the text, a 0 byte. Returns the number of bytes written, 0 included.
std::size_t PackSegment(const TextSegment& encoded, char (&out)[kStoredSegmentCapacity]);
// The reverse for size stored bytes; the header stays encoded. Returns false when the bytes are
// too few to hold a header (the segment is then cleared).
bool UnpackSegment(const char* stored, std::size_t size, TextSegment& encoded);

}  // namespace format
