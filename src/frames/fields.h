// Fields of a frame by name and by number: finding a field, reading and writing its value,
// its record and its text segment, and the selector of the current field.
#pragma once

#include <cstdint>

#include "frames/field_record.h"
#include "frames/frame.h"
#include "frames/value_encoding.h"
#include "text/chars.h"

namespace frames {

// The first field whose name, without blanks, equals fieldName upper-cased without blanks;
// it becomes the current field. 0, and a report through support::ReportError, when there is none.
std::uint16_t FieldIndex(FrameRecord& frm, text::CharsView fieldName);
// The same search without a report and without changing the current field: 0 when no field
// has that name.
std::uint16_t FindField(FrameRecord& frm, text::CharsView fieldName);
// value := the field's text. Nothing is read when there is no such field.
void GetFieldValue(FrameRecord& frm, text::CharsView fieldName, text::CharsRef value);
// Sets the field's text and its changed flag. With rightJustify the text keeps its length:
// a shorter value gets blanks in front, a longer one keeps its first characters.
void SetFieldValue(FrameRecord& frm, text::CharsView fieldName, text::CharsView value,
                   bool rightJustify);
// The selector character of the current field when it is GOTO or CHOICE with a selector code
// up to 255; else 0.
char CurrentSelector(FrameRecord& frm);

// Segment n of the segment list, decoded (cleared when there is none).
void GetSegment(FrameRecord& frm, std::uint16_t n, TextSegment& segment);
// Encodes a copy of segment and puts it in place of the field's segment.
void PutFieldSegment(const TextSegment& segment, FrameRecord& frm, std::uint16_t field);
// Field record n (cleared when there is none); PutFieldRecord appends beyond the end.
void GetFieldRecord(FrameRecord& frm, std::uint16_t field, FieldRecord& record);
void PutFieldRecord(const FieldRecord& record, FrameRecord& frm, std::uint16_t field);

}  // namespace frames
