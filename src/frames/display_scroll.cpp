// Moving the view origin: redrawing only what a scroll uncovers, and keeping a field in view.
#include "frames/accessors.h"
#include "frames/colours.h"
#include "frames/display.h"
#include "frames/display_parts.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "screen/screen_interface.h"

namespace frames {
namespace {

// Moves the view origin and repaints no more than the move requires. BringFieldIntoView has
// NewOrigin work out each axis, either just far enough to show the field or right to the edge of
// the text when no input field lies further that way, and passes the result to ScrollView.
// ScrollView stores the new origin before drawing, because the text is placed by it, and then
// either shifts the rows on the screen and draws the uncovered strip or redraws the whole view.
void RedrawArea(FrameRecord& frm, const Rect& area, bool clear) {
  if (Empty(area)) return;
  if (clear) screen::ScreenInterface.clear(frm.window, area.left, area.top, area.right, area.bottom);
  DrawFrame(frm, area);
  // Selector fields follow the frame text, which would otherwise be drawn over them.
  DrawSelectorFieldsIn(frm, area.top, area.bottom);
}

bool InputField(FrameRecord& frm, std::uint16_t f) {
  FieldRecord record;
  GetFieldRecord(frm, f, record);
  return !IsShownOnly(record.Kind());
}

// Is there an input field before (after) field whose row (column) is smaller (greater)?
bool InputFieldBefore(FrameRecord& frm, std::uint16_t field, bool byRow) {
  const std::uint16_t at = byRow ? FieldRow(frm, field) : FieldColumn(frm, field);
  for (std::uint16_t f = 1; f < field; ++f) {
    const std::uint16_t other = byRow ? FieldRow(frm, f) : FieldColumn(frm, f);
    if (other < at && InputField(frm, f)) return true;
  }
  return false;
}

bool InputFieldAfter(FrameRecord& frm, std::uint16_t field, bool byRow) {
  const std::uint16_t at = byRow ? FieldRow(frm, field) : FieldColumn(frm, field);
  const std::uint16_t count = Count(frm.fields);
  // The test for 0 ends the loop when the 16-bit number wraps after 65535.
  for (std::uint16_t f = static_cast<std::uint16_t>(field + 1); f <= count && f != 0; ++f) {
    const std::uint16_t other = byRow ? FieldRow(frm, f) : FieldColumn(frm, f);
    if (other > at && InputField(frm, f)) return true;
  }
  return false;
}

// The new origin on one axis: first..last is the field's extent and shownFirst..shownLast the
// text shown, both in text coordinates.
int NewOrigin(FrameRecord& frm, std::uint16_t field, bool byRow, int origin, int first, int last,
              int shownFirst, int shownLast, int toEnd) {
  // With no input field further up or left, the origin goes back to 0, so that text standing
  // before the first field is shown as well.
  if (first < shownFirst)
    return InputFieldBefore(frm, field, byRow) ? origin - (shownFirst - first) : 0;
  // With rows 1 to 20 shown from origin 0, a field ending on row 23 moves the origin to 3 if an
  // input field follows further down, and otherwise by toEnd, all that is left to scroll.
  if (last > shownLast)
    return InputFieldAfter(frm, field, byRow) ? origin + (last - shownLast) : origin + toEnd;
  return origin;
}

}  // namespace

// oldRow and oldCol must be the origin the screen was last drawn with: their difference from the
// new one decides how many rows are shifted and which are drawn again.
void ScrollView(FrameRecord& frm, std::uint16_t newRow, std::uint16_t oldRow,
                std::uint16_t newCol, std::uint16_t oldCol) {
  frm.viewRow = newRow;
  frm.viewCol = newCol;
  if (newRow == oldRow && newCol == oldCol) return;
  UseColours(frm, kNormalText);
  const Rect view = ViewRect(frm);
  if (Empty(view)) return;
  const int d = newRow - oldRow;
  const int height = view.bottom - view.top + 1;
  // The shift below moves rows only, so a new column needs a full redraw, as does a jump of the
  // view's height or more, after which no row shown before remains.
  if (newCol != oldCol || d >= height || -d >= height) {
    RedrawArea(frm, view, true);
    return;
  }
  screen::ScreenInterface.scroll(frm.window, view.left, view.top, view.right, view.bottom,
                                 static_cast<std::int16_t>(d));
  Rect uncovered = view;
  // For a view on rows 2 to 21, d = 3 uncovers rows 19 to 21 at the foot and d = -3 uncovers rows
  // 2 to 4 at the top.
  if (d > 0)
    uncovered.top = static_cast<std::uint16_t>(view.bottom - d + 1);
  else
    uncovered.bottom = static_cast<std::uint16_t>(view.top - d - 1);
  UseColours(frm, kNormalText);
  RedrawArea(frm, uncovered, false);
}

void BringFieldIntoView(FrameRecord& frm, std::uint16_t field) {
  if (field == 0 || field > Count(frm.fields) || FieldVisible(frm, field)) return;
  const std::uint16_t row = FieldRow(frm, field);
  if (HeadingRow(frm, row)) return;  // the heading lines never move
  const Rect view = ViewRect(frm);
  const int col = FieldColumn(frm, field);
  const int width = FieldWidth(frm, field) > 0 ? FieldWidth(frm, field) : 1;
  const int height = FieldHeight(frm, field);
  // The text shown, in text coordinates.
  const int shownTop = view.top - frm.top + frm.viewRow;
  // Text row r stands on screen row frm.top + r - viewRow, and this turns that round: with frm.top
  // 4 and origin 10, screen row 6 shows text row 12.
  const int shownBottom = view.bottom - frm.top + frm.viewRow;
  const int shownLeft = view.left - frm.left + frm.viewCol;
  const int shownRight = view.right - frm.left + frm.viewCol;
  int newRow = NewOrigin(frm, field, true, frm.viewRow, row, row + height - 1, shownTop,
                         shownBottom, ScrollAmount(frm, view, ScrollDirection::kDown));
  int newCol = NewOrigin(frm, field, false, frm.viewCol, col, col + width - 1, shownLeft,
                         shownRight, ScrollAmount(frm, view, ScrollDirection::kRight));
  // A negative origin would turn into a huge one in the unsigned casts below.
  if (newRow < 0) newRow = 0;
  if (newCol < 0) newCol = 0;
  // The old origin goes by value, so ScrollView can still compare with it after overwriting the
  // frame's.
  ScrollView(frm, static_cast<std::uint16_t>(newRow), frm.viewRow, static_cast<std::uint16_t>(newCol),
             frm.viewCol);
}

}  // namespace frames
