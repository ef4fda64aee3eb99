// The field record as the run-time reads it: the 65 bytes the compiler stores per field, read
// and changed in place (format/field_record.h lays them out), so that a record goes back into
// its frame byte for byte as it came.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/byte_order.h"
#include "format/field_kind.h"
#include "frames/frame_layout.h"
#include "text/chars.h"

namespace frames {

using format::FieldKind;

struct FieldRecord {
  std::uint8_t bytes[field::kSize] = {};

  text::CharsView Name() const {
    return text::CharsView(reinterpret_cast<const char*>(bytes) + field::kName,
                           field::kNameLength);
  }
  format::FieldKind Kind() const { return format::DecodeFieldKind(bytes[field::kType]); }
  std::uint16_t Word(std::size_t at) const { return format::GetU16(bytes + at); }
  void SetWord(std::size_t at, std::uint16_t w) { format::PutU16(bytes + at, w); }
  std::int32_t Long(std::size_t at) const { return format::GetI32(bytes + at); }
  double Real(std::size_t at) const { return format::GetF64(bytes + at); }
  std::uint16_t Segment() const { return Word(field::kSegment); }
  std::uint16_t Selector() const { return Word(field::kSelector); }
  bool Changed() const { return bytes[field::kChanged] != 0; }
  void SetChanged(bool on) { bytes[field::kChanged] = on ? 1 : 0; }
};

}  // namespace frames
