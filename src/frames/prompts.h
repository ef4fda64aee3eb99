// The prompt of a field, shown on the status line while the field is current: its own prompt
// line, or the default prompt for its kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frames/frame.h"
#include "text/chars.h"

namespace frames {

inline constexpr std::size_t kPromptLength = 80;

// text := the field's prompt line when its prompt number is not 0, else the default prompt of
// its kind (numbers: the range put into the text). A kind without a default prompt (DISPLAY)
// shows "BadFld" and leaves text as it was.
void GetPrompt(FrameRecord& frm, std::uint16_t field, text::CharsRef text);

// Builds the default prompts.
void InitPrompts();

}  // namespace frames
