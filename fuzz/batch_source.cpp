// Fuzz target: arbitrary bytes as a batch source, read a buffer at a time into lines and
// split into frames. Every line read back must be the line a plain split of the whole input
// gives (line ends, a last line without one, a final Ctrl-Z, UTF-8 converted to code page
// 437), and the frames must take every line from the first frame start on, in order, each
// beginning at a frame start and holding no other start of its kind. The heap must return to
// its free total.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/batch_reader.h"
#include "driver/batch_source.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "support/error_report.h"

namespace {

struct Memory {
  const char* data;
  std::size_t size;
  std::size_t at;
  std::size_t chunk;  // the most one read gives, to cut lines and sequences anywhere
};

support::ResultCode Read(void* context, char* buffer, std::uint16_t n, std::uint16_t& got) {
  auto& m = *static_cast<Memory*>(context);
  std::size_t k = m.size - m.at;
  if (k > n) k = n;
  if (k > m.chunk) k = m.chunk;
  std::memcpy(buffer, m.data + m.at, k);
  m.at += k;
  got = static_cast<std::uint16_t>(k);
  return support::kOk;
}

support::ResultCode Rewind(void* context) {
  static_cast<Memory*>(context)->at = 0;
  return support::kOk;
}

// The lines of the whole input as the reader must give them, before any conversion.
std::vector<std::string> PlainLines(std::string text) {
  std::vector<std::string> lines;
  if (!text.empty() && text.back() == 0x1A) text.pop_back();
  const std::size_t lf = text.find('\n');
  const bool crlf = lf == std::string::npos || (lf > 0 && text[lf - 1] == '\r');
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (!crlf || (!line.empty() && line.back() == '\r'))) {
      if (crlf) line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) {
    if (crlf && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  for (std::string& l : lines) {
    if (l.size() > driver::kLongestSourceLine) l.resize(driver::kLongestSourceLine);
  }
  // A byte-order mark before the first line is no character of it.
  if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
  return lines;
}

bool BeyondAscii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Well-formed UTF-8 decoded into code page 437, "?" for what the code page lacks.
std::string ToCp437(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + n > s.size()) {
      out += '?';  // a character cut by the end of a line cut short
      break;
    }
    char32_t code = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) code = code << 6 | (s[i + k] & 0x3F);
    i += n;
    std::uint8_t c = static_cast<std::uint8_t>(code);
    if (code >= 0x80 && !platform::UnicodeToCp437(code, c)) c = '?';
    out += static_cast<char>(c);
  }
  return out;
}

std::string Element(lists::List l, std::uint16_t i) {
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(l, i, a, size, kind);
  if (kind != lists::kString) std::abort();
  const std::string bytes = size == 0 ? std::string() : std::string(platform::PtrAs<const char>(a), size);
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    lists::InitListStack(64 * 1024);
    support::ReportError = [](text::CharsView) {};
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  // The first byte chooses how much one read gives: 1 to 256 bytes, or all that is asked.
  const std::size_t chunk = data[0] == 0 ? 65535 : data[0];
  Memory m{reinterpret_cast<const char*>(data + 1), size - 1, 0, chunk};
  const std::string input(m.data, m.size);

  // Lines.
  driver::SourceReader reader;
  if (reader.Start(driver::ByteSource{Read, Rewind, &m}, nullptr) != support::kOk) std::abort();
  std::vector<std::string> want = PlainLines(input);
  if (!BeyondAscii(input) && reader.Utf8()) std::abort();
  if (reader.Utf8()) {
    for (std::string& l : want) l = ToCp437(l);
  }
  std::string line;
  std::uint32_t number = 0;
  std::size_t count = 0;
  while (reader.NextLine(line, number)) {
    if (count >= want.size() || number != count + 1) std::abort();
    if (line != want[count]) std::abort();
    ++count;
  }
  if (count != want.size() || reader.Error() != support::kOk) std::abort();

  // Frames.
  const std::uint32_t before = platform::FreeTotal();
  if (reader.Start(driver::ByteSource{Read, Rewind, &m}, nullptr) != support::kOk) std::abort();
  auto isStart = [&](std::uint32_t number, driver::FrameStart& kind) {
    const std::string& w = want[number - 1];
    return driver::IsFrameStart(text::CharsView(w.data(), w.size()), kind);
  };
  lists::List frame = 0;
  std::uint32_t first = 0;
  std::uint32_t next = 1;  // where the next frame must begin; 0: anywhere after the last
  bool tabs = false;
  std::uint32_t frames = 0;
  while (driver::NextSourceFrame(reader, frame, first, tabs)) {
    ++frames;
    if (first < (next == 0 ? 1 : next) || first > want.size()) std::abort();
    // Lines before the first frame hold no frame start; later ones are in a frame.
    for (std::uint32_t i = next; next != 0 && i < first; ++i) {
      driver::FrameStart none = driver::FrameStart::kNone;
      if (next != 1 || isStart(i, none)) std::abort();
    }
    const std::uint16_t n = lists::ListLength(frame);
    if (n == 0 || first + n - 1 > want.size()) std::abort();
    driver::FrameStart kind = driver::FrameStart::kNone;
    std::uint32_t bytes = 0;
    for (std::uint16_t i = 1; i <= n; ++i) {
      const std::string& line = want[first + i - 2];
      const std::string w = line.substr(0, line.find('\0'));  // a string ends at a 0 byte
      const std::string got = Element(frame, i);
      // A line without tabs is held as a new element would hold it: its characters and a 0
      // byte, nothing more (the expansion of tabs rewrites a line in place).
      platform::Address at = 0;
      std::uint16_t held = 0;
      std::int16_t heldKind = 0;
      lists::GetElmtAddr(frame, i, at, held, heldKind);
      if (w.find('\t') == std::string::npos && held != got.size() + 1) std::abort();
      bytes += static_cast<std::uint32_t>(line.size());
      if (isStart(first + i - 1, kind) != (i == 1)) std::abort();
      // Tabs are expanded; every other line is kept byte for byte.
      if (w.find('\t') == std::string::npos ? got != w : got.find('\t') != std::string::npos) std::abort();
    }
    const bool whole = bytes < driver::kFrameKeepBytes && n < 65535;
    next = whole ? first + n : 0;
    // A whole frame ends at the end of the source or before a start of its own kind.
    if (whole && next <= want.size() && !isStart(next, kind)) std::abort();
  }
  if (next > 1 && next != want.size() + 1) std::abort();  // lines left unread
  for (std::uint32_t i = 1; frames == 0 && i <= want.size(); ++i) {
    driver::FrameStart none = driver::FrameStart::kNone;
    if (isStart(i, none)) std::abort();  // a frame start that gave no frame
  }
  if (frame != 0) lists::DisposeList(frame);
  if (platform::FreeTotal() != before) std::abort();
  return 0;
}
