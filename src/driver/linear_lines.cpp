// Output and input lines of the line dialogue.
#include "driver/linear_lines.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace driver {

void WriteLinearLine(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0) {
      out += ' ';
      continue;
    }
    char glyph[4];
    out.append(glyph, platform::Cp437ToUtf8(b, glyph));
  }
  out += '\n';
  std::uint32_t written = 0;
  platform::ConsoleWrite(1, out.data(), static_cast<std::uint32_t>(out.size()), written);
}

std::string ReadLinearLine() {
  // The console read hands over at most one line, a long one in pieces: read on to its end.
  std::string line;
  char buf[256];
  for (;;) {
    const std::uint32_t n = platform::ReadConsoleLine(buf, sizeof buf);
    line.append(buf, n);
    if (!line.empty() && line.back() == '\n') break;
    // A piece shorter than the buffer without its line end is the input's last line.
    if (n < sizeof buf) break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A control character typed into an answer would end up in a field: it is a blank there.
  std::string answer = platform::Utf8TextToCp437(line);
  for (char& c : answer)
    if (static_cast<std::uint8_t>(c) < 0x20) c = ' ';
  return answer;
}

}  // namespace driver
