// The rectangles of a frame on the screen, the status line, field visibility and how far the
// view can scroll.
#include "frames/accessors.h"
#include "frames/display.h"
#include "frames/display_parts.h"
#include "screen/screen_interface.h"

namespace frames {

// Turns the frame's rectangle, stored from 0, into screen rectangles from 1, and answers from them
// whether a field is visible and how far the view can move. InnerRect takes off the box and the
// status line, ViewRect takes the heading lines off that, and ClipFor picks the part a given text
// row may use. Nothing is kept between calls: the results come from the frame record, the window
// size and the status line settings, so a change to those counts from the next call.
bool StatusLineEnabled = true;

namespace {
std::uint16_t statusColumns = 0, statusRows = 0;  // the screen the status line stands with
}  // namespace

void InitDisplay() {
  StatusLineEnabled = true;
  statusColumns = statusRows = 0;
  SetStatusNote(text::CharsView("", 0));
}

void SetStatusLineScreen(std::uint16_t columns, std::uint16_t rows) {
  statusColumns = columns;
  statusRows = rows;
}

void GetStatusLineScreen(std::uint16_t& columns, std::uint16_t& rows) {
  columns = statusColumns;
  rows = statusRows;
}

std::uint16_t StatusLineColumns(const FrameRecord& frm) {
  const std::uint16_t width = screen::ScreenInterface.width(frm.window);
  // A screen of 0 columns, or one not narrower than the window, leaves the window's own width in
  // force; StatusLineRow treats rows the same way.
  return statusColumns > 0 && statusColumns < width ? statusColumns : width;
}

std::uint16_t StatusLineRow(const FrameRecord& frm) {
  const std::uint16_t height = screen::ScreenInterface.height(frm.window);
  const std::uint16_t rows = statusRows > 0 && statusRows < height ? statusRows : height;
  // Rows count from 1, so this is the last row but one: 24 for 25 rows, even in a window of 50
  // when the status line screen has 25.
  return static_cast<std::uint16_t>(rows - 1);
}

bool HasBox(const FrameRecord& frm) { return frm.entryBox[0] != 0 || frm.exitBox[0] != 0; }

Rect InnerRect(const FrameRecord& frm) {
  Rect r{static_cast<std::uint16_t>(frm.left + 1), static_cast<std::uint16_t>(frm.top + 1),
         static_cast<std::uint16_t>(frm.right + 1), static_cast<std::uint16_t>(frm.bottom + 1)};
  if (HasBox(frm)) {
    ++r.left;
    ++r.top;
    --r.right;
    --r.bottom;
  }
  const std::uint16_t status = StatusLineRow(frm);
  // Only a bottom on the status line or on the row right below it is pulled up: with the status
  // line on row 24, bottoms 24 and 25 become 23. A frame reaching further down keeps its bottom,
  // and its rectangle then contains the status row.
  if (StatusLineEnabled && (r.bottom == status || r.bottom == status + 1))
    r.bottom = static_cast<std::uint16_t>(status - 1);
  return r;
}

Rect ViewRect(const FrameRecord& frm) {
  Rect r = InnerRect(frm);
  // A boxed frame counts its box line among the heading lines; without heading lines the view
  // is the whole inner rectangle and never reaches up onto the box.
  if (frm.headingLines > 0)
    r.top = static_cast<std::uint16_t>(r.top + frm.headingLines - (HasBox(frm) ? 1 : 0));
  return r;
}

Rect ClipFor(const FrameRecord& frm, std::uint16_t row) {
  const Rect view = ViewRect(frm);
  if (!HeadingRow(frm, row)) return view;
  Rect heading = InnerRect(frm);
  // The heading rows end right above the view. A boxed frame with top 0 and 3 heading lines has
  // its inner top at 2 and its view top at 4, so heading text keeps to rows 2 and 3.
  heading.bottom = static_cast<std::uint16_t>(view.top - 1);
  return heading;
}

// Rectangles that do not meet give left > right or top > bottom, which is what Empty tests for.
Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

bool FieldVisible(FrameRecord& frm, std::uint16_t field) {
  if (field == 0 || field > Count(frm.fields)) return false;
  const std::uint16_t row = FieldRow(frm, field);
  const int top = FieldScreenRow(frm, field);
  const int left = FieldScreenColumn(frm, field);
  const int height = FieldHeight(frm, field);
  // A field without width is tested as one column wide, so it still has a place that can be in or
  // out of view.
  const int width = FieldWidth(frm, field) > 0 ? FieldWidth(frm, field) : 1;
  const Rect clip = ClipFor(frm, row);
  const int bottom = top + height - 1;
  if (top < clip.top || bottom > clip.bottom || left < clip.left ||
      left + width - 1 > clip.right)
    return false;
  const int status = StatusLineRow(frm);
  // The clip alone does not settle this, since InnerRect leaves the status row inside a frame that
  // reaches well below it.
  return !(StatusLineEnabled && top <= status && status <= bottom);
}

std::uint16_t ScrollAmount(const FrameRecord& frm, const Rect& viewRect, ScrollDirection direction) {
  const int viewHeight = viewRect.bottom - viewRect.top + 1;
  const int viewWidth = viewRect.right - viewRect.left + 1;
  const bool boxed = HasBox(frm);
  int amount = 0;
  switch (direction) {
    case ScrollDirection::kUp: return frm.viewRow;
    case ScrollDirection::kLeft: return frm.viewCol;
    case ScrollDirection::kDown: {
      // Row 1 of a boxed frame's text is the box line. Heading lines already include it, so it is
      // taken off separately only when there are none: 30 text rows, a view of 20 and origin 4
      // leave 29 - 20 - 4 = 5.
      const int rows = boxed && frm.headingLines == 0 ? frm.textHeight - 1
                                                      : frm.textHeight - frm.headingLines;
      amount = rows - viewHeight - frm.viewRow;
      break;
    }
    case ScrollDirection::kRight: {
      // The box's column is column 1 of a boxed frame's text, as its line is row 1.
      const int columns = frm.textWidth - (boxed ? 1 : 0);
      amount = columns - viewWidth - frm.viewCol;
      break;
    }
  }
  // Text smaller than the view gives a negative amount, which must become 0 before the unsigned
  // cast.
  return static_cast<std::uint16_t>(amount > 0 ? amount : 0);
}

}  // namespace frames
