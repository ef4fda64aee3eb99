// Frames built at run time: segments in row order, text lines, string and GOTO fields.
#include "frames/frame_builders.h"

#include <cstring>

#include "format/field_record.h"
#include "frames/colours.h"
#include "frames/fields.h"
#include "frames/frame_layout.h"
#include "platform/memory.h"
#include "screen/screen_interface.h"
#include "text/strings.h"

namespace frames {
namespace {

// The child list of element of the root, made (and put in its slot) when it does not exist.
lists::List& EnsureChild(FrameRecord& frm, FrameElement element, lists::List& child) {
  // The child is a reference to the handle kept in frm, so the new list is at once visible to
  // later calls that read frm.segments or frm.fields.
  if (!lists::IsList(child)) {
    lists::List made = 0;
    lists::NewList(made);
    // The slot in the root must name the same list as the handle in frm: copies of a frame are
    // made from the root, and a list known only to the handle would be missing from them.
    lists::ReplaceBlock(&made, sizeof made, lists::kSubList, frm.root, element);
    child = made;
  }
  return child;
}

// Fields refer to their segment by number: those at or after an inserted segment move on by
// one, so that no field is left pointing at its neighbour's text.
void RenumberFieldsFrom(FrameRecord& frm, std::uint16_t n) {
  const std::uint16_t count = Count(frm.fields);
  for (std::uint32_t f = 1; f <= count; ++f) {
    FieldRecord record;
    GetFieldRecord(frm, f, record);
    if (record.Segment() < n) continue;
    record.SetWord(field::kSegment, static_cast<std::uint16_t>(record.Segment() + 1));
    PutFieldRecord(record, frm, f);
  }
}

void WindowSegment(FrameRecord& frm, TextSegment& segment, std::uint16_t column,
                   std::uint16_t row, std::uint16_t fieldNo, text::CharsView text) {
  // The colours are read from the window at the time of the call, so a caller that wants a role's
  // colours calls UseColours first, as AddTextLines does.
  const Window w = frm.window;
  MakeSegment(segment, column, row, screen::ScreenInterface.foreground(w),
              screen::ScreenInterface.background(w), screen::ScreenInterface.attribute(w),
              fieldNo, text);
}

}  // namespace

void UseColours(Window w, std::uint8_t fg, std::uint8_t bg, std::uint8_t attr) {
  screen::ScreenInterface.setAttribute(w, attr);
  screen::ScreenInterface.setForeground(w, fg);
  screen::ScreenInterface.setBackground(w, bg);
}

void UseColours(const FrameRecord& frm, Role role) {
  UseColours(frm.window, RoleForeground(frm, role), RoleBackground(frm, role),
             RoleAttribute(frm, role));
}

void MakeSegment(TextSegment& segment, std::uint16_t column, std::uint16_t row, std::uint8_t fg,
                 std::uint8_t bg, std::uint8_t attr, std::uint16_t fieldNo, text::CharsView text) {
  // Starts from a fresh segment, so nothing of an earlier use of the caller's variable remains.
  segment = TextSegment();
  segment.row = row;
  segment.column = column;
  segment.field = fieldNo;
  segment.foreground = fg;
  segment.background = bg;
  segment.attribute = attr;
  text::Assign(text, segment.text);
}

void AddSegment(FrameRecord& frm, const TextSegment& segment, std::uint16_t& n) {
  lists::List& segments = EnsureChild(frm, kSegmentElement, frm.segments);
  const std::uint16_t count = Count(segments);
  n = static_cast<std::uint16_t>(count + 1);
  for (std::uint32_t i = 1; i <= count; ++i) {
    TextSegment other;
    GetSegment(frm, i, other);
    if (other.row > segment.row) {
      n = i;
      break;
    }
  }
  TextSegment encoded = segment;
  EncodeSegment(encoded);
  char stored[kStoredSegmentCapacity];
  const std::size_t size = PackSegment(encoded, stored);
  lists::InsertBlock(stored, static_cast<std::uint16_t>(size), lists::kString, segments, n);
  if (n <= count) RenumberFieldsFrom(frm, n);
  const std::size_t len = text::Length(segment.text);
  const auto lastColumn = static_cast<std::uint16_t>(segment.column + (len > 0 ? len - 1 : 0));
  if (frm.textWidth < lastColumn) frm.textWidth = lastColumn;
  if (frm.textHeight < segment.row) frm.textHeight = segment.row;
}

void AddTextLine(FrameRecord& frm, std::uint16_t column, std::uint16_t row, text::CharsView text) {
  TextSegment segment;
  WindowSegment(frm, segment, column, row, 0, text);
  std::uint16_t n = 0;
  AddSegment(frm, segment, n);
}

void AddTextLines(FrameRecord& frm, lists::List lines) {
  UseColours(frm, kNormalText);
  auto row = static_cast<std::uint16_t>(frm.headingLines + 1);
  if (row < 2) row = 2;
  const std::uint16_t count = Count(lines);
  for (std::uint32_t i = 1; i <= count; ++i, ++row) {
    // Read in place up to the 0 byte: a line shortened where it stands (as a reflow does)
    // keeps its larger block, which a copy into a segment's 80 characters would refuse.
    char line[kSegmentTextLength + 1] = {};
    platform::Address at = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(lines, i, at, size, kind);
    if (at != 0 && kind == lists::kString) {
      const char* p = platform::PtrAs<const char>(at);
      for (std::size_t k = 0; k < size && k < kSegmentTextLength && p[k] != 0; ++k) line[k] = p[k];
    }
    AddTextLine(frm, 2, row, text::CharsView(line, sizeof line));
  }
}

void InitFieldRecord(FieldRecord& record) {
  format::FieldRecord r;
  r.kind = FieldKind::kDisplay;
  format::EncodeFieldRecord(r, record.bytes);
}

void AddStringField(FrameRecord& frm, std::uint16_t col, std::uint16_t row, text::CharsView text,
                    std::uint16_t width) {
  if (width > kSegmentTextLength) width = kSegmentTextLength;
  char value[kSegmentTextLength + 1] = {};
  std::memset(value, ' ', width);
  const std::size_t len = text.Len() < width ? text.Len() : width;
  std::memcpy(value, text.data, len);
  lists::List& fields = EnsureChild(frm, kFieldElement, frm.fields);
  const auto fieldNo = static_cast<std::uint16_t>(Count(fields) + 1);
  TextSegment segment;
  WindowSegment(frm, segment, col, row, fieldNo, text::CharsView(value, sizeof value));
  std::uint16_t n = 0;
  AddSegment(frm, segment, n);
  format::FieldRecord r;
  r.kind = FieldKind::kString;
  r.segment = n;
  FieldRecord record;
  format::EncodeFieldRecord(r, record.bytes);
  PutFieldRecord(record, frm, fieldNo);
}

void AddGotoField(FrameRecord& frm, std::uint16_t col, std::uint16_t row, text::CharsView text,
                  std::uint16_t width, std::uint16_t selector, text::CharsView target) {
  AddStringField(frm, col, row, text, width);
  const std::uint16_t fieldNo = Count(frm.fields);
  FieldRecord record;
  GetFieldRecord(frm, fieldNo, record);
  format::FieldRecord r = format::DecodeFieldRecord(record.bytes);
  r.kind = FieldKind::kGoto;
  r.selector = selector;
  text::Assign(target, text::CharsRef(r.target, field::kTargetLength));
  format::EncodeFieldRecord(r, record.bytes);
  PutFieldRecord(record, frm, fieldNo);
}

}  // namespace frames
