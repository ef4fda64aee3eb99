// Encoding of text-segment headers, so that a stored segment holds no zero byte.
//
// A text segment is kept as a string element: its nine header bytes (row, column and field
// number as little-endian words, then foreground, background and attribute) must contain no 0,
// or the string would end inside the header. Words up to 16384 and bytes other than 255 can be
// encoded; the rest shows "EncodErr" and goes on with the value as the rules leave it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/segment_record.h"
#include "text/chars.h"

namespace frames {

using format::kSegmentHeaderSize;
using format::kSegmentTextLength;
using format::kStoredSegmentCapacity;
using format::TextSegment;
inline constexpr std::uint16_t kLargestEncodableWord = 16384;

std::uint16_t EncodeWord(std::uint16_t w);
std::uint16_t DecodeWord(std::uint16_t w);
std::uint8_t EncodeByte(std::uint8_t b);
std::uint8_t DecodeByte(std::uint8_t b);

// Apply the word rules to row, column and field number and the byte rules to the colours.
void EncodeSegment(TextSegment& segment);
void DecodeSegment(TextSegment& segment);

using format::PackSegment;
using format::UnpackSegment;

// "EncodErr" goes out by name through this hook, which InitValueEncoding points at
// screen::ShowMessage; tests replace it with a recorder.
using ShowMessageProc = void (*)(text::CharsView name);
extern ShowMessageProc ShowEncodingMessage;

void InitValueEncoding();

}  // namespace frames
