// The names of keys as people write them ("Tab", "Shift-F7", "Alt-D", "Ctrl-PgUp"), for
// scripts that press keys by name. One table, with the codes of keys.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// The key code named (any case); false when the name is not a key's.
bool KeyByName(std::string_view name, std::uint16_t& code);
// The bytes the DOS keyboard read delivers for code: the character, or 0 and the scan code.
std::string KeyBytes(std::uint16_t code);
// Every name KeyByName knows, separated by ", ", in the table's order (for messages).
std::string KeyNameList();

}  // namespace support
