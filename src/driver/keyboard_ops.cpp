// ReadKey and the key sets of the keyboard reader.
#include "driver/keyboard_ops.h"

#include <initializer_list>

#include "platform/keyboard.h"

namespace driver {

// Reads keys as single numbers and passes on just those in the caller's set. InitKeyboardOps has
// to run first: both shared sets start empty, and with an empty set ReadKey would loop for ever.
KeySet AnyKey = {};
KeySet YesNoKeys = {};

namespace {

bool InKeySet(const KeySet& s, std::uint16_t code) {
  return code < kKeySetWords * 16 && ((s[code / 16] >> (code % 16)) & 1u) != 0;
}

void Include(KeySet& s, std::uint16_t code) { s[code / 16] = static_cast<std::uint16_t>(s[code / 16] | (1u << (code % 16))); }

}  // namespace

std::uint16_t ReadKey(const KeySet& keys) {
  for (;;) {
    std::uint16_t code = platform::DosReadChar();
    // An extended key arrives as 0 and then a second byte: up arrow, 0 and 72, becomes 328, clear
    // of the character codes.
    if (code == 0) code = static_cast<std::uint16_t>(256 + platform::DosReadChar());
    if (InKeySet(keys, code)) return code;
  }
}

std::uint16_t CapKey(std::uint16_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint16_t>(code - ('a' - 'A')) : code;
}

void InitKeyboardOps() {
  for (auto& w : AnyKey) w = 0;
  for (auto& w : YesNoKeys) w = 0;
  for (std::uint16_t c = 0; c <= 400; ++c) Include(AnyKey, c);
  for (char c : {'y', 'Y', 'n', 'N'}) Include(YesNoKeys, static_cast<std::uint16_t>(c));
}

}  // namespace driver
