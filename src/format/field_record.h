// The field record: the 65 bytes a compiled frame stores for each declared field.
//
// The layout below is the stored one; FieldRecord is the same record typed. The compiler
// builds a FieldRecord and encodes it; the run-time reads a stored record through
// frames::FieldRecord, which decodes the kind and the values it asks for from these offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_kind.h"

namespace format {

namespace field {
inline constexpr std::size_t kSize = 65;
inline constexpr std::size_t kName = 0;  // 16 chars, upper case
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kSegment = 16;    // u16, 1-based index in the segment list
inline constexpr std::size_t kPrompt = 18;     // u16, 1-based index in the prompt list, 0 = none
inline constexpr std::size_t kChanged = 20;    // byte
inline constexpr std::size_t kRequired = 21;   // byte
inline constexpr std::size_t kHelpFrame = 22;  // 20 chars
inline constexpr std::size_t kHelpFrameLength = 20;
inline constexpr std::size_t kType = 42;  // the kind's letter (field_kind.h), 0 = none
// INTEGER
inline constexpr std::size_t kIntMax = 43;  // i32
inline constexpr std::size_t kIntMin = 47;  // i32
// REAL
inline constexpr std::size_t kRealMax = 43;  // 64-bit real
inline constexpr std::size_t kRealMin = 51;  // 64-bit real
// GOTO and CHOICE
inline constexpr std::size_t kSelector = 43;  // u16
inline constexpr std::size_t kTarget = 45;    // GOTO: 20 chars
inline constexpr std::size_t kTargetLength = 20;
inline constexpr std::size_t kGroupSize = 45;  // CHOICE: u16
inline constexpr std::size_t kPlace = 47;      // CHOICE: u16, 1-based
inline constexpr std::size_t kSelected = 49;   // CHOICE: byte
// EDITOR
inline constexpr std::size_t kEditorText = 43;   // u16, 1-based index in the editor list
inline constexpr std::size_t kRightCol = 45;     // u16
inline constexpr std::size_t kLines = 47;        // u16: line count, then the bottom row
inline constexpr std::size_t kEditorState = 49;  // three u16: 0, 1, 1
inline constexpr std::size_t kEditorStateWords = 3;
inline constexpr std::size_t kMaxLines = 55;  // u16, 0 = no limit
inline constexpr std::size_t kReadOnly = 57;  // byte
}  // namespace field

// Names are kept as stored: their bytes, 0-filled after the text, with no terminator when
// they fill their room.
struct FieldRecord {
  char name[field::kNameLength] = {};
  std::uint16_t segment = 0;
  std::uint16_t prompt = 0;
  bool changed = false;
  bool required = false;
  char helpFrame[field::kHelpFrameLength] = {};
  FieldKind kind = FieldKind::kNone;
  // The values of the kind; only those of `kind` are stored.
  std::int32_t intMax = 0, intMin = 0;                     // INTEGER
  double realMax = 0, realMin = 0;                         // REAL
  std::uint16_t selector = 0;                              // GOTO, CHOICE
  char target[field::kTargetLength] = {};                  // GOTO
  std::uint16_t groupSize = 0, place = 0;                  // CHOICE
  bool selected = false;                                   // CHOICE
  std::uint16_t editorText = 0, rightCol = 0, lines = 0;   // EDITOR
  std::uint16_t editorState[field::kEditorStateWords] = {};
  std::uint16_t maxLines = 0;
  bool readOnly = false;
};

// The stored bytes of r: every byte written, those no value of its kind uses 0.
void EncodeFieldRecord(const FieldRecord& r, std::uint8_t (&out)[field::kSize]);
// The typed record of stored bytes; only the values of the stored kind are read.
FieldRecord DecodeFieldRecord(const std::uint8_t (&bytes)[field::kSize]);

}  // namespace format
