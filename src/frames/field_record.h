// The field record as the run-time reads it: the 65 bytes the compiler stores per field.
#pragma once

#include <cstdint>
#include <cstring>

#include "frames/frame_layout.h"
#include "text/chars.h"

namespace frames {

// Wraps the raw bytes of one field and decodes them in place by offset, so that a record can be
// read from the field list and put back as one block.
struct FieldRecord {
  std::uint8_t bytes[field::kSize] = {};

  text::CharsView Name() const {
    return text::CharsView(reinterpret_cast<const char*>(bytes) + field::kName,
                           field::kNameLength);
  }
  char Kind() const { return static_cast<char>(bytes[field::kType]); }
  // Low byte first: bytes 34 12 (hex) give 0x1234. The caller must keep at + 1 below field::kSize.
  std::uint16_t Word(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  void SetWord(std::size_t at, std::uint16_t w) {
    bytes[at] = static_cast<std::uint8_t>(w & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(w >> 8);
  }
  std::int32_t Long(std::size_t at) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Word(at)) |
                                     static_cast<std::uint32_t>(Word(at + 2)) << 16);
  }
  double Real(std::size_t at) const {
    // Copied, because the bytes may start at an offset that is not aligned for a double.
    double x = 0;
    std::memcpy(&x, bytes + at, sizeof x);
    return x;
  }
  std::uint16_t Segment() const { return Word(field::kSegment); }
  std::uint16_t Selector() const { return Word(field::kSelector); }
  bool Changed() const { return bytes[field::kChanged] != 0; }
  void SetChanged(bool on) { bytes[field::kChanged] = on ? 1 : 0; }
};

}  // namespace frames
