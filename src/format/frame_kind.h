// The kinds of frame, and the letter the window record stores for each.
#pragma once

#include <cstdint>

namespace format {

enum class FrameKind : std::uint8_t {
  kInput = 'I',        // fields are entered; the default of a compiled frame
  kHitAnyKey = 'W',    // shown until a key is pressed; frames built at run time
  kDisplayOnly = 'D',  // shown and left at once
};

inline std::uint8_t FrameKindByte(FrameKind kind) { return static_cast<std::uint8_t>(kind); }

// The kind a stored byte names. A byte that names none has always run as an input frame.
inline FrameKind DecodeFrameKind(std::uint8_t b) {
  switch (static_cast<FrameKind>(b)) {
    case FrameKind::kInput:
    case FrameKind::kHitAnyKey:
    case FrameKind::kDisplayOnly:
      return static_cast<FrameKind>(b);
  }
  return FrameKind::kInput;
}

}  // namespace format
