// The renderer's second output: the screen as changed runs of cells, for a viewer that draws
// cells itself (the page of `velbrick --serve`) instead of interpreting a terminal's bytes.
//
// Each paint that changes anything is one update, a line of UTF-8 ended by LF. The viewer
// keeps a grid of cells, a position (row, column, from 0), a current attribute and a cursor
// shape, all of them carried over from one update to the next. An update is a sequence of:
//   GLYPH          any character from U+0020 up: the cell at the position gets it in the
//                  current attribute and the position moves one column right. Glyphs are code
//                  page 437 as UTF-8; 00h is sent as a blank. A glyph beyond the row's end
//                  changes nothing, and no glyph wraps to the next row.
//   BS (U+0008)    the position one column left (never before column 0)
//   HT (U+0009)    the position one column right
//   ESC [P] LETTER a command: ESC (U+001B), parameters as decimal numbers separated by ';',
//                  and one final letter:
//     ESC R;C H    the position to row R, column C
//     ESC C G      the position to column C of its row
//     ESC [N] C    the position N columns right (N left out: 1)
//     ESC [N] D    the position N columns left (N left out: 1; never before column 0)
//     ESC A m      the current attribute to A (low nibble foreground, bits 4-6 background,
//                  bit 7 blinking)
//     ESC [N] b    the last glyph of this update N times more (N left out: 1)
//     ESC S q      the cursor shape to S: 0 hidden, 1 block, 2 underline
//     ESC C;R S    a new screen of C columns and R rows, every cell a blank in attribute 7;
//                  the position to 0;0, the attribute to 7, the cursor hidden
// When the update ends, the cursor stands at the position (shown only when its shape is not 0
// and the position lies on the screen). So a character typed where the cursor stands costs one
// glyph, and a move, an attribute or a shape is sent only when it changes.
// The first paint, and the first after Reset (a new size), starts with S and sends every cell.
// An update never starts with '{', so that a viewer can tell it from the server's own
// messages, which are JSON objects: where its first glyph would be '{' it starts with H.
// Unknown commands and other control characters are skipped whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios_video.h"

namespace platform {

class CellRenderer {
 public:
  // A screen of cols x rows cells; the next paint sends all of it.
  void Reset(std::uint16_t cols, std::uint16_t rows);
  // Appends to out the update that brings the viewer to cells and cursor (nothing when the
  // viewer already shows them).
  void Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
             std::string& out);

 private:
  void MoveTo(int row, int col, std::string& out);

  std::uint16_t cols_ = 0, rows_ = 0;
  std::vector<std::uint16_t> shown_;  // char | attr << 8 per cell
  bool all_ = true;                   // nothing shown yet
  // What the viewer holds between updates.
  int row_ = 0, col_ = 0, attr_ = 7, shape_ = 0;
};

}  // namespace platform
