// Block notation: lists built from flat memory blocks in place, and flattened back.
//
// In the notation with kinds (two different delimiters) each element is
//   delim1, its 2-byte kind (low byte first), its body, delim2
// and a sub-list's body is its elements followed by one more delim2. With equal delimiters
// (CR LF for text) each element is its body and the delimiter, without kinds or nesting.
// Without delimiters, a record size cuts the block into fixed-size records.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "platform/memory.h"
#include "text/chars.h"

namespace lists {

// A kind argument of 65000 or more (as unsigned; -1 to -536 signed) is given to every element
// and no kind is read from the block; any smaller value means each element's kind is stored
// in the block. With a record size, kinds are never read and every record gets kind.
// Only the notation with kinds nests: an element of kind -1 anywhere else (stored, or given
// as the kind argument) is damage, and parsing stops before it.
inline constexpr std::uint16_t kFirstGivenKind = 65000;

// Makes l a new list of the elements written in the block at addr, without copying: the
// element nodes lie in one node array and point into the block, and l owns both from then on
// (also when the block could not be parsed: "Delim-RecSize conflict" and "RecSize too small"
// give an empty list that owns the block). Only with ListStatus 6 (no memory) is l null and
// the block still the caller's. A damaged block never makes it read or write outside the
// block or the node array.
void ListFromBlock(platform::Address addr, std::uint16_t size, text::CharsView delim1,
                   text::CharsView delim2, std::uint16_t recSize, std::int16_t kind, List& l);

// Writes l into a new DOS block (addr, size) in the block notation; recSize tells a uniform
// record size or 0. ListStatus 6 when the list does not fit in 65535 bytes or memory is short.
void ListToBlock(List l, text::CharsView delim1, text::CharsView delim2, platform::Address& addr,
                 std::uint16_t& size, std::uint16_t& recSize);

// Counts elements and sub-list elements of the whole tree; memBytes is what the tree takes in
// memory; the result is the sum of all data bytes.
std::int32_t MeasureList(List l, std::int32_t& nElems, std::uint16_t& nLists, std::int32_t& memBytes);

}  // namespace lists
