// What the dialogue asks of a field record: its kind, the CHOICE group it belongs to, its
// selected flag, a GOTO field's target and whether it is REQUIRED.
#pragma once

#include <cstdint>

#include "frames/field_record.h"
#include "frames/fields.h"
#include "frames/frame.h"
#include "text/chars.h"

namespace frames {

struct FieldInfo {
  FieldRecord record;
  char kind = 0;

  FieldInfo(FrameRecord& frm, std::uint16_t field) {
    GetFieldRecord(frm, field, record);
    kind = record.Kind();
  }
  bool IsChoice() const { return kind == 'C'; }
  bool IsGoto() const { return kind == 'J'; }
  bool IsSelector() const { return kind == 'C' || kind == 'J'; }
  bool Required() const { return record.bytes[field::kRequired] != 0; }
  text::CharsView HelpFrame() const {
    return text::CharsView(reinterpret_cast<const char*>(record.bytes) + field::kHelpFrame,
                           field::kHelpFrameLength);
  }
  text::CharsView Target() const {
    return text::CharsView(reinterpret_cast<const char*>(record.bytes) + field::kTarget,
                           field::kTargetLength);
  }
  // CHOICE: the group's size and this choice's place in it (from 1); a stored 0 counts as 1.
  std::uint16_t GroupSize() const {
    const std::uint16_t n = record.Word(field::kGroupSize);
    return n == 0 ? 1 : n;
  }
  std::uint16_t Place() const {
    const std::uint16_t n = record.Word(field::kPlace);
    return n == 0 ? 1 : n;
  }
  bool Selected() const { return record.bytes[field::kSelected] != 0; }
};

// The first field of the CHOICE group that field belongs to (field itself for other kinds).
std::uint16_t GroupFirst(FrameRecord& frm, std::uint16_t field);
// The last field of that group.
std::uint16_t GroupLast(FrameRecord& frm, std::uint16_t field);
// Are a and b choices of the same group?
bool SameGroup(FrameRecord& frm, std::uint16_t a, std::uint16_t b);
// Sets or clears a choice's selected flag.
void SetSelected(FrameRecord& frm, std::uint16_t field, bool on);

}  // namespace frames
