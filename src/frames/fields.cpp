// Fields of a frame by name and number.
#include "frames/fields.h"

#include "frames/field_kinds.h"
#include "support/error_report.h"
#include "text/strings.h"

namespace frames {

// Reads and writes a frame's fields, which are spread over two lists: field records, and text
// segments that the records refer to by number. Names are turned into field numbers from 1, with 0
// for not found, and the value methods go from name to record to segment. Records and segments are
// worked on as copies, so a change reaches the frame only when the copy is put back.
void GetSegment(FrameRecord& frm, std::uint16_t n, TextSegment& segment) {
  segment = TextSegment();
  if (n == 0 || n > Count(frm.segments)) return;
  char stored[kStoredSegmentCapacity] = {};
  std::int16_t kind = 0;
  lists::GetElmt(frm.segments, n, stored, sizeof stored, kind);
  const std::size_t size = text::CharsView(stored, sizeof stored).Len();
  // The byte that ends the text is handed over too, so 10 characters give size 11; text that fills
  // the whole buffer has no such byte and keeps its size.
  if (!UnpackSegment(stored, size < sizeof stored ? size + 1 : size, segment)) return;
  DecodeSegment(segment);
}

// Takes the number of the field, not of the segment, and finds the segment through the field's
// record. A field without a segment in the list is left as it is.
void PutFieldSegment(const TextSegment& segment, FrameRecord& frm, std::uint16_t field) {
  FieldRecord record;
  GetFieldRecord(frm, field, record);
  const std::uint16_t n = record.Segment();
  if (n == 0 || n > Count(frm.segments)) return;
  // Encoding works on a copy, so the caller's segment stays readable.
  TextSegment encoded = segment;
  EncodeSegment(encoded);
  char stored[kStoredSegmentCapacity];
  const std::size_t size = PackSegment(encoded, stored);
  lists::ReplaceBlock(stored, static_cast<std::uint16_t>(size), lists::kString, frm.segments, n);
}

// A number outside the list gives an all-zero record. Its segment number is then 0, which
// GetSegment and PutFieldSegment turn away in their turn.
void GetFieldRecord(FrameRecord& frm, std::uint16_t field, FieldRecord& record) {
  record = FieldRecord();
  if (field == 0 || field > Count(frm.fields)) return;
  std::int16_t kind = 0;
  lists::GetElmt(frm.fields, field, record.bytes, sizeof record.bytes, kind);
}

void PutFieldRecord(const FieldRecord& record, FrameRecord& frm, std::uint16_t field) {
  // Field records keep the kind the compiler gives them, whoever writes them.
  if (field > Count(frm.fields))
    lists::InsertBlock(record.bytes, sizeof record.bytes, kRecordKind, frm.fields, field);
  else
    lists::ReplaceBlock(record.bytes, sizeof record.bytes, kRecordKind, frm.fields, field);
}

std::uint16_t FindField(FrameRecord& frm, text::CharsView fieldName) {
  text::Chars<field::kNameLength> wanted(fieldName);
  // Blanks go before the cut, so "first name" of any length compares as FIRSTNAME.
  text::Chars<256> squeezed(fieldName);
  text::RemoveChar(' ', squeezed);
  text::Caps(squeezed);
  text::Assign(squeezed, wanted);
  const std::uint16_t count = Count(frm.fields);
  // The counter is wider than count, so the loop also ends when count is 65535.
  for (std::uint32_t n = 1; n <= count; ++n) {
    FieldRecord record;
    GetFieldRecord(frm, n, record);
    // Stored names lose their blanks too: a name declared with a blank inside its quotes
    // could otherwise never be found.
    text::Chars<field::kNameLength> stored(record.Name());
    text::RemoveChar(' ', stored);
    // Only the wanted name was put in capitals; the stored one is compared in the case its record
    // has. Of equal names the lowest number wins.
    if (text::Equal(stored, wanted)) return n;
  }
  return 0;
}

// A name that is found also becomes the current field, so reading or setting a value by name moves
// the current field too. A name that is not found leaves it alone, and 0 is returned if the report
// comes back.
std::uint16_t FieldIndex(FrameRecord& frm, text::CharsView fieldName) {
  const std::uint16_t found = FindField(frm, fieldName);
  if (found != 0) {
    frm.currentField = found;
    return found;
  }
  text::Chars<256> message(fieldName);
  text::Append(message, " is not a field in frame ");
  text::Append(message, frm.name);
  if (frm.file != nullptr) {
    text::Append(message, " of file ");
    text::Append(message, frm.file->fileName);
  }
  support::ReportError(message);
  return 0;
}

void GetFieldValue(FrameRecord& frm, text::CharsView fieldName, text::CharsRef value) {
  const std::uint16_t n = FieldIndex(frm, fieldName);
  // The caller's value stays untouched when there is no such field.
  if (n == 0) return;
  FieldRecord record;
  GetFieldRecord(frm, n, record);
  TextSegment segment;
  GetSegment(frm, record.Segment(), segment);
  text::Assign(segment.text, value);
}

void SetFieldValue(FrameRecord& frm, text::CharsView fieldName, text::CharsView value,
                   bool rightJustify) {
  const std::uint16_t n = FieldIndex(frm, fieldName);
  if (n == 0) return;
  FieldRecord record;
  GetFieldRecord(frm, n, record);
  record.SetChanged(true);
  PutFieldRecord(record, frm, n);
  TextSegment segment;
  GetSegment(frm, record.Segment(), segment);
  if (rightJustify) {
    // The width is the length of the text held now, not a declared one. Over a text of 5
    // characters, "7" becomes four blanks and the 7, while "1234567" is cut to "12345". The branch
    // without justification does not pad, so it can change the width a later call finds.
    const std::size_t width = text::Length(segment.text);
    const std::size_t len = value.Len();
    text::Chars<kSegmentTextLength> t;
    if (len >= width) {
      text::Slice(value, 0, width, t);
    } else {
      text::Assign(value, t);
      text::InsertChars(' ', t, 0, width - len);
    }
    text::Assign(t, segment.text);
  } else {
    text::Assign(value, segment.text);
  }
  PutFieldSegment(segment, frm, n);
}

char CurrentSelector(FrameRecord& frm) {
  FieldRecord record;
  GetFieldRecord(frm, frm.currentField, record);
  if (!IsSelector(record.Kind())) return 0;
  const std::uint16_t selector = record.Selector();
  // A selector above 255 does not fit a char and counts as none, like a field that is no selector.
  return selector <= 255 ? static_cast<char>(selector) : 0;
}

}  // namespace frames
