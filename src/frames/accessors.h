// A field's text, place and size, and an EDITOR field's list of text lines.
#pragma once

#include <cstdint>

#include "frames/frame.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

// text := the field's segment text (80 characters at most); "" when there is no such field.
void GetFieldText(FrameRecord& frm, std::uint16_t field, text::CharsRef text);
// Row and column of the field's segment in frame text coordinates (from 1).
std::uint16_t FieldRow(FrameRecord& frm, std::uint16_t field);
std::uint16_t FieldColumn(FrameRecord& frm, std::uint16_t field);
// Where text at (row, column) of the frame appears on the screen (from 1): top + row - viewRow
// and left + column - viewCol; the heading lines stay in place, so text on them is not shifted
// by the view origin.
inline bool HeadingRow(const FrameRecord& frm, std::uint16_t row) { return row <= frm.headingLines; }
inline int ScreenRowOf(const FrameRecord& frm, std::uint16_t row) {
  return frm.top + row - (HeadingRow(frm, row) ? 0 : frm.viewRow);
}
inline int ScreenColumnOf(const FrameRecord& frm, std::uint16_t row, std::uint16_t column) {
  return frm.left + column - (HeadingRow(frm, row) ? 0 : frm.viewCol);
}
// The field's place on the screen by that mapping.
std::uint16_t FieldScreenRow(FrameRecord& frm, std::uint16_t field);
std::uint16_t FieldScreenColumn(FrameRecord& frm, std::uint16_t field);
// EDITOR: rightCol - column + 1 and bottomRow - row + 1; other kinds: the text length and 1.
std::uint16_t FieldWidth(FrameRecord& frm, std::uint16_t field);
std::uint16_t FieldHeight(FrameRecord& frm, std::uint16_t field);
// For an EDITOR field with a text index above 0: list := its text lines and TRUE when that is a
// live list. FALSE (list null) for any other field.
bool EditorTextList(FrameRecord& frm, std::uint16_t field, lists::List& list);
// As EditorTextList; a field that is not an EDITOR field shows "BadFld" (list null).
void EditorList(FrameRecord& frm, std::uint16_t field, lists::List& list);

}  // namespace frames
