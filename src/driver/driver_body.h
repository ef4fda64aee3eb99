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

// The workbench's own frames, looked for as display files are (current directory, the
// program's directory, PATH).
inline constexpr char kToolDisplayFile[] = "Velbrick.dsp";

// Opens the tool display file into the driver state; false when it is missing or unusable.
bool OpenToolDisplayFile();

// Initialises the driver state, chooses the mode and runs it.
void RunDriver();

}  // namespace driver
