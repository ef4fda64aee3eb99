// Byte layout of a compiled frame: its eleven elements, the window record, the field record.
//
// The run-time reads these records as the compiler writes them; all numbers are little-endian.
// Text segments are laid out in frames/value_encoding.h.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Window record.
namespace window {
inline constexpr std::size_t kSize = 85;
inline constexpr std::size_t kTextWidth = 0;    // u16
inline constexpr std::size_t kTextHeight = 2;   // u16
inline constexpr std::size_t kHeading = 4;      // u16
inline constexpr std::size_t kLeft = 6;         // u16, 0-based
inline constexpr std::size_t kRight = 8;        // u16, 0-based; large values count from the far edge
inline constexpr std::size_t kTop = 10;         // u16
inline constexpr std::size_t kBottom = 12;      // u16
inline constexpr std::size_t kCaption = 14;     // 32 chars
inline constexpr std::size_t kCaptionLength = 32;
inline constexpr std::size_t kEntryBox = 46;    // 9 chars
inline constexpr std::size_t kExitBox = 55;     // 9 chars
inline constexpr std::size_t kBoxLength = 9;
inline constexpr std::size_t kColours = 64;     // six (foreground, background) pairs by role
inline constexpr std::size_t kAttributes = 76;  // six attribute codes by role
inline constexpr std::size_t kReserved = 82;
inline constexpr std::size_t kKind = 83;        // 'I', 'W' or 'D'
inline constexpr std::size_t kClearFirst = 84;  // 1 or 0
}  // namespace window

// Field record.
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
inline constexpr std::size_t kType = 42;  // 'S', 'I', 'R', 'J', 'C', 'E', 'D' or 0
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
inline constexpr std::size_t kEditorText = 43;  // u16, 1-based index in the editor list
inline constexpr std::size_t kRightCol = 45;    // u16
inline constexpr std::size_t kLines = 47;       // u16: line count, then the bottom row
inline constexpr std::size_t kEditorState = 49;  // three u16: 0, 1, 1
inline constexpr std::size_t kMaxLines = 55;    // u16, 0 = no limit
inline constexpr std::size_t kReadOnly = 57;    // byte
}  // namespace field

}  // namespace frames
