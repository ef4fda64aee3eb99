// The key codes of the whole program, as ReadKey returns them: a character is its code page 437
// byte, an extended key is 256 + its scan code. Every layer above names keys from here.
#pragma once

#include <cstdint>

#include "platform/key_decoder.h"

namespace support::key {

inline constexpr std::uint16_t kBackspace = 8;
inline constexpr std::uint16_t kTab = 9;
inline constexpr std::uint16_t kEnter = 13;
inline constexpr std::uint16_t kEsc = 27;
inline constexpr std::uint16_t kShiftTab = 271;
inline constexpr std::uint16_t kAltE = 274;
inline constexpr std::uint16_t kAltU = 278;
inline constexpr std::uint16_t kAltI = 279;
inline constexpr std::uint16_t kAltD = 288;
inline constexpr std::uint16_t kF1 = 315;
inline constexpr std::uint16_t kF2 = 316;
inline constexpr std::uint16_t kF3 = 317;
inline constexpr std::uint16_t kF4 = 318;
inline constexpr std::uint16_t kF7 = 321;
inline constexpr std::uint16_t kF10 = 324;
inline constexpr std::uint16_t kHome = 327;
inline constexpr std::uint16_t kUp = 328;
inline constexpr std::uint16_t kPgUp = 329;
inline constexpr std::uint16_t kLeft = 331;
inline constexpr std::uint16_t kRight = 333;
inline constexpr std::uint16_t kEnd = 335;
inline constexpr std::uint16_t kDown = 336;
inline constexpr std::uint16_t kPgDn = 337;
inline constexpr std::uint16_t kIns = 338;
inline constexpr std::uint16_t kDel = 339;
inline constexpr std::uint16_t kShiftF7 = 346;
inline constexpr std::uint16_t kCtrlLeft = 371;
inline constexpr std::uint16_t kCtrlRight = 372;
inline constexpr std::uint16_t kCtrlPgDn = 374;
inline constexpr std::uint16_t kCtrlPgUp = 388;
// A mouse report, which no key of the keyboard sends: its event is support::LastMouseEvent.
inline constexpr std::uint16_t kMouse = 256 + platform::kMouseScan;
// Set by the dialogue after a required field stopped it: no key at all.
inline constexpr std::uint16_t kNoKey = 65535;

}  // namespace support::key
