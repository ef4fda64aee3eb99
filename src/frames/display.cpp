// Drawing a frame: box and caption, the text inside an area, fields with and without the
// pointer bar, EDITOR field areas, the selector fields and the status line.
#include "frames/display.h"

#include <cstring>
#include <string>

#include "frames/accessors.h"
#include "frames/colours.h"
#include "frames/display_parts.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "lists/text_lines.h"
#include "screen/screen_interface.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames {
namespace {

// Paints a frame in layers: box and caption, then the text segments, then the editor areas on top.
// Text positions pass through the view origin to the screen, and WriteClipped cuts each piece of
// text to the rectangle it may use. DrawFrame shows neither the pointer bar nor the selector
// emphasis; ControlFrame adds them afterwards with DrawSelectorFields and GotoField.
// HighlightField repaints one field in either state. The status line stands apart and shares a
// note that outranks prompts until another key is read.
constexpr std::uint8_t kPlainAttribute = 0;
constexpr std::uint8_t kBoldAttribute = 1;

void SegmentColours(Window w, const TextSegment& s) {
  UseColours(w, s.foreground, s.background, s.attribute);
}

bool SelectedChoice(const FieldRecord& record) {
  return record.Kind() == FieldKind::kChoice && record.bytes[field::kSelected] != 0;
}

// A field's own segment and record; false when there is no such field.
bool FieldParts(FrameRecord& frm, std::uint16_t field, FieldRecord& record, TextSegment& segment) {
  // Fields count from 1. On false neither output has been written, so callers must leave without
  // using them.
  if (field == 0 || field > Count(frm.fields)) return false;
  GetFieldRecord(frm, field, record);
  GetSegment(frm, record.Segment(), segment);
  return true;
}

// The selector character written again in emphasis colours, where it first occurs in the text.
void EmphasiseSelector(FrameRecord& frm, const FieldRecord& record, const TextSegment& segment,
                       int col, int row, const Rect& clip) {
  const std::uint16_t selector = record.Selector();
  // Codes above 255 are keys without a character, such as 315 for F1, so there is nothing in the
  // text to emphasise.
  if (selector == 0 || selector > 255) return;
  // The search is case-sensitive: selector 's' is not found in "Save", although FrameKeySet
  // accepts the key in both cases.
  const char* at = static_cast<const char*>(
      std::memchr(segment.text, static_cast<char>(selector), text::Length(segment.text)));
  if (at == nullptr) return;
  // The foreground moves to a different colour number: 7 becomes 15, and 14 becomes 13. The
  // attribute is switched as well, between bold and plain.
  const std::uint8_t fg = segment.foreground <= 7 ? static_cast<std::uint8_t>(segment.foreground + 8)
                                                  : static_cast<std::uint8_t>(segment.foreground - 1);
  const std::uint8_t attr = segment.attribute == kBoldAttribute ? kPlainAttribute : kBoldAttribute;
  UseColours(frm.window, fg, segment.background, attr);
  WriteClipped(frm.window, col + static_cast<int>(at - segment.text), row, at, 1, clip);
}

}  // namespace

void WriteClipped(Window w, int col, int row, const char* text, int len, const Rect& clip) {
  if (row < clip.top || row > clip.bottom || len <= 0) return;
  // The limits are worked out as int because a scrolled column can be zero or negative, and are
  // narrowed to 16 bits only after clipping. Ten characters at column 3 with a clip of 5 to 9 span
  // 3 to 12, so five characters are written from text + 2.
  int from = col, to = col + len - 1;
  if (from < clip.left) from = clip.left;
  if (to > clip.right) to = clip.right;
  if (from > to) return;
  screen::ScreenInterface.write(w, static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(row),
                                text + (from - col), static_cast<std::uint16_t>(to - from + 1));
}

void DrawFrameBox(FrameRecord& frm, bool entry) {
  const char* box = entry ? frm.entryBox : frm.exitBox;
  if (box[0] == 0) return;
  const Window w = frm.window;
  UseColours(frm, kBorder);
  // The frame keeps its bounds counted from 0, while the screen counts from 1.
  const Rect r{static_cast<std::uint16_t>(frm.left + 1), static_cast<std::uint16_t>(frm.top + 1),
               static_cast<std::uint16_t>(frm.right + 1), static_cast<std::uint16_t>(frm.bottom + 1)};
  screen::ScreenInterface.box(w, text::CharsView(box, kBoxLength), r.left, r.top, r.right, r.bottom);
  const int len = static_cast<int>(frm.caption.Len());
  const int width = r.right - r.left + 1;
  if (len == 0 || width < 3) return;
  // The caption stays between the corners.
  const int shown = len < width - 2 ? len : width - 2;
  // With the box from column 1 to 20, a caption of 6 starts at 1 + 14 / 2 = 8; one of 30 is cut to
  // 18 and starts at 2.
  const int col = r.left + (width - shown) / 2;
  screen::ScreenInterface.write(w, static_cast<std::uint16_t>(col), r.top, frm.caption.s,
                                static_cast<std::uint16_t>(shown));
}

