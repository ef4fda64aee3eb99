// The lines of the line dialogue: text of the emulated PC written out as UTF-8 lines on
// standard output, and answers read as lines from standard input.
#pragma once

#include <string>
#include <string_view>

namespace driver {

// Writes text (code page 437) and a line feed to standard output as UTF-8. Every byte of the
// text shows as its glyph, so the line holds no control byte but its own end; a NUL is a blank.
void WriteLinearLine(std::string_view text);
// One answer: the next line of standard input without its line end, in code page 437 (typed
// UTF-8 converted). At the end of the input the program ends as any key read does there.
std::string ReadLinearLine();

}  // namespace driver
