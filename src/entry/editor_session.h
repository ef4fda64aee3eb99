// The state of one editing: the text, the window it is shown in, the cursor, and the counts
// the status line shows, kept up to date by every key so that no key walks the whole text.
#pragma once

#include <cstdint>
#include <string>

#include "entry/edit_params.h"
#include "lists/gen_list.h"
#include "support/keyboard_ops.h"

namespace entry {

// Lines are kept below this length, so that every column fits a 16-bit word.
inline constexpr std::uint16_t kMaxLineLength = 65000;

// The cursor shapes of the editor, in scan lines from the bottom one.
inline constexpr std::uint16_t kEditOverwriteCursor = 2;
inline constexpr std::uint16_t kEditInsertCursor = 4;

struct EditSession {
  lists::List* text = nullptr;
  EditParams* params = nullptr;
  screen::Window window = screen::kBaseWindow;
  // The window as clamped, box included, and the text area inside it (screen, from 1).
  std::uint16_t left = 1, top = 1, right = 1, bottom = 1;
  std::uint16_t areaLeft = 1, areaTop = 1, areaRight = 1, areaBottom = 1;
  std::uint16_t width = 1, height = 1;
  bool boxed = false;
  // The cursor: line from 1, column in the line from 0 (it may stand past the line's end).
  std::uint16_t line = 1;
  std::uint16_t column = 0;
  // The first line and the first column (from 0) shown.
  std::uint16_t topLine = 1;
  std::uint16_t leftColumn = 0;
  // The status line's sizes: 1 + the sum of (length + 2) over all lines, and the sum of
  // (length + 2) over the lines before the cursor's.
  std::int32_t totalChars = 1;
  std::int32_t charsBefore = 0;
  // The longest status line written, so that a shorter one covers it.
  std::uint16_t statusLength = 0;
  bool leave = false;

  lists::List& Text() const { return *text; }
  EditParams& Params() const { return *params; }
  std::uint16_t Lines() const { return lists::ListLength(*text); }
};

// Lines (editor_lines.cpp).
std::string LineText(const EditSession& s, std::uint16_t i);
std::uint16_t LineLen(const EditSession& s, std::uint16_t i);
// Replaces line i; false when memory ran out (the line is then as it was).
bool StoreLine(EditSession& s, std::uint16_t i, const std::string& text);
// Inserts a line before i; false when memory ran out.
bool InsertLine(EditSession& s, std::uint16_t i, const std::string& text);
// Moves the cursor to line n, keeping charsBefore; the walk starts at the nearest of line 1,
// the cursor's line and the last line.
void MoveToLine(EditSession& s, std::uint16_t n);
// totalChars and charsBefore counted over the whole text (once, when the editing starts).
void CountText(EditSession& s);
// May another line be added (maxLines, and the 65535 lines a list can hold)?
bool MayAddLines(const EditSession& s, std::uint32_t n);

// The view (editor_view.cpp).
void UseTextColours(EditSession& s);
void UseColours(EditSession& s, std::uint8_t fg, std::uint8_t bg, std::uint8_t attr);
// Draws window row r (from 0) of the text area, cut to the view and padded with blanks.
void DrawRow(EditSession& s, std::uint16_t r);
void DrawRows(EditSession& s, std::uint16_t from, std::uint16_t to);
void DrawLine(EditSession& s, std::uint16_t line);
// Lines from `line` on moved down by n (n > 0: n lines inserted before them) or up (n < 0):
// the rows below the line's row scroll, and only the rows they uncover are drawn.
void ShiftLines(EditSession& s, std::uint16_t line, std::int32_t n);
// Scrolls the window so that the cursor is in it (down, up and sideways).
void KeepCursorInView(EditSession& s);
void PlaceCursor(EditSession& s);
void SetCursorShape(EditSession& s);
void DrawStatusLine(EditSession& s);

// Keys (editor_keys.cpp): one key's effect.
void HandleKey(EditSession& s, std::uint16_t key);
// A click on a cell of the text area puts the cursor there (true); false for a click elsewhere.
bool ClickInText(EditSession& s, const support::MouseEvent& e);

}  // namespace entry
