// Code page 437's box, block and symbol glyphs for a terminal that cannot show them as UTF-8:
// the VT100 line-drawing character that stands for each, and the plain ASCII stand-ins of the
// box pieces.
#pragma once

#include <cstdint>

namespace platform {

// The VT100 line-drawing character ('q' for a horizontal line, 'l' for a top left corner ...)
// that shows code page 437 byte c; 0 when there is none. Double lines become single ones.
char Cp437LineDrawing(std::uint8_t c);

// The ASCII character that stands for a line-drawing box piece: '-', '|' or '+'; 0 for the
// other line-drawing characters, which have no fair stand-in.
char LineDrawingAscii(char vt);

}  // namespace platform
