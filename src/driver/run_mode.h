// Running an application: `velbrick --run FILE.DSP ENTRY` runs the frame sequence from the entry
// frame in one frame record, as the workbench's "Running an application" does.
#pragma once

#include "files/record_file.h"
#include "text/chars.h"

namespace driver {

inline constexpr int kRunFailed = 2;  // the display file or the entry frame cannot be used

// Opens the display file (version check included) and runs the sequence: each frame is loaded,
// shown in its stored rectangle and run from field 1; its command names the next frame, until
// the command is "0" or names no frame of the file. A missing or damaged file or a missing
// entry frame goes to standard error and the result is kRunFailed, the terminal untouched;
// otherwise 0.
// Opens a display file (version check included) with every condition collected instead of
// shown on the screen: false, the file closed and the reason on standard error, when it cannot
// be used.
bool OpenForRun(files::RecordFile& f, text::CharsView name);

int RunApplication(text::CharsView file, text::CharsView entry);

}  // namespace driver
