// The source side of batch compilation: choosing and reading the source file, and splitting it
// into the lines of one frame after another.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// How the frame being split off began.
enum class FrameStart { kNone, kHeader, kSeparator };

// Saves a loaded source when asked to, asks for the source name (".EDT" by default) and reads
// the file into the driver's source, expanding tabs. An unreadable file is named on standard
// error and "CreateQ" offers a new source; the name is then asked again. False when no name is
// given.
bool OpenSource();

// A frame starts at a header line (":" in column 0) or a separator line (twenty "=" in a row);
// the first such line fixes which kind starts the next frame. Uses and sets start.
bool IsFrameStart(text::CharsView line, FrameStart& start);
// Puts the lines of the next frame of source, from lineCounter on, into frameLines (a new
// list). True when another frame start follows; false at the end of the source, with the
// lines of the last frame, if any.
bool NextFrameSource(lists::List source, lists::List& frameLines, std::uint16_t& lineCounter);

// The three lines of a new source: 80 "=", ":[insert name here]", 80 "-".
void AddSourceTemplate(lists::List l);

}  // namespace driver
