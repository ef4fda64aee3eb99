// Fuzz target: the string operations, set literals and the value codec on arbitrary bytes.
//
// The first byte picks the operations, the second the capacity of the target string; the rest
// is split into the target's initial text and a source text. Both live in heap blocks of
// exactly their size, so a byte written or read past a capacity is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/error_report.h"
#include "text/codec.h"
#include "text/sets.h"
#include "text/strings.h"

namespace {

void Ignore(text::CharsView) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  support::ReportError = Ignore;
  text::InitStrings();
  text::InitCodec();
  const std::uint8_t op = data[0] % 12;
  const std::size_t cap = data[1] % 40 + 1;
  const char* rest = reinterpret_cast<const char*>(data + 2);
  const std::size_t restSize = size - 2, half = restSize / 2;

  std::vector<char> target(cap);
  std::memcpy(target.data(), rest, std::min(cap, half));
  if (half < cap) target[half] = 0;
  std::vector<char> source(rest + half, rest + restSize);  // no terminator: its size is its end
  text::CharsRef s(target.data(), cap);
  text::CharsView v(source.empty() ? "" : source.data(), source.size());
  const std::size_t p = size % 50, n = (size / 3) % 50;

  switch (op) {
    case 0: text::Insert(v, s, p); break;
    case 1: text::ReplaceAll(text::CharsView(v.data, std::min<std::size_t>(2, v.cap)), v, s); break;
    case 2: text::CompressBlanks(s); text::Center(s, n); break;
    case 3: text::RightJustify(s, n); text::LeftJustify(s, p); break;
    case 4: text::ShiftIn(v, s, p); text::BlankShift(s, p, n); break;
    case 5: text::SetLength(s, n); text::Delete(s, p, n); text::InsertChars('x', s, p, n); break;
    case 6: {
      text::KeySet keys{};
      text::AppendSet(keys, v);
      text::CharSet chars{};
      text::AppendSet(chars, v);
      break;
    }
    case 7: {
      double x = 0;
      text::TextToReal(v, p % 5, x);
      text::RealToText(x, static_cast<std::int16_t>(n % 20), static_cast<std::uint16_t>(p), s);
      break;
    }
    case 8: text::AppendDecoded(s, '#', v); break;
    case 9: {
      double x = 0;
      std::memcpy(&x, data, std::min<std::size_t>(sizeof x, size));
      text::RealToText(x, static_cast<std::int16_t>(n), static_cast<std::uint16_t>(p), s);
      break;
    }
    case 10: {
      std::int32_t l = 0;
      std::int16_t i = 0;
      std::uint16_t c = 0;
      text::TextToLong(v, p, l);
      text::TextToInt(v, p, i);
      text::TextToCard(v, p, c);
      text::LongToText(l, static_cast<std::uint16_t>(n), s);
      text::IntToText(i, static_cast<std::uint16_t>(n), s);
      text::CardToText(c, static_cast<std::uint16_t>(p), s);
      break;
    }
    default: text::Concat(v, s, s); text::Append(s, v); text::Slice(v, p, n, s); text::ExpandTabs(s); break;
  }
  text::Length(s);
  return 0;
}
