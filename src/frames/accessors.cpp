// A field's text, place and size, and an EDITOR field's text lines.
#include "frames/accessors.h"

#include "frames/fields.h"
#include "text/strings.h"

namespace frames {
namespace {

// Looks up a field's record and then the segment that record names, and derives text, position and
// size from the pair. FieldSegment is the shared step: for field 0 or a number past the field
// count it resets the segment, so callers read default values. The two list functions need only
// the record, because an editor's lines hang under frm.editorTexts.
void FieldSegment(FrameRecord& frm, std::uint16_t field, FieldRecord& record,
                  TextSegment& segment) {
  GetFieldRecord(frm, field, record);
  if (field == 0 || field > Count(frm.fields)) {
    segment = TextSegment();
    return;
  }
  GetSegment(frm, record.Segment(), segment);
}

}  // namespace

void GetFieldText(FrameRecord& frm, std::uint16_t field, text::CharsRef text) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  text::Assign(segment.text, text);
}

std::uint16_t FieldRow(FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  return segment.row;
}

std::uint16_t FieldColumn(FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  return segment.column;
}

std::uint16_t FieldScreenRow(FrameRecord& frm, std::uint16_t field) {
  // A row scrolled off above the frame can come out negative and wraps in 16 bits: top 4, row 3,
  // viewRow 10 gives -3, returned as 65533.
  return static_cast<std::uint16_t>(ScreenRowOf(frm, FieldRow(frm, field)));
}

std::uint16_t FieldScreenColumn(FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  return static_cast<std::uint16_t>(ScreenColumnOf(frm, segment.row, segment.column));
}

std::uint16_t FieldWidth(FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  // Both end columns count: right column 40 and segment column 11 give 30.
  if (record.Kind() == FieldKind::kEditor)
    return static_cast<std::uint16_t>(record.Word(field::kRightCol) - segment.column + 1);
  return static_cast<std::uint16_t>(text::Length(segment.text));
}

std::uint16_t FieldHeight(FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  TextSegment segment;
  FieldSegment(frm, field, record, segment);
  // kLines is used as the last row, not as a number of lines: 12 with first row 8 gives 5.
  if (record.Kind() == FieldKind::kEditor)
    return static_cast<std::uint16_t>(record.Word(field::kLines) - segment.row + 1);
  return 1;
}

bool EditorTextList(FrameRecord& frm, std::uint16_t field, lists::List& list) {
  list = 0;
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  if (record.Kind() != FieldKind::kEditor || record.Word(field::kEditorText) == 0) return false;
  // The list is stored before the check, so callers must go by the result.
  list = ChildAt(frm.editorTexts, record.Word(field::kEditorText));
  return lists::IsList(list);
}

void EditorList(FrameRecord& frm, std::uint16_t field, lists::List& list) {
  list = 0;
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  if (record.Kind() != FieldKind::kEditor) {
    ShowFrameMessage("BadFld");
    return;
  }
  list = ChildAt(frm.editorTexts, record.Word(field::kEditorText));
}

}  // namespace frames
