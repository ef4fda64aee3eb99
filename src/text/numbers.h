// Small numeric helpers: minimum, maximum, clamping, integer square root, widening.
#pragma once

#include <cstdint>

namespace text {

constexpr std::uint16_t MinCard(std::uint16_t a, std::uint16_t b) { return a < b ? a : b; }
constexpr std::uint16_t MaxCard(std::uint16_t a, std::uint16_t b) { return a > b ? a : b; }
constexpr std::int16_t MaxInt(std::int16_t a, std::int16_t b) { return a > b ? a : b; }

// x inside [low, high]; low below it; above both, the larger of low and high.
constexpr std::uint16_t Clamp(std::uint16_t low, std::uint16_t x, std::uint16_t high) {
  if (x < low) return low;
  if (x <= high) return x;
  return low > high ? low : high;
}
constexpr bool InRange(std::int16_t low, std::int16_t x, std::int16_t high) {
  return low <= x && x <= high;
}

// The largest r with r * r <= n.
constexpr std::uint32_t ISqrt(std::uint32_t n) {
  std::uint32_t r = 0;
  for (std::uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return r;
}

constexpr std::uint32_t Widen(std::uint16_t n) { return n; }
constexpr std::int32_t WidenSigned(std::int16_t n) { return n; }
constexpr std::uint16_t LowWord(std::uint32_t n) { return static_cast<std::uint16_t>(n & 0xFFFFu); }
constexpr double LongToReal(std::int32_t n) { return static_cast<double>(n); }
// Truncates toward zero; values outside the 32-bit range (and NaN) are held at its ends.
constexpr std::int32_t RealToLong(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

}  // namespace text
