// String operations on fixed-capacity strings.
//
// Every operation cuts its result at the target's capacity and never reports that it did.
// Source arguments are read as if passed by value: a source may be the target itself.
// Positions and counts are 0-based; a failed search returns the searched capacity.
#pragma once

#include <cstddef>

#include "text/bytes.h"
#include "text/chars.h"
#include "text/numbers.h"
#include "text/search.h"

namespace text {

std::size_t Length(CharsView s);

// dst := src. A smaller source array is copied whole and followed by 0; otherwise the first
// capacity(dst) bytes are copied and dst may end without a terminator.
void Assign(CharsView src, CharsRef dst);
// Copies min(capacity(src), capacity(dst)) bytes; when src's array is not the larger, the
// length becomes Length(src).
void AssignCut(CharsView src, CharsRef dst);
// dst := s1 followed by s2.
void Concat(CharsView s1, CharsView s2, CharsRef dst);
void Append(CharsRef dst, CharsView src);
// Inserts src at pos (pos <= capacity - 1, else nothing). A pos behind the terminator puts the
// text there, leaving the visible string as it was.
void Insert(CharsView src, CharsRef dst, std::size_t pos);
void Delete(CharsRef s, std::size_t pos, std::size_t n);
void Slice(CharsView src, std::size_t pos, std::size_t n, CharsRef dst);
void SetLength(CharsRef s, std::size_t n);

int Compare(CharsView a, CharsView b);  // -1, 0, 1; a prefix sorts first
bool Equal(CharsView a, CharsView b);
bool IsBlank(CharsView s);

void Caps(CharsRef s);  // only a..z change
inline char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
void StripLeading(char ch, CharsRef s);
void StripTrailing(char ch, CharsRef s);
void RemoveChar(char ch, CharsRef s);
// Tabs become blanks up to the next multiple of 8; a tab at a column 7 modulo 8 takes 9.
void ExpandTabs(CharsRef s);
// ExpandTabs, then leading and trailing blanks removed and runs of blanks made one.
void CompressBlanks(CharsRef s);
void InsertChars(char ch, CharsRef s, std::size_t pos, std::size_t n);

void Center(CharsRef s, std::size_t width);
void RightJustify(CharsRef s, std::size_t width);
void LeftJustify(CharsRef s, std::size_t width);
// Inserts src (cut to Length(s)) at pos and drops as many characters from the front, so the
// length stays the same.
void ShiftIn(CharsView src, CharsRef dst, std::size_t pos);
void BlankShift(CharsRef s, std::size_t pos, std::size_t n);
void ReplaceAll(CharsView oldText, CharsView newText, CharsRef s);

}  // namespace text
