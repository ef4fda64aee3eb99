// Key reads for the system: ReadKey from a key set, CapKey, and the two sets built at start-up.
#pragma once

#include <cstdint>

#include "platform/key_decoder.h"
#include "text/sets.h"

namespace support {

// Reads keys (DOS function 08h; 0 announces an extended key, 256 + scan code) until one in keys
// arrives; the others are dropped.
std::uint16_t ReadKey(const text::KeySet& keys);
// Where ReadKey takes its keys instead of the keyboard when set (the line dialogue answers
// for the keys from lines of text); null at start-up.
using KeySourceProc = std::uint16_t (*)(const text::KeySet& keys);
extern KeySourceProc KeySource;
// How many keys ReadKey has returned since start-up: whether a key came since some moment.
std::uint32_t KeysRead();

// A mouse report (key::kMouse) and the event it brought.
using MouseEvent = platform::MouseEvent;
// The event of the mouse report read last: false when that report had none (or none was read).
bool LastMouseEvent(MouseEvent& event);

// "a" to "z" become "A" to "Z"; all other codes are unchanged.
std::uint16_t CapKey(std::uint16_t code);

// {0..400}: every key. {'y', 'Y', 'n', 'N'}.
extern text::KeySet AnyKey;
extern text::KeySet YesNoKeys;

void InitKeyboardOps();

}  // namespace support
