// Numbers as the stored formats hold them: little-endian, whatever the host's own order.
//
// Every record that goes into a file or a list element packs its numbers through these, so
// that one place says how a 16-bit word, a 32-bit value and a 64-bit real lie in the bytes.
#pragma once

#include <bit>
#include <cstdint>

namespace format {

inline std::uint16_t GetU16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void PutU16(std::uint8_t* at, std::uint16_t w) {
  at[0] = static_cast<std::uint8_t>(w & 0xFF);
  at[1] = static_cast<std::uint8_t>(w >> 8);
}
inline std::uint32_t GetU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(GetU16(at)) | static_cast<std::uint32_t>(GetU16(at + 2)) << 16;
}
inline void PutU32(std::uint8_t* at, std::uint32_t v) {
  PutU16(at, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(at + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::int16_t GetI16(const std::uint8_t* at) { return static_cast<std::int16_t>(GetU16(at)); }
inline void PutI16(std::uint8_t* at, std::int16_t v) { PutU16(at, static_cast<std::uint16_t>(v)); }
inline std::int32_t GetI32(const std::uint8_t* at) { return static_cast<std::int32_t>(GetU32(at)); }
inline void PutI32(std::uint8_t* at, std::int32_t v) { PutU32(at, static_cast<std::uint32_t>(v)); }
// A 64-bit IEEE real, its least significant byte first.
inline double GetF64(const std::uint8_t* at) {
  const std::uint64_t bits = static_cast<std::uint64_t>(GetU32(at)) |
                             static_cast<std::uint64_t>(GetU32(at + 4)) << 32;
  return std::bit_cast<double>(bits);
}
inline void PutF64(std::uint8_t* at, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  PutU32(at, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
  PutU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

// The same for bytes held as char, as strings and some list elements keep them.
inline std::uint16_t GetU16(const char* at) { return GetU16(reinterpret_cast<const std::uint8_t*>(at)); }
inline void PutU16(char* at, std::uint16_t w) { PutU16(reinterpret_cast<std::uint8_t*>(at), w); }
inline std::uint32_t GetU32(const char* at) { return GetU32(reinterpret_cast<const std::uint8_t*>(at)); }
inline void PutU32(char* at, std::uint32_t v) { PutU32(reinterpret_cast<std::uint8_t*>(at), v); }
inline std::int32_t GetI32(const char* at) { return GetI32(reinterpret_cast<const std::uint8_t*>(at)); }
inline void PutI32(char* at, std::int32_t v) { PutI32(reinterpret_cast<std::uint8_t*>(at), v); }

}  // namespace format
