// The source side of batch compilation: choosing and reading the source file, and splitting it
// into the lines of one frame after another.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// How the frame being split off began.
enum class FrameStart { kNone, kHeader, kSeparator };

// Saves a loaded source when asked to, asks for the source name (".EDT" by default) and opens
// the file for NextBatchFrame. A missing file is named on standard error and "CreateQ" offers
// a new source; the name is then asked again. A file that is there but cannot be read is
// named with the reason and the program ends with status 2. False when no name is given.
bool OpenSource();
// The name under which OpenSource found the file it opened: the name given, or where the
// search found it; empty before a source is opened. Diagnostics name this file.
const char* OpenedSourceName();
// The next frame of the source that OpenSource opened, with the line in the file where it
// begins; false at the end of the source. A read failure on the way is reported and ends the
// program with status 2.
bool NextBatchFrame(lists::List& frameLines, std::uint32_t& firstLine);

// A frame starts at a header line (":" in column 0) or a separator line (twenty "=" in a row);
// the first such line fixes which kind starts the next frame. Uses and sets start.
bool IsFrameStart(text::CharsView line, FrameStart& start);
// The same splitting over a source held as a list of lines: puts the lines of the next frame
// of source, from lineCounter on, into frameLines (a new
// list). True when another frame start follows; false at the end of the source, with the
// lines of the last frame, if any.
bool NextFrameSource(lists::List source, lists::List& frameLines, std::uint16_t& lineCounter);

// The three lines of a new source: 80 "=", ":[insert name here]", 80 "-".
void AddSourceTemplate(lists::List l);

}  // namespace driver
