// Control characters of user-given text written as escapes.
#include "support/shown_argument.h"

#include <cstdio>

namespace support {

namespace {

// Turns text into a form that is fit to show, one UTF-8 sequence at a time. The decoder gives each
// sequence's length and code, and the code decides between a plain copy and an escape. A length of
// 0 marks a byte that starts no valid sequence. The message is put together whole before it is
// written.
void AppendHex(const char* form, unsigned value, std::string& out) {
  char buf[8];
  std::snprintf(buf, sizeof buf, form, value);
  out += buf;
}

// The length of the valid UTF-8 sequence at text[i] (1 for ASCII), 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t i, unsigned& code) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    code = b;
    return 1;
  }
  std::size_t need = 0;
  unsigned min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    min = 0x80;
    code = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    min = 0x800;
    code = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    min = 0x10000;
    code = b & 0x07u;
  } else {
    return 0;
  }
  // E2 82 at the very end needs two more bytes and has one, so both bytes are escaped singly.
  if (i + need >= text.size()) return 0;  // cut short by the end
  for (std::size_t k = 1; k <= need; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3Fu);
  }
  // Overlong forms and surrogates pass the bit tests above: E0 80 80 decodes to 0, below min
  // 0x800, and ED A0 80 to D800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return need + 1;
}

}  // namespace

std::string ShownArgument(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    const std::size_t n = SequenceLength(text, i, code);
    if (n == 0) {
      AppendHex("\\x%02x", static_cast<unsigned char>(text[i]), out);
      // Only one byte is skipped, so a valid sequence right behind a bad byte is still recognised.
      ++i;
      continue;
    }
    if (code == '\t') {
      out += "\\t";
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code < 0x20 || code == 0x7F) {
      AppendHex("\\x%02x", code, out);
    } else if (code >= 0x80 && code <= 0x9F) {
      AppendHex("\\u%04x", code, out);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

void ArgumentMessage(std::string_view text) {
  const std::string line = "velbrick: " + ShownArgument(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace support
