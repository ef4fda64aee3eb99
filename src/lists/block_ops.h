// Searching and sorting lists by their element data.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "platform/memory.h"
#include "text/chars.h"

namespace lists {

// Position of the first element from `from` towards `to` (backwards when to is not greater)
// whose data contains pattern, with offset := where it starts; 0 when none.
std::uint16_t FindInList(text::CharsView pattern, List l, std::uint16_t from, std::uint16_t to,
                         std::uint16_t& offset);

// compare(a, aSize, b, bSize) > 0 means a belongs after b.
using CompareProc = std::int16_t (*)(platform::Address a, std::uint16_t aSize, platform::Address b,
                                     std::uint16_t bSize);

// Sorts l in place; the cursor stays on the same position.
void SortList(List l, CompareProc compare);

}  // namespace lists
