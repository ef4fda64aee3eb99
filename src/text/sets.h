// Bit sets of small numbers, written in the program as set literals like "{27, 315..324}".
//
// A set is an array of 16-bit words whose width is 16 elements a word; element n is bit
// n mod 16 of word n div 16. Key sets have 32 words (0..511), character sets 16 (0..255).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "text/chars.h"

namespace text {

using SetRef = std::span<std::uint16_t>;
using SetView = std::span<const std::uint16_t>;
using KeySet = std::array<std::uint16_t, 32>;
using CharSet = std::array<std::uint16_t, 16>;

// Builds DigitChars and PrintableChars.
void InitSets();
const CharSet& DigitChars();      // '0'..'9'
const CharSet& PrintableChars();  // ' '..'~'

void ClearSet(SetRef s);
// An element beyond the width of s is reported as "Set element out of range"; when the report
// returns, InclElement changes nothing and InSet answers false.
void InclElement(SetRef s, std::uint16_t n);
bool InSet(SetView s, std::uint16_t n);
// Adds the elements of a set literal to s (s is not cleared first). A malformed literal is a
// programming error, reported as "Programmer error #N..." with the elements before the fault
// kept.
void AppendSet(SetRef s, CharsView literal);
// r := a OR b and r := a AND NOT b, word by word, over r's width.
void SetUnion(SetView a, SetView b, SetRef r);
void SetDifference(SetView a, SetView b, SetRef r);

}  // namespace text
