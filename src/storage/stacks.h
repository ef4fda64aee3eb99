// Small stacks of bytes and words kept in virtual storage.
//
// A stack is the handle of its top cell (the null handle when empty). Every cell is a 9-byte
// block: the handle of the cell below, a width tag ('B' or 'W') and the value. A pop of the
// other width, or of an empty stack, is reported as a misuse, which catches unbalanced push and
// pop sequences in the callers.
#pragma once

#include <cstdint>

#include "storage/vstorage.h"

namespace storage {

using Stack = Handle;

inline constexpr std::uint16_t kStackCellSize = 9;

// s := the empty stack.
void NewStack(Stack& s);
// Push a byte or word cell; "Out of memory" through the error report, and nothing pushed,
// when virtual storage is full.
void PushByte(Stack& s, std::uint8_t b);
void PushWord(Stack& s, std::uint16_t w);
// Pop a cell of that width. A cell of the other width is reported, then read with the asked
// width and popped; an empty stack is reported and gives 0.
std::uint8_t PopByte(Stack& s);
std::uint16_t PopWord(Stack& s);
// True when s holds no cell.
inline bool StackEmpty(Stack s) { return s == 0; }

}  // namespace storage
