// The hash table of index positions.
#include "files/position_hints.h"

#include <cstring>

namespace files {

// Reads 20 bytes whatever the key holds, so equal names must also agree in the bytes after their
// end.
std::uint32_t PositionHints::Hash(const char* key) {
  std::uint64_t a = 0, b = 0;
  std::uint32_t c = 0;
  std::memcpy(&a, key, 8);
  std::memcpy(&b, key + 8, 8);
  std::memcpy(&c, key + 16, 4);
  std::uint64_t x = a * 0x9E3779B97F4A7C15u + b;
  x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9u + c;
  x = (x ^ (x >> 32)) * 0x94D049BB133111EBu;
  return static_cast<std::uint32_t>(x >> 32);
}

void PositionHints::Reset(std::uint32_t expected) {
  // A power of two, so that mask_ can wrap an index. 100 expected entries give 256 places.
  std::uint32_t size = 16;
  while (size < 2 * expected + 16) size *= 2;
  table_.assign(size, Hint{});
  mask_ = size - 1;
  used_ = 0;
}

// Position 0 marks a free place, so pos must not be 0. The search ends only at a free place.
void PositionHints::Add(std::uint32_t hash, std::uint32_t pos, const Ahead& ahead) {
  std::uint32_t i = Home(hash);
  while (table_[i].pos != 0) i = (i + 1) & mask_;
  table_[i] = Make(hash, pos, ahead);
  ++used_;
}

}  // namespace files
