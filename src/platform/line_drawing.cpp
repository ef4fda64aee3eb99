// Line drawing: code page 437 glyphs to VT100 line-drawing characters and ASCII stand-ins.
#include "platform/line_drawing.h"

namespace platform {

char Cp437LineDrawing(std::uint8_t c) {
  // B3h to DAh, the single and double box pieces, in code page order.
  static constexpr char kBox[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  static_assert(sizeof kBox - 1 == 0xDA - 0xB3 + 1);
  if (c >= 0xB3 && c <= 0xDA) return kBox[c - 0xB3];
  switch (c) {
    case 0x04: return '`';  // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';  // bullet
    case 0x10: case 0x1A: return '+';  // arrow pointing right
    case 0x11: case 0x1B: return ',';  // left
    case 0x18: case 0x1E: return '-';  // up
    case 0x19: case 0x1F: return '.';  // down
    case 0x9C: return '}';  // pound sign
    case 0xB0: case 0xB1: case 0xB2: return 'a';  // shades
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return '0';  // blocks
    case 0xE3: return '{';  // pi
    case 0xF1: return 'g';  // plus-minus
    case 0xF2: return 'z';  // greater or equal
    case 0xF3: return 'y';  // less or equal
    case 0xF8: return 'f';  // degree
    default: return 0;
  }
}

char LineDrawingAscii(char vt) {
  switch (vt) {
    case 'q': return '-';
    case 'x': return '|';
    case 'j': case 'k': case 'l': case 'm': case 'n': case 't': case 'u': case 'v': case 'w':
      return '+';
    default: return 0;
  }
}

}  // namespace platform