void ShowFrame(FrameRecord& frm, std::uint16_t left, std::uint16_t top, std::uint16_t right,
               std::uint16_t bottom) {
  // A left of 0 keeps the stored position and ignores the other three values. Otherwise the new
  // position is stored in the frame, so later drawing uses it too.
  if (left != 0) {
    frm.left = static_cast<std::uint16_t>(left - 1);
    frm.top = static_cast<std::uint16_t>(top - 1);
    frm.right = static_cast<std::uint16_t>(right - 1);
    frm.bottom = static_cast<std::uint16_t>(bottom - 1);
  }
  Rect area{static_cast<std::uint16_t>(frm.left + 1), static_cast<std::uint16_t>(frm.top + 1),
            static_cast<std::uint16_t>(frm.right + 1), static_cast<std::uint16_t>(frm.bottom + 1)};
  if (HasBox(frm)) {
    DrawFrameBox(frm, false);
    // The text area gives up one cell on each side so that the text does not overwrite the box.
    area = Rect{static_cast<std::uint16_t>(area.left + 1), static_cast<std::uint16_t>(area.top + 1),
                static_cast<std::uint16_t>(area.right - 1), static_cast<std::uint16_t>(area.bottom - 1)};
  }
  DrawFrame(frm, area);
}

void DrawFrame(FrameRecord& frm, const Rect& area) {
  const Window w = frm.window;
  if (Empty(area)) return;
  if (frm.clearFirst) {
    UseColours(frm, kNormalText);
    screen::ScreenInterface.clear(w, area.left, area.top, area.right, area.bottom);
  }
  const Rect view = ViewRect(frm);
  // While the view is scrolled the text keeps to the view rectangle, as the scrolling does;
  // unscrolled it may use the whole area.
  const bool scrolled = frm.viewRow != 0 || frm.viewCol != 0;
  const std::uint16_t count = Count(frm.segments);
  for (std::uint32_t n = 1; n <= count; ++n) {
    TextSegment s;
    GetSegment(frm, n, s);
    Rect clip = area;
    if (HeadingRow(frm, s.row))
      clip = Intersect(clip, ClipFor(frm, s.row));
    else if (scrolled)
      clip = Intersect(clip, view);
    bool selected = false;
    // A segment with field 0 is plain text and keeps its own colours.
    if (s.field != 0) {
      FieldRecord record;
      GetFieldRecord(frm, s.field, record);
      if (record.Kind() == FieldKind::kEditor) continue;  // drawn afterwards, over their whole area
      selected = SelectedChoice(record);
    }
    if (selected)
      UseColours(frm, kSelectedText);
    else
      SegmentColours(w, s);
    WriteClipped(w, ScreenColumnOf(frm, s.row, s.column), ScreenRowOf(frm, s.row), s.text,
                 static_cast<int>(text::Length(s.text)), clip);
  }
  const std::uint16_t fields = Count(frm.fields);
  for (std::uint32_t f = 1; f <= fields; ++f) {
    FieldRecord record;
    GetFieldRecord(frm, f, record);
    if (record.Kind() == FieldKind::kEditor) DrawEditorArea(frm, f, area, false);
  }
}

void DrawEditorArea(FrameRecord& frm, std::uint16_t field, const Rect& clip, bool on) {
  FieldRecord record;
  TextSegment segment;
  if (!FieldParts(frm, field, record, segment) || record.Kind() != FieldKind::kEditor) return;
  // The clip is chosen by the editor's first row and then holds for its whole area.
  const Rect bounds = Intersect(clip, ClipFor(frm, segment.row));
  if (Empty(bounds)) return;
  const int top = ScreenRowOf(frm, segment.row);
  const int left = ScreenColumnOf(frm, segment.row, segment.column);
  int width = FieldWidth(frm, field);
  const int height = FieldHeight(frm, field);
  // Keeps a row within the 256-byte line buffer below.
  if (width > 255) width = 255;
  // A bottom row above the first row wraps to a huge height, such as 3 - 6 + 1 = -2 read as 65534,
  // and the 0x7FFF limit rejects it.
  if (width <= 0 || height <= 0 || height > 0x7FFF) return;
  if (on)
    UseColours(frm, kPointerBar);
  else
    SegmentColours(frm.window, segment);
  lists::List lines = 0;
  EditorTextList(frm, field, lines);
  const std::uint16_t count = Count(lines);
  // Rows past the last line are blanked too, so that a text that has become shorter leaves
  // nothing behind.
  for (int i = 0; i < height; ++i) {
    const int row = top + i;
    if (row < bounds.top || row > bounds.bottom) continue;
    char line[256];
    // The row is written at full width, so the blanks also wipe what stood to the right of a
    // shorter line. An element that is not a string stays a blank row.
    std::memset(line, ' ', sizeof line);
    if (i < count) {
      // Read in place: a line may be longer than any string element copied out.
      const auto n = static_cast<std::uint16_t>(i + 1);
      const std::size_t len = lists::LineLength(lines, n);
      platform::Address addr = 0;
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      lists::GetElmtAddr(lines, n, addr, size, kind);
      if (addr != 0 && kind == lists::kString)
        std::memcpy(line, platform::PtrAs<const char>(addr),
                    len < static_cast<std::size_t>(width) ? len : width);
    }
    WriteClipped(frm.window, left, row, line, width, bounds);
  }
}

