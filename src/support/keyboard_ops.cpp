// ReadKey and the key sets of the keyboard reader.
#include "support/keyboard_ops.h"

#include "platform/keyboard.h"

namespace support {

text::KeySet AnyKey = {};
text::KeySet YesNoKeys = {};
KeySourceProc KeySource = nullptr;

namespace {
std::uint32_t keysRead = 0;
}  // namespace

// With a KeySource set, its answer is returned without a check against keys; otherwise the loop
// waits for a member of the set.
std::uint16_t ReadKey(const text::KeySet& keys) {
  if (KeySource != nullptr) {
    ++keysRead;
    return KeySource(keys);
  }
  for (;;) {
    std::uint16_t code = platform::DosReadChar();
    // The second read comes before the set test, so a dropped extended key leaves no scan code
    // behind: 0, then 59, gives 315 (kF1).
    if (code == 0) code = static_cast<std::uint16_t>(256 + platform::DosReadChar());
    if (text::InSet(keys, code)) {
      ++keysRead;
      return code;
    }
  }
}

std::uint32_t KeysRead() { return keysRead; }

bool LastMouseEvent(MouseEvent& event) { return platform::LastMouseEvent(event); }

std::uint16_t CapKey(std::uint16_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint16_t>(code - ('a' - 'A')) : code;
}

// Unhooks any KeySource and clears both sets before filling them.
void InitKeyboardOps() {
  keysRead = 0;
  KeySource = nullptr;
  text::ClearSet(YesNoKeys);
  text::AppendSet(YesNoKeys, "{'y', 'Y', 'n', 'N'}");
  text::ClearSet(AnyKey);
  text::AppendSet(AnyKey, "{0..400}");
}

}  // namespace support
