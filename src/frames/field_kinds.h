// What the dialogue asks of a field record: its kind, the CHOICE group it belongs to, its
// selected flag, a GOTO field's target and whether it is REQUIRED.
#pragma once

#include <cstdint>

#include "format/field_kind.h"
#include "frames/field_record.h"
#include "frames/fields.h"
#include "frames/frame.h"
#include "text/chars.h"

namespace frames {

// CHOICE and GOTO fields are chosen with a key or the mouse, never typed into.
bool IsSelector(FieldKind kind);
// DISPLAY fields are only shown: the pointer bar and the status line pass them by.
bool IsShownOnly(FieldKind kind);
// INTEGER and REAL fields take numbers within their range.
bool IsNumber(FieldKind kind);
// An EDITOR field is drawn over its whole area and is entered by the text editor.
inline bool IsEditor(FieldKind kind) { return kind == FieldKind::kEditor; }

struct FieldInfo {
  FieldRecord record;
  format::FieldKind kind = format::FieldKind::kNone;

  FieldInfo(FrameRecord& frm, std::uint16_t field) {
    GetFieldRecord(frm, field, record);
    kind = record.Kind();
  }
  bool IsChoice() const { return kind == format::FieldKind::kChoice; }
  bool IsGoto() const { return kind == format::FieldKind::kGoto; }
  bool IsSelector() const { return frames::IsSelector(kind); }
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
