// Packing and unpacking of stored text segments.
#include "format/segment_record.h"

#include <cstring>

#include "format/byte_order.h"

namespace format {

std::size_t PackSegment(const TextSegment& s, char (&out)[kStoredSegmentCapacity]) {
  PutU16(out + 0, s.row);
  PutU16(out + 2, s.column);
  PutU16(out + 4, s.field);
  out[6] = static_cast<char>(s.foreground);
  out[7] = static_cast<char>(s.background);
  out[8] = static_cast<char>(s.attribute);
  const void* z = std::memchr(s.text, 0, kSegmentTextLength);
  const std::size_t n = z ? static_cast<std::size_t>(static_cast<const char*>(z) - s.text)
                          : kSegmentTextLength;
  std::memcpy(out + kSegmentHeaderSize, s.text, n);
  out[kSegmentHeaderSize + n] = 0;
  return kSegmentHeaderSize + n + 1;
}

bool UnpackSegment(const char* stored, std::size_t size, TextSegment& s) {
  s = TextSegment{};
  if (stored == nullptr || size < kSegmentHeaderSize) return false;
  s.row = GetU16(stored + 0);
  s.column = GetU16(stored + 2);
  s.field = GetU16(stored + 4);
  s.foreground = static_cast<std::uint8_t>(stored[6]);
  s.background = static_cast<std::uint8_t>(stored[7]);
  s.attribute = static_cast<std::uint8_t>(stored[8]);
  std::size_t n = size - kSegmentHeaderSize;
  if (n > kSegmentTextLength) n = kSegmentTextLength;
  const void* z = std::memchr(stored + kSegmentHeaderSize, 0, n);
  if (z != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(z) - (stored + kSegmentHeaderSize));
  std::memcpy(s.text, stored + kSegmentHeaderSize, n);
  return true;
}

}  // namespace format
