// The kinds of field a frame declares, and the letter each is stored as.
//
// Code that must treat every kind decodes the stored letter once and switches on the enum
// without a default, so that a kind added here stops the build at every place that has to
// handle it (the build sets -Wswitch as an error).
#pragma once

#include <cstdint>

namespace format {

enum class FieldKind : std::uint8_t {
  kNone = 0,        // declared without a type; also any stored letter that names no kind
  kString = 'S',    // STRING
  kInteger = 'I',   // INTEGER, with a range
  kReal = 'R',      // REAL, with a range
  kGoto = 'J',      // GOTO: a button that leads to a frame
  kChoice = 'C',    // CHOICE: one of a GROUP
  kEditor = 'E',    // EDITOR: a text of several lines
  kDisplay = 'D',   // DISPLAY: shown, never entered
};

// The byte a field record stores for kind.
inline std::uint8_t FieldKindByte(FieldKind kind) { return static_cast<std::uint8_t>(kind); }

// The kind a stored byte names; kNone for a byte that names none.
inline FieldKind DecodeFieldKind(std::uint8_t b) {
  switch (static_cast<FieldKind>(b)) {
    case FieldKind::kNone:
    case FieldKind::kString:
    case FieldKind::kInteger:
    case FieldKind::kReal:
    case FieldKind::kGoto:
    case FieldKind::kChoice:
    case FieldKind::kEditor:
    case FieldKind::kDisplay:
      return static_cast<FieldKind>(b);
  }
  return FieldKind::kNone;
}

}  // namespace format
