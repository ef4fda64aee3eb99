// The memory key's display: the free DOS memory and, when present, the expanded memory.
#pragma once

namespace frames {

// "DOS memory now available (in bytes):  " and the largest free block, in a message box titled
// "Memory Status".
void ShowMemoryStatus();

}  // namespace frames
