// The entry of the current field for the dialogue: STRING, INTEGER, REAL and EDITOR fields
// edited in place, the range check of numbers and the change signature.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frames/frame.h"
#include "text/chars.h"

namespace entry {

// What a number outside its field's range is answered with.
inline constexpr char kOutOfRangeMessage[] = "Entry out of range.  Press <Enter> to continue.";

// Runs the entry of frm's current field at screen (column, row). key is the key that ended
// it; command the command of the last function-key call (or the editor's).
void FieldEntry(frames::FrameRecord& frm, std::uint16_t column, std::uint16_t row,
                std::uint16_t& key, text::CharsRef command);

// text as a 32-bit integer (a 64-bit real) within min and max; false when it does not convert.
bool IntegerInRange(text::CharsView text, std::int32_t min, std::int32_t max);
bool RealInRange(text::CharsView text, double min, double max);

// Three words over a whole text buffer, bytes after the end of the text included: a change of
// any byte changes them (retyping the same characters does not).
struct Signature {
  std::uint16_t p = 0, q = 0, r = 0;
  bool operator==(const Signature&) const = default;
};
Signature TextSignature(const char* buffer, std::size_t n);

// Puts FieldEntry into the dialogue's field entry.
void InitFieldEntry();

}  // namespace entry
