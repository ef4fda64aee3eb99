// The key names and their codes. Ranges (F1-F12, Alt-letters) are spelled out by rule, the
// rest listed, so that every name has one place.
#include "support/key_names.h"

#include <cctype>

#include "support/keys.h"

namespace support {

namespace {

struct NamedKey {
  const char* name;
  std::uint16_t code;
};

constexpr NamedKey kNamed[] = {
    {"Tab", key::kTab},          {"Shift-Tab", key::kShiftTab},   {"Enter", key::kEnter},
    {"Esc", key::kEsc},          {"Backspace", key::kBackspace},  {"Space", ' '},
    {"Up", key::kUp},            {"Down", key::kDown},            {"Left", key::kLeft},
    {"Right", key::kRight},      {"Home", key::kHome},            {"End", key::kEnd},
    {"PgUp", key::kPgUp},        {"PgDn", key::kPgDn},            {"Ins", key::kIns},
    {"Del", key::kDel},          {"Ctrl-Left", key::kCtrlLeft},   {"Ctrl-Right", key::kCtrlRight},
    {"Ctrl-Home", 256 + 0x77},   {"Ctrl-End", 256 + 0x75},        {"Ctrl-PgUp", key::kCtrlPgUp},
    {"Ctrl-PgDn", key::kCtrlPgDn},
};

// The scan codes of the letter keys, A to Z, as the Alt-letters deliver them.
constexpr std::uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "F1".."F12" and the modified forms: the number, or 0 when rest is no function key number.
int FunctionNumber(std::string_view rest) {
  if (rest.size() < 2 || (rest[0] != 'F' && rest[0] != 'f')) return 0;
  int n = 0;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i])) || (i == 1 && rest[i] == '0')) return 0;
    n = n * 10 + (rest[i] - '0');
    if (n > 12) return 0;
  }
  return n;
}

// Strips a prefix such as "Shift-" (any case) from name.
bool Prefixed(std::string_view& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !SameName(name.substr(0, prefix.size()), prefix)) return false;
  name.remove_prefix(prefix.size());
  return true;
}

}  // namespace

bool KeyByName(std::string_view name, std::uint16_t& code) {
  for (const NamedKey& k : kNamed) {
    if (SameName(name, k.name)) {
      code = k.code;
      return true;
    }
  }
  std::string_view rest = name;
  // Function keys: F1-F10 from 3Bh, F11 and F12 at 85h and 86h; Shift, Ctrl and Alt forms of
  // F1-F10 follow each other from 54h.
  int base = 0x3B;
  if (Prefixed(rest, "Shift-"))
    base = 0x54;
  else if (Prefixed(rest, "Ctrl-"))
    base = 0x5E;
  else if (Prefixed(rest, "Alt-"))
    base = 0x68;
  const int f = FunctionNumber(rest);
  if (f != 0) {
    if (f > 10 && base != 0x3B) return false;
    code = static_cast<std::uint16_t>(256 + (f > 10 ? 0x85 + f - 11 : base + f - 1));
    return true;
  }
  // Alt and a letter or a digit.
  if (base == 0x68 && rest.size() == 1) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if (c >= 'A' && c <= 'Z') {
      code = static_cast<std::uint16_t>(256 + kLetterScan[c - 'A']);
      return true;
    }
    if (c >= '1' && c <= '9') {
      code = static_cast<std::uint16_t>(256 + 0x78 + (c - '1'));
      return true;
    }
    if (c == '0') {
      code = 256 + 0x81;
      return true;
    }
  }
  return false;
}

std::string KeyBytes(std::uint16_t code) {
  if (code < 256) return std::string(1, static_cast<char>(code));
  return std::string{'\0', static_cast<char>(code - 256)};
}

std::string KeyNameList() {
  std::string out;
  for (const NamedKey& k : kNamed) out += std::string(out.empty() ? "" : ", ") + k.name;
  return out + ", F1-F12, Shift-F1-F10, Ctrl-F1-F10, Alt-F1-F10, Alt-A-Z, Alt-0-9";
}

}  // namespace support
