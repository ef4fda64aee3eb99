// Numbers to text and text to numbers: cardinals, integers, long integers, reals, clock times,
// and character codes written into message texts.
//
// Nothing here allocates. Results that do not fit the target are cut at its end; width 0 adds
// no blanks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/chars.h"

namespace text {

void InitCodec();  // the tables of powers of ten

void CardToText(std::uint16_t n, std::uint16_t width, CharsRef s);
void IntToText(std::int16_t n, std::uint16_t width, CharsRef s);
void LongToText(std::int32_t n, std::uint16_t width, CharsRef s);
// Fixed point with `decimals` digits after the point (a point always, none after it for 0),
// right-justified to width (at most 80). A negative decimals writes nothing.
void RealToText(double x, std::int16_t decimals, std::uint16_t width, CharsRef s);

// Skip every non-digit from start, then read one run of digits (16-bit values wrap). False and
// n = 0 when no digit comes. TextToInt turns the sign at every "-" skipped; TextToLong is
// negative when any "-" was skipped.
bool TextToCard(CharsView s, std::size_t start, std::uint16_t& n);
bool TextToInt(CharsView s, std::size_t start, std::int16_t& n);
bool TextToLong(CharsView s, std::size_t start, std::int32_t& n);
// A decimal real: sign, up to 16 significant digits with an optional fraction, and an exponent
// after a capital E. False when no digit or point comes, the exponent has no digit or exceeds
// 307, or the value overflows.
bool TextToReal(CharsView s, std::size_t start, double& x);

// Appends src to dst, each esc followed by three decimal digits becoming the character with
// that code ("#024" is the up arrow).
void AppendDecoded(CharsRef dst, char esc, CharsView src);
// " 3:07:09:45p": a 12-hour clock, the hour with a leading blank.
void TimeToText(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                std::uint16_t hundredths, CharsRef s);

}  // namespace text
