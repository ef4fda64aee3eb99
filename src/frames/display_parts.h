// Pieces the frame display's files share: clipped writes, the rectangle a piece of text may
// use, and the EDITOR and selector drawing restricted to a rectangle.
#pragma once

#include <cstdint>

#include "frames/display.h"
#include "frames/frame.h"

namespace frames {

// The part of the screen where text of that row may appear: the view rectangle for the
// scrolling text, the inner rectangle above it for the heading lines.
Rect ClipFor(const FrameRecord& frm, std::uint16_t row);
Rect Intersect(const Rect& a, const Rect& b);
inline bool Empty(const Rect& r) { return r.left > r.right || r.top > r.bottom; }
// Writes len characters of text at (col, row) in the current colours, cut to clip.
void WriteClipped(Window w, int col, int row, const char* text, int len, const Rect& clip);
// The EDITOR field's area, only the part inside clip.
void DrawEditorArea(FrameRecord& frm, std::uint16_t field, const Rect& clip, bool on);
// The visible CHOICE and GOTO fields with a row inside rows top..bottom of the screen, without
// the pointer bar.
void DrawSelectorFieldsIn(FrameRecord& frm, int top, int bottom);
// How wide the status line is: the columns of its screen (SetStatusLineScreen).
std::uint16_t StatusLineColumns(const FrameRecord& frm);

}  // namespace frames
