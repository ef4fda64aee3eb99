// Calculator-style entry of numbers: the number stays right-aligned in its field, digits enter
// at the decimal point and push the integer part left, and after "." the decimal places fill
// from the left.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_interface.h"
#include "text/chars.h"
#include "text/sets.h"

namespace entry {

// Edits the number in text (at most 80 characters) on one screen line at (column, row), width
// characters wide (0: the text's capacity). decimals is the number of decimal places; isReal
// lets a fraction grow to the left when all places are used. decimalMode says whether the
// user is typing decimal places, and survives from one call to the next (a help call between
// them). Returns when a key of exitKeys was read, with that key.
void NumEdit(screen::Window window, text::CharsRef text, std::uint16_t column, std::uint16_t row,
             std::uint16_t width, std::uint16_t decimals, bool isReal, bool& decimalMode,
             std::uint16_t& key, const text::KeySet& exitKeys);

// The number the entry makes of the characters of keys typed one after the other into a blank
// field of width places (as FieldEntry runs it: no decimals given, isReal for a REAL field):
// false as soon as one of them is not a number key or would be refused (a beep) or change
// nothing (a second point, a point in an integer, a second minus); a "0" where the zero stands
// is taken, as the zero it already is. Else text := the field's text, right-aligned in width.
// No click and no beep are made.
bool TypeNumber(text::CharsView keys, std::uint16_t width, bool isReal, std::string& text);

}  // namespace entry
