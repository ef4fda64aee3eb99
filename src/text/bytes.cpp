// Byte-level memory primitives.
#include "text/bytes.h"

#include <cstring>

namespace text {

// Copies, fills and searches raw memory, and reads or writes bytes and words at an Address that
// PtrAs turns into a pointer. Both public searches share ScanFor. Words are handled as two bytes,
// low byte first, so neither host byte order nor alignment matters. Nothing checks bounds: the
// caller answers for the whole range.
void Move(const void* src, void* dst, std::size_t n) {
  if (n != 0) std::memmove(dst, src, n);
}

void Fill(void* dst, std::size_t n, std::uint8_t b) {
  if (n != 0) std::memset(dst, b, n);
}

// The count is in words, so 2 * nWords bytes are written.
void WordFill(void* dst, std::size_t nWords, std::uint16_t w) {
  auto* p = static_cast<std::uint8_t*>(dst);
  for (std::size_t i = 0; i < nWords; ++i) {
    p[2 * i] = static_cast<std::uint8_t>(w & 0xFF);
    p[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
  }
}

namespace {

std::ptrdiff_t ScanFor(const void* p, std::ptrdiff_t n, std::uint8_t b, bool equal) {
  const auto* q = static_cast<const std::uint8_t*>(p);
  if (n >= 0) {
    if (equal) {
      const void* hit = n ? std::memchr(q, b, static_cast<std::size_t>(n)) : nullptr;
      return hit ? static_cast<const std::uint8_t*>(hit) - q : n;
    }
    for (std::ptrdiff_t i = 0; i < n; ++i)
      if (q[i] != b) return i;
    return n;
  }
  // Offsets 0 down to n + 1 are examined: n = -3 looks at p[0], p[-1] and p[-2], and -3 means no
  // hit.
  for (std::ptrdiff_t i = 0; i < -n; ++i)
    if ((q[-i] == b) == equal) return -i;
  return n;
}

}  // namespace

std::ptrdiff_t Scan(const void* p, std::ptrdiff_t n, std::uint8_t b) {
  return ScanFor(p, n, b, true);
}
std::ptrdiff_t ScanNot(const void* p, std::ptrdiff_t n, std::uint8_t b) {
  return ScanFor(p, n, b, false);
}

std::uint8_t PeekByte(platform::Address a) { return *platform::PtrAs<std::uint8_t>(a); }
std::uint16_t PeekWord(platform::Address a) {
  const auto* p = platform::PtrAs<std::uint8_t>(a);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void PokeByte(platform::Address a, std::uint8_t b) { *platform::PtrAs<std::uint8_t>(a) = b; }
void PokeWord(platform::Address a, std::uint16_t w) {
  auto* p = platform::PtrAs<std::uint8_t>(a);
  p[0] = static_cast<std::uint8_t>(w & 0xFF);
  p[1] = static_cast<std::uint8_t>(w >> 8);
}

}  // namespace text
