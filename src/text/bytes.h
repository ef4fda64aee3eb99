// Byte-level memory primitives under the string operations, and byte or word access at an
// address of conventional memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace text {

// Copies n bytes; overlapping blocks are read before they are overwritten.
void Move(const void* src, void* dst, std::size_t n);
void Fill(void* dst, std::size_t n, std::uint8_t b);
void WordFill(void* dst, std::size_t nWords, std::uint16_t w);

// With n >= 0: offset of the first of n bytes at p equal to b, or n. With n < 0 the search runs
// backwards from p over -n bytes: minus the distance back to the byte found (0 for p itself),
// or n. ScanNot looks for the first byte different from b.
std::ptrdiff_t Scan(const void* p, std::ptrdiff_t n, std::uint8_t b);
std::ptrdiff_t ScanNot(const void* p, std::ptrdiff_t n, std::uint8_t b);

// Address arithmetic and access in the 32-bit address space (little-endian words).
constexpr platform::Address AddOffset(platform::Address a, std::int32_t offset) {
  return static_cast<platform::Address>(static_cast<std::int64_t>(a) + offset);
}
std::uint8_t PeekByte(platform::Address a);
std::uint16_t PeekWord(platform::Address a);
void PokeByte(platform::Address a, std::uint8_t b);
void PokeWord(platform::Address a, std::uint16_t w);

}  // namespace text
