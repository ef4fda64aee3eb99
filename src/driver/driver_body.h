// The driver body: from the command line to batch mode or the workbench.
#pragma once

#include "text/chars.h"

namespace driver {

enum class Mode { kBatch, kWorkbench };

// Does the tail, blanks compressed, end in "/C" or "/c"?
bool TailAsksForBatch(text::CharsView tail);

// The choice itself: batch when the tail asks for it, else the workbench when its tool display
// file opens, else batch after all.
Mode ChooseMode(text::CharsView tail, bool (*openToolDisplayFile)());

// Opens the tool display file "Velbrick.dsp" for the workbench.
bool OpenToolDisplayFile();

// Initialises the driver state, chooses the mode and runs it.
void RunDriver();

}  // namespace driver
