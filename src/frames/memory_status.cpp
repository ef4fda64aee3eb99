// The memory key's display.
#include "frames/memory_status.h"

#include "platform/memory.h"
#include "screen/screen_interface.h"
#include "storage/handle_manager.h"
#include "text/codec.h"
#include "text/strings.h"

namespace frames {

// Builds the text in one local buffer, the conventional figure first and the expanded one only if
// the query succeeds, then shows it in a single call.
void ShowMemoryStatus() {
  text::Chars<160> message("DOS memory now available (in bytes):  ");
  text::Chars<16> number;
  // The heap grants whole paragraphs of 16 bytes.
  text::LongToText(static_cast<std::int32_t>(platform::LargestFree() / 16 * 16), 0, number);
  // A largest block of 1000 bytes reads as 992 here: 1000 / 16 gives 62, times 16.
  text::Append(message, number);
  std::int32_t expanded = 0;
  if (storage::ExpandedMemoryAvailable(expanded)) {
    text::Append(message, ".  Expanded memory now available (in bytes):  ");
    // Reusing number is fine, since its first value is already in message.
    text::LongToText(expanded, 0, number);
    text::Append(message, number);
  }
  screen::ScreenInterface.message(screen::kBaseWindow, message.s, "Memory Status", 0);
}

}  // namespace frames
