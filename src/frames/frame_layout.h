// Byte layout of a compiled frame: its eleven elements, the window record, the field record.
//
// The run-time reads these records as the compiler writes them; the records themselves are laid
// out in src/format/ (field_record.h, window_record.h, segment_record.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_record.h"
#include "format/window_record.h"

namespace frames {

// Positions of the elements of a compiled frame.
enum FrameElement : std::uint16_t {
  kHelpFrameElement = 1,     // string
  kParentFrameElement = 2,   // string
  kNextFrameElement = 3,     // string
  kWindowElement = 4,        // window record, kind 1
  kDataElement = 5,          // sub-list of strings
  kPromptElement = 6,        // sub-list of strings
  kHelpTextElement = 7,      // sub-list of strings
  kEditorElement = 8,        // sub-list of (empty) sub-lists
  kFieldElement = 9,         // sub-list of field records, kind 1
  kSegmentElement = 10,      // sub-list of encoded text segments, strings
  kLinkElement = 11,         // sub-list of four strings, or the null list
  kFrameElementCount = 11,
};

inline constexpr std::int16_t kRecordKind = 1;

// Colour roles, in the order the window record keeps them.
enum Role : std::uint8_t {
  kPointerBar = 0,
  kSelectedText,
  kNormalText,
  kBorder,
  kMessages,
  kPrompts,
  kRoleCount
};

// The window record and the field record: their layout is the stored formats' own.
namespace window = format::window;
namespace field = format::field;

}  // namespace frames
