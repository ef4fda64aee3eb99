// The renderer's second output: the screen as changed runs of cells, for a viewer that draws
// cells itself (the page of `velbrick --serve`) instead of interpreting a terminal's bytes.
//
// Each paint that changes anything is one line of JSON:
//   {"cells":[[ROW,COL,ATTR,"TEXT"],...],"cursor":[ROW,COL,SHAPE]}
// ROW and COL count from 0; ATTR is the PC attribute of the whole run (low nibble foreground,
// bits 4-6 background, bit 7 blinking); TEXT is the run's characters as UTF-8 of code page
// 437. A run holds neighbouring changed cells of one row with one attribute. SHAPE is 0 for a
// hidden cursor, 1 for a block and 2 for an underline. The first paint sends every cell and a
// "size":[COLS,ROWS] member before "cells"; "cells" is left out when no cell changed, and the
// whole line when neither the cells nor the cursor did.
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
  // Appends to out the line that brings the viewer to cells and cursor (nothing when the
  // viewer already shows them).
  void Paint(const std::uint8_t* cells, const VideoCursor& cursor, std::uint8_t mode,
             std::string& out);

 private:
  std::uint16_t cols_ = 0, rows_ = 0;
  std::vector<std::uint16_t> shown_;  // char | attr << 8 per cell
  bool all_ = true;                   // nothing shown yet
  int cursorRow_ = -1, cursorCol_ = -1, cursorShape_ = -1;
};

}  // namespace platform
