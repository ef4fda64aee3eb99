// The window record: the 85 bytes a compiled frame stores for its window, kind and colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/frame_kind.h"

namespace format {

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
inline constexpr std::size_t kRoles = 6;
inline constexpr std::size_t kReserved = 82;
inline constexpr std::size_t kKind = 83;        // the frame kind's letter (frame_kind.h)
inline constexpr std::size_t kClearFirst = 84;  // 1 or 0
}  // namespace window

struct WindowRecord {
  std::uint16_t textWidth = 0, textHeight = 0, heading = 0;
  std::uint16_t left = 0, right = 0, top = 0, bottom = 0;
  char caption[window::kCaptionLength] = {};
  char entryBox[window::kBoxLength] = {};
  char exitBox[window::kBoxLength] = {};
  std::uint8_t colours[2 * window::kRoles] = {};  // (foreground, background) by role
  std::uint8_t attributes[window::kRoles] = {};
  FrameKind kind = FrameKind::kInput;
  bool clearFirst = true;
};

void EncodeWindowRecord(const WindowRecord& r, std::uint8_t (&out)[window::kSize]);
// A record stored shorter than kSize is read as if zeros followed it.
WindowRecord DecodeWindowRecord(const std::uint8_t (&bytes)[window::kSize]);

}  // namespace format
