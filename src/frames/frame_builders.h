// Frames built at run time: text segments and lines, string and GOTO fields, and the command
// words that every dialogue shares.
//
// Segments are kept in row order and fields refer to their segment by number, so a frame built
// here adds its lines and fields from top to bottom.
#pragma once

#include <cstdint>

#include "frames/field_record.h"
#include "frames/frame.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace frames {

// The command words: stay in the frame, finish it, cancel it, another field was made current.
inline constexpr char kContinue[] = "CONTINUE";
inline constexpr char kSubmit[] = "SUBMIT";
inline constexpr char kCancel[] = "CANCEL";
inline constexpr char kMovePointerBar[] = "MovePointerBar";

void MakeSegment(TextSegment& segment, std::uint16_t column, std::uint16_t row, std::uint8_t fg,
                 std::uint8_t bg, std::uint8_t attr, std::uint16_t fieldNo, text::CharsView text);
// Inserts segment, encoded, before the first segment on a greater row (the segment list is
// made when the frame has none), widens textWidth and textHeight to cover it, n := its number.
void AddSegment(FrameRecord& frm, const TextSegment& segment, std::uint16_t& n);
// Literal text in the window's current colours.
void AddTextLine(FrameRecord& frm, std::uint16_t column, std::uint16_t row, text::CharsView text);
// Each string of lines becomes a line of text at column 2, from row headingLines + 1 (at least
// row 2) down, in NORMALTEXT colours; a line longer than a segment's 80 characters is cut.
void AddTextLines(FrameRecord& frm, lists::List lines);
// All bytes 0 but the kind, DISPLAY.
void InitFieldRecord(FieldRecord& record);
// A STRING field at (row, col): text left-justified in width, the window's current colours.
void AddStringField(FrameRecord& frm, std::uint16_t col, std::uint16_t row, text::CharsView text,
                    std::uint16_t width);
// AddStringField, then the field becomes GOTO with that selector key and target frame.
void AddGotoField(FrameRecord& frm, std::uint16_t col, std::uint16_t row, text::CharsView text,
                  std::uint16_t width, std::uint16_t selector, text::CharsView target);

}  // namespace frames
