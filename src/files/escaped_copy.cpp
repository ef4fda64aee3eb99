// The copy of element data with its marker bytes escaped, the larger part of encoding a record.
#include "files/escaped_copy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "files/record_codec.h"

namespace files {
namespace {

// A search for each marker byte and a copy up to it: a call of each every 256 bytes or so in
// data of any byte values.
std::uint8_t* CopyEscapedBySearch(std::uint8_t* out, const std::uint8_t* p, std::size_t n) {
  const std::uint8_t* end = p + n;
  while (p < end) {
    const auto* mark = static_cast<const std::uint8_t*>(std::memchr(p, kMarkerLead, end - p));
    const std::uint8_t* stop = mark != nullptr ? mark + 1 : end;
    std::memcpy(out, p, static_cast<std::size_t>(stop - p));
    out += stop - p;
    if (mark != nullptr) *out++ = kEscapeTag;
    p = stop;
  }
  return out;
}

#if defined(__x86_64__)
// One pass in 32-byte parts where the processor has them (64 bytes at a time between markers): a part without a marker byte is
// stored as it is, and the bytes up to and with the first marker of one are stored with the
// tag behind it, the search going on right after that marker. The rest of fewer than 32
// bytes goes the searching way.
__attribute__((target("avx2"))) std::uint8_t* CopyEscapedWide(std::uint8_t* out,
                                                              const std::uint8_t* p,
                                                              std::size_t n) {
  const std::uint8_t* end = p + n;
  const __m256i marker = _mm256_set1_epi8(static_cast<char>(kMarkerLead));
  while (end - p >= 32) {
    // Most data run long without a marker: two parts at a time while neither holds one.
    while (end - p >= 64) {
      const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
      const __m256i either = _mm256_or_si256(_mm256_cmpeq_epi8(first, marker),
                                             _mm256_cmpeq_epi8(second, marker));
      if (!_mm256_testz_si256(either, either)) break;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
      p += 64;
      out += 64;
    }
    if (end - p < 32) break;
    const __m256i part = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const auto marks = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(part, marker)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), part);
    if (marks == 0) {
      p += 32;
      out += 32;
      continue;
    }
    // The part is stored whole; behind its first marker the tag goes over what followed,
    // which the next part stores again from there.
    const unsigned at = static_cast<unsigned>(__builtin_ctz(marks)) + 1u;
    out[at] = kEscapeTag;
    p += at;
    out += at + 1u;
  }
  return CopyEscapedBySearch(out, p, static_cast<std::size_t>(end - p));
}
#endif

}  // namespace

std::uint8_t* CopyEscaped(std::uint8_t* out, const std::uint8_t* p, std::size_t n) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return CopyEscapedWide(out, p, n);
#endif
  return CopyEscapedBySearch(out, p, n);
}

}  // namespace files
