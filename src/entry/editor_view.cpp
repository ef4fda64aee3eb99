// What the editor shows: the rows of its window, scrolling by what the cursor uncovers, the
// cursor and the status line.
#include <cstdio>
#include <string>

#include "entry/editor_session.h"
#include "screen/screen_interface.h"

namespace entry {

namespace {

// Content moves up by d rows (down for d < 0): the rows the scroll uncovers are drawn, or all
// rows when the window cannot scroll.
void ScrollRows(EditSession& s, std::uint16_t from, std::int32_t d) {
  // The rows from `from` to the bottom of the window, the only ones that may move.
  const std::int32_t rows = s.height - from;
  if (d == 0 || rows <= 0) return;
  const std::int32_t span = d > 0 ? d : -d;
  // A shift by as many rows as there are leaves nothing worth keeping, so the scroll is not even
  // tried.
  if (span >= rows || !screen::ScreenInterface.scroll(
                          s.window, s.areaLeft, static_cast<std::uint16_t>(s.areaTop + from),
                          s.areaRight, s.areaBottom, static_cast<std::int16_t>(d))) {
    DrawRows(s, from, static_cast<std::uint16_t>(s.height - 1));
    return;
  }
  // With height 20 and d = 3 the rows 17 to 19 are uncovered; with from = 5 and d = -2 the rows 5
  // and 6.
  if (d > 0) {
    DrawRows(s, static_cast<std::uint16_t>(s.height - span),
             static_cast<std::uint16_t>(s.height - 1));
  } else {
    DrawRows(s, from, static_cast<std::uint16_t>(from + span - 1));
  }
}

}  // namespace

void UseColours(EditSession& s, std::uint8_t fg, std::uint8_t bg, std::uint8_t attr) {
  screen::ScreenInterface.setForeground(s.window, fg);
  screen::ScreenInterface.setBackground(s.window, bg);
  screen::ScreenInterface.setAttribute(s.window, attr);
}

// DrawRow sets no colours itself, so these must be in force whenever text rows are drawn.
void UseTextColours(EditSession& s) {
  const EditParams& p = s.Params();
  UseColours(s, p.textForeground, p.textBackground, p.textAttribute);
}

void DrawRow(EditSession& s, std::uint16_t r) {
  if (r >= s.height) return;
  std::string row;
  const std::uint32_t n = static_cast<std::uint32_t>(s.topLine) + r;
  if (n <= s.Lines()) {
    const std::string line = LineText(s, static_cast<std::uint16_t>(n));
    // A line that ends left of the view leaves the row empty, and the blanks added below wipe
    // whatever stood there.
    if (line.size() > s.leftColumn) row = line.substr(s.leftColumn, s.width);
  }
  row.resize(s.width, ' ');
  screen::ScreenInterface.write(s.window, s.areaLeft, static_cast<std::uint16_t>(s.areaTop + r),
                                row.data(), s.width);
}

// Both ends are included, and `to` may lie beyond the window. The 32-bit counter cannot wrap at
// 65535.
void DrawRows(EditSession& s, std::uint16_t from, std::uint16_t to) {
  for (std::uint32_t r = from; r <= to && r < s.height; ++r)
    DrawRow(s, static_cast<std::uint16_t>(r));
}

void DrawLine(EditSession& s, std::uint16_t line) {
  if (line >= s.topLine && line - s.topLine < s.height)
    DrawRow(s, static_cast<std::uint16_t>(line - s.topLine));
}

// Call it after the list has changed, because the uncovered rows are read from the text as it is
// then.
void ShiftLines(EditSession& s, std::uint16_t line, std::int32_t n) {
  if (n == 0) return;
  // The change lies above the window, so each line shown may have a new number while topLine
  // stays; all rows are drawn anew.
  if (line < s.topLine) {
    DrawRows(s, 0, static_cast<std::uint16_t>(s.height - 1));
    return;
  }
  if (line - s.topLine >= s.height) return;
  // The sign turns round: n counts lines inserted, which push the content down, while ScrollRows
  // takes a positive number as up.
  ScrollRows(s, static_cast<std::uint16_t>(line - s.topLine), -n);
}

void KeepCursorInView(EditSession& s) {
  std::int32_t d = 0;
  if (s.line < s.topLine) {
    d = static_cast<std::int32_t>(s.line) - s.topLine;
  } else if (s.line - s.topLine >= s.height) {
    d = s.line - s.topLine - s.height + 1;
  }
  // Set before any drawing, since DrawRow finds its line through topLine.
  s.topLine = static_cast<std::uint16_t>(s.topLine + d);

  // Sideways the window jumps by a quarter of its width, so that typing on past the edge does
  // not shift every row at every key.
  const std::uint16_t step = s.width >= 8 ? static_cast<std::uint16_t>(s.width / 4) : 1;
  bool sideways = false;
  if (s.column < s.leftColumn) {
    s.leftColumn = s.column > step ? static_cast<std::uint16_t>(s.column - step) : 0;
    sideways = true;
  } else if (s.column - s.leftColumn >= s.width) {
    // At width 80 the step is 20, so column 80 moves the view to column 21 and the cursor stands
    // 59 cells in. In a very narrow window the sum can pass the cursor, hence the cut to its
    // column.
    const std::uint32_t shifted = static_cast<std::uint32_t>(s.column) - s.width + 1 + step;
    s.leftColumn = static_cast<std::uint16_t>(shifted > s.column ? s.column : shifted);
    sideways = true;
  }
  // Every row changes when the view moves sideways, and drawing them all also covers a vertical
  // move made at the same time.
  if (sideways) {
    DrawRows(s, 0, static_cast<std::uint16_t>(s.height - 1));
  } else {
    ScrollRows(s, 0, d);
  }
}

// Relies on KeepCursorInView having run since the cursor last moved; otherwise the differences can
// point outside the text area.
void PlaceCursor(EditSession& s) {
  screen::ScreenInterface.setCursor(
      s.window, static_cast<std::uint16_t>(s.areaLeft + s.column - s.leftColumn),
      static_cast<std::uint16_t>(s.areaTop + s.line - s.topLine));
}

void SetCursorShape(EditSession& s) {
  screen::ScreenInterface.setCursorSize(
      s.window, s.Params().overwrite ? kEditOverwriteCursor : kEditInsertCursor);
}

void DrawStatusLine(EditSession& s) {
  EditParams& p = s.Params();
  if (!p.statusLine) return;
  char buf[160];
  const int n = std::snprintf(
      buf, sizeof buf, "TEXT SIZE: chars:%-5ld lines:%-4u POSITION: char:%-5ld line:%-4uMODE:%s",
      static_cast<long>(s.totalChars), static_cast<unsigned>(s.Lines()),
      static_cast<long>(1 + s.charsBefore + s.column), static_cast<unsigned>(s.line),
      p.overwrite ? "Overwrite" : " Insert  ");
  std::string text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  // A shorter line than the last one covers what that one left.
  if (text.size() < s.statusLength) text.resize(s.statusLength, ' ');
  s.statusLength = static_cast<std::uint16_t>(text.size());
  UseColours(s, p.statusForeground, p.statusBackground, p.statusAttribute);
  screen::ScreenInterface.write(s.window, 2, p.statusRow, text.data(),
                                static_cast<std::uint16_t>(text.size()));
  // Puts the text colours back, so that rows drawn next do not appear in those of the status line.
  UseTextColours(s);
}

}  // namespace entry
