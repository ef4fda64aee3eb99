// Searches in strings and memory blocks, and the module's case-sensitive switch.
//
// The folding searches compare upper-cased characters while the switch is off (the start-up
// state). A caller that needs an exact-case search turns the switch on around the call and
// restores the previous value afterwards.
#pragma once

#include <cstddef>

#include "text/chars.h"

namespace text {

void InitStrings();  // switch off
bool CaseSensitive();
bool SetCaseSensitive(bool on);  // returns the previous value

// Case-sensitive. capacity(s) when there is none, or the pattern is empty or longer than s.
std::size_t Pos(CharsView pattern, CharsView s);
std::size_t PosFrom(CharsView pattern, CharsView s, std::size_t start);
// Folding.
bool Contains(CharsView pattern, CharsView s);
bool Search(CharsView pattern, CharsView s, std::size_t& position);

// Block searches: `length` when nothing is found.
std::size_t FindInBuffer(CharsView pattern, const void* block, std::size_t length);
std::size_t CountChar(const void* block, std::size_t length, char ch);
// Last position in the block of a character of `set`; folding, and the exact-case form.
std::size_t LastIndexOfAny(const void* block, std::size_t length, CharsView set);
std::size_t LastIndexOfAnyExact(const void* block, std::size_t length, CharsView set);

// TRUE when the first non-blank text of s from start begins with pattern.
bool StartsWithAfterBlanks(CharsView pattern, CharsView s, std::size_t start);

}  // namespace text