void DrawEditorField(FrameRecord& frm, std::uint16_t field, std::uint16_t lastRow,
                     std::uint16_t lastColumn, bool on) {
  DrawEditorArea(frm, field, Rect{1, 1, lastColumn, lastRow}, on);
}

void HighlightField(FrameRecord& frm, std::uint16_t field, bool on) {
  FieldRecord record;
  TextSegment segment;
  if (!FieldParts(frm, field, record, segment)) return;
  const Window w = frm.window;
  bool drawnOn = on;
  if (on) {
    // Turning the bar on hides the selected look of a choice; turning it off brings that look back
    // from the record, so no earlier colours need to be saved.
    UseColours(frm, kPointerBar);
  } else if (SelectedChoice(record)) {
    UseColours(frm, kSelectedText);
    drawnOn = true;  // a selected choice keeps its look, without the emphasis
  } else {
    SegmentColours(w, segment);
  }
  // DrawEditorArea sets its own colours from the on flag, so those chosen above do not matter
  // here.
  if (record.Kind() == FieldKind::kEditor) {
    const Rect inner = InnerRect(frm);
    DrawEditorField(frm, field, inner.bottom, inner.right, on);
    return;
  }
  const Rect clip = ClipFor(frm, segment.row);
  const int row = ScreenRowOf(frm, segment.row);
  const int col = ScreenColumnOf(frm, segment.row, segment.column);
  WriteClipped(w, col, row, segment.text, static_cast<int>(text::Length(segment.text)), clip);
  if (!drawnOn && IsSelector(record.Kind()))
    EmphasiseSelector(frm, record, segment, col, row, clip);
}

// Each field is repainted without the pointer bar, so this must run before the bar is drawn, or
// the current field loses it. ControlFrame calls it ahead of GotoField for that reason.
void DrawSelectorFieldsIn(FrameRecord& frm, int top, int bottom) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    FieldRecord record;
    GetFieldRecord(frm, f, record);
    if (!IsSelector(record.Kind())) continue;
    const int row = FieldScreenRow(frm, f);
    // The visibility test is needed even with the widest range, because a row scrolled off above
    // can arrive wrapped, as 65533 for example, and still lie between top and bottom.
    if (row < top || row > bottom || !FieldVisible(frm, f)) continue;
    HighlightField(frm, f, false);
  }
}

void DrawSelectorFields(FrameRecord& frm) { DrawSelectorFieldsIn(frm, 1, 0xFFFF); }

namespace {
std::string note;            // the status note, while no key was read since it was set
std::uint32_t noteKeys = 0;  // the keys read when it was set
}  // namespace

void SetStatusNote(text::CharsView text) {
  note.assign(text.data, text.Len());
  // The key count serves as the note's age: a note set at count 12 is shown while the count is 12
  // and dropped by the first status line call after it changes.
  noteKeys = support::KeysRead();
}

void StatusLineMessage(FrameRecord& frm, text::CharsView message) {
  if (!StatusLineEnabled) return;
  if (!note.empty() && support::KeysRead() != noteKeys) note.clear();
  // The note replaces whatever message was passed, even an empty one meant to clear the line.
  if (!note.empty()) message = text::CharsView(note.c_str(), note.size());
  const Window w = frm.window;
  // One column stays free at each end. With 80 columns the width is 78, and a message of 20 gets
  // an offset of 29, so it starts in column 31. The blanks around it erase the previous prompt.
  const int width = StatusLineColumns(frm) - 2;
  if (width <= 0) return;
  char line[256];
  std::memset(line, ' ', sizeof line);
  int len = static_cast<int>(message.Len());
  if (len > width) len = width;
  std::memcpy(line + (width - len) / 2, message.data, static_cast<std::size_t>(len));
  UseColours(frm, kPrompts);
  screen::ScreenInterface.write(w, 2, StatusLineRow(frm), line, static_cast<std::uint16_t>(width));
}

}  // namespace frames
