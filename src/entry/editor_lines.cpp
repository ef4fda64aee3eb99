// The editor's access to the lines of its text, and the counts it keeps of them.
#include <cstring>

#include "entry/editor_session.h"
#include "platform/memory.h"

namespace entry {

namespace {

// What a line adds to the status line's character count: its characters and a line end.
std::int32_t Weight(std::uint16_t length) {
  return static_cast<std::int32_t>(length) + 2;
}

// The characters of line i, valid until the next storage operation, and their number: the
// bytes before the line's 0 byte, or all of them when it has none.
std::size_t LineChars(const EditSession& s, std::uint16_t i, const char*& chars) {
  static const char kNone = 0;
  chars = &kNone;
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(s.Text(), i, a, size, kind);
  if (a == 0 || kind == lists::kSubList || lists::ListStatus != lists::kListOk) return 0;
  chars = platform::PtrAs<const char>(a);
  const void* z = std::memchr(chars, 0, size);
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - chars) : size;
}

}  // namespace

std::string LineText(const EditSession& s, std::uint16_t i) {
  const char* chars = nullptr;
  const std::size_t n = LineChars(s, i, chars);
  return std::string(chars, n);
}

std::uint16_t LineLen(const EditSession& s, std::uint16_t i) {
  const char* chars = nullptr;
  return static_cast<std::uint16_t>(LineChars(s, i, chars));
}

bool StoreLine(EditSession& s, std::uint16_t i, const std::string& text) {
  const std::size_t n = text.size() < kMaxLineLength ? text.size() : kMaxLineLength;
  lists::ReplaceBlock(text.data(), static_cast<std::uint16_t>(n), lists::kString, s.Text(), i);
  // A shorter line stays in its element's storage, which GenList reports as kListShorter.
  return lists::ListStatus == lists::kListOk || lists::ListStatus == lists::kListShorter;
}

bool InsertLine(EditSession& s, std::uint16_t i, const std::string& text) {
  const std::size_t n = text.size() < kMaxLineLength ? text.size() : kMaxLineLength;
  lists::InsertBlock(text.data(), static_cast<std::uint16_t>(n), lists::kString, s.Text(), i);
  return lists::ListStatus == lists::kListOk;
}

void MoveToLine(EditSession& s, std::uint16_t n) {
  const std::uint16_t last = s.Lines();
  if (n < 1) n = 1;
  if (n > last) n = last;
  if (n == s.line) return;
  // Three places whose count is known: line 1, the cursor's line and the last line.
  std::uint16_t from = s.line;
  std::int32_t before = s.charsBefore;
  std::uint32_t distance = n > s.line ? n - s.line : s.line - n;
  if (n - 1u < distance) {
    from = 1;
    before = 0;
    distance = n - 1u;
  }
  if (static_cast<std::uint32_t>(last - n) < distance) {
    from = last;
    before = s.totalChars - 1 - Weight(LineLen(s, last));
  }
  for (; from < n; ++from) before += Weight(LineLen(s, from));
  for (; from > n; --from) before -= Weight(LineLen(s, static_cast<std::uint16_t>(from - 1)));
  s.line = n;
  s.charsBefore = before;
}

void CountText(EditSession& s) {
  s.totalChars = 1;
  s.charsBefore = 0;
  const std::uint16_t last = s.Lines();
  for (std::uint16_t i = 1; i <= last; ++i) {
    const std::int32_t w = Weight(LineLen(s, i));
    if (i < s.line) s.charsBefore += w;
    s.totalChars += w;
    if (i == 65535) break;
  }
}

bool MayAddLines(const EditSession& s, std::uint32_t n) {
  const std::uint32_t lines = s.Lines();
  const std::uint32_t limit = s.Params().maxLines == 0 ? 65535u : s.Params().maxLines;
  return lines + n <= limit && lines + n <= 65535u;
}

}  // namespace entry
