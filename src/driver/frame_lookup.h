// Finding a frame of the source by its name, and putting edited lines in its place.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// The line of the source where the frame called name begins, 0 when the source holds no such
// frame. The first line that begins with ":" and the name (cut so that at most 19 characters of
// the name are compared) is the header. The frame begins there when the next line starts a
// frame, or when no separator line stands above the header inside the same command area (a
// frame written as a header followed directly by its text); otherwise at the nearest separator
// line above the header.
std::uint16_t FindFrameStart(lists::List source, text::CharsView name);

// Copies the lines of the frame called name out of the source into lines (a new list); the
// name becomes the driver's last frame name. False, lines untouched, when there is none.
bool LookUpFrame(text::CharsView name, lists::List& lines);

// Replaces the frame called name in the source by copies of lines. A frame the source does not
// hold yet is added at its end (a new source list when none is loaded).
void ReplaceFrame(text::CharsView name, lists::List lines);

// The word written after ":" on the first header line (":" in column 0) of lines, uncut, and
// that line's number; "" and 0 when there is none.
std::uint16_t HeaderName(lists::List lines, text::CharsRef name);

}  // namespace driver
