// Texts as lists of lines: measurements and in-line editing of string elements.
//
// A text is a List of kind -2 elements, one per line, without line ends. A line's length is
// the number of characters before its 0 byte, or its size when it has none (lines read from
// a file have none; lines written by these operations have one).
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace lists {

std::uint16_t LineLength(List l, std::uint16_t i);
std::uint16_t MaxLineLength(List l);  // 0 for an empty list
// Blanks at the start of line i; -1 for an empty line.
std::int16_t LeadingBlanks(List l, std::uint16_t i);
// Sum of the lengths of lines from..to; to is cut at the list's length.
std::int32_t TextSize(List l, std::uint16_t from, std::uint16_t to);
std::int16_t ElmtKind(List l, std::uint16_t i);
// GetElmt of line i into s; reports "Not a string" for another kind (s holds its bytes).
void GetTextLine(List l, std::uint16_t i, text::CharsRef s);
// Inserts n characters before position pos (0-based, cut to the line length) of line i.
void InsertText(List& l, std::uint16_t i, const char* text, std::uint16_t n, std::uint16_t pos);
// Writes n characters over line i from pos, lengthening the line when needed (a gap between
// the line's end and pos is filled with blanks).
void OverwriteText(List& l, std::uint16_t i, const char* text, std::uint16_t n, std::uint16_t pos);
// TRUE if l is not a list, or every element is a string of blanks only (or empty).
bool IsBlankText(List l);
// Removes the UTF-8 byte-order mark (EF BB BF) that some editors write before the first line
// of a file; true when there was one.
bool DropByteOrderMark(List& l);
// Expands the tabs of every line that has one; changed tells whether any line had one.
void DetabText(List& l, bool& changed);
// Inserts copies of count elements of src from `from` into dst from position at (appended
// when that would pass 65535). A sub-list element is copied with its whole tree.
void CopyLines(List src, std::uint16_t from, std::uint16_t count, List& dst, std::uint16_t at);

}  // namespace lists
