// A list's element nodes, for code that keeps its own array of them in step with the list (the
// record index) so that it can reach an element without walking to it.
//
// A node is the heap address of one element; it stays the element's until the element is
// deleted or the list disposed. None of these reads moves the cursor, sets ListStatus or
// reports: the caller knows the list is live.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "storage/vstorage.h"

namespace lists {

using Node = platform::Address;

// The bytes of one node in the heap, for a caller that fetches it ahead.
inline constexpr std::uint16_t kNodeBytes = 17;

// TRUE when l is a live list (no status, no report).
bool ListIsLive(List l);

Node FirstNode(List l);
Node LastNode(List l);
Node CursorNode(List l);  // 0 when the list has no cursor
Node NextNode(Node n);    // 0 after the last
Node PrevNode(Node n);    // 0 before the first

// The element's size and the storage block holding its bytes.
std::uint16_t NodeSize(Node n);
storage::Handle NodeData(Node n);

// Puts the cursor of l on element pos, whose node n the caller holds from an array kept in
// step with the list, without walking there. Nothing changes for n 0.
void PlaceCursor(List l, std::uint16_t pos, Node n);

}  // namespace lists
