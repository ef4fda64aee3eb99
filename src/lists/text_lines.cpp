// Line measurements and in-line editing of texts held as lists of strings.
#include "lists/text_lines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lists/block_ops.h"
#include "lists/list_layout.h"
#include "storage/vstorage.h"
#include "text/strings.h"

namespace lists {

using layout::Report;
using platform::Address;

namespace {

struct Line {
  const char* chars = nullptr;  // valid until the next storage operation
  std::uint16_t length = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  bool found = false;
};

Line LineAt(List l, std::uint16_t i) {
  Line line;
  Address a = 0;
  if (!layout::Live(l) || i == 0 || i > ListLength(l)) {
    // Let GetElmtAddr report the fault the way every positional operation does.
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    GetElmtAddr(l, i, a, size, kind);
    return line;
  }
  GetElmtAddr(l, i, a, line.size, line.kind);
  line.chars = platform::PtrAs<const char>(a);
  const void* z = std::memchr(line.chars, 0, line.size);
  line.length = z ? static_cast<std::uint16_t>(static_cast<const char*>(z) - line.chars) : line.size;
  line.found = true;
  return line;
}

// The line's characters copied out, reporting a line that is not a string.
bool StringLine(List l, std::uint16_t i, std::string& chars) {
  Line line = LineAt(l, i);
  if (!line.found) return false;
  chars.assign(line.chars, line.length);
  if (line.kind != kString) Report("Not a string");
  return true;
}

}  // namespace

std::uint16_t LineLength(List l, std::uint16_t i) { return LineAt(l, i).length; }

std::uint16_t MaxLineLength(List l) {
  std::uint16_t best = 0;
  const std::uint16_t n = ListLength(l);
  for (std::uint16_t i = 1; i <= n && i != 0; ++i) {
    std::uint16_t len = LineAt(l, i).length;
    if (len > best) best = len;
  }
  return best;
}

std::int16_t LeadingBlanks(List l, std::uint16_t i) {
  Line line = LineAt(l, i);
  if (line.length == 0) return -1;
  std::uint16_t n = 0;
  while (n < line.length && line.chars[n] == ' ') ++n;
  return static_cast<std::int16_t>(n);
}

std::int32_t TextSize(List l, std::uint16_t from, std::uint16_t to) {
  const std::uint16_t n = ListLength(l);
  if (to > n) to = n;
  if (from == 0) from = 1;
  std::int32_t total = 0;
  for (std::uint32_t i = from; i <= to; ++i) total += LineAt(l, static_cast<std::uint16_t>(i)).length;
  return total;
}

std::int16_t ElmtKind(List l, std::uint16_t i) { return LineAt(l, i).kind; }

void GetTextLine(List l, std::uint16_t i, text::CharsRef s) {
  std::int16_t kind = kString;
  GetElmt(l, i, s, kind);
  if (layout::Live(l) && ListLength(l) > 0 && kind != kString) Report("Not a string");
}

void InsertText(List& l, std::uint16_t i, const char* text, std::uint16_t n, std::uint16_t pos) {
  std::string line;
  if (!StringLine(l, i, line)) return;
  if (pos > line.size()) pos = static_cast<std::uint16_t>(line.size());
  line.insert(pos, text, n);
  if (line.size() > 65534) line.resize(65534);
  ReplaceBlock(line.data(), static_cast<std::uint16_t>(line.size()), kString, l, i);
}

void OverwriteText(List& l, std::uint16_t i, const char* text, std::uint16_t n, std::uint16_t pos) {
  Line at = LineAt(l, i);
  if (!at.found) return;
  if (at.kind != kString) Report("Not a string");
  if (std::uint32_t{pos} + n <= at.length) {
    at = LineAt(l, i);  // the report may have moved storage
    std::memmove(const_cast<char*>(at.chars) + pos, text, n);  // text may lie in the line itself
    return;
  }
  std::string line(at.chars, at.length < pos ? at.length : pos);
  line.resize(pos, ' ');
  line.append(text, n);
  if (line.size() > 65534) line.resize(65534);
  ReplaceBlock(line.data(), static_cast<std::uint16_t>(line.size()), kString, l, i);
}

bool IsBlankText(List l) {
  if (!layout::Live(l)) return true;
  // Each line is judged whole, in place: a copy into a short buffer would call a line blank
  // whose text starts far to the right.
  const std::uint16_t n = ListLength(l);
  for (std::uint16_t i = 1; i <= n && i != 0; ++i) {
    Line line = LineAt(l, i);
    if (line.kind != kString) return false;
    for (std::uint16_t k = 0; k < line.length; ++k)
      if (line.chars[k] != ' ') return false;
  }
  return true;
}

bool DropByteOrderMark(List& l) {
  if (!layout::Live(l) || ListLength(l) == 0) return false;
  const Line first = LineAt(l, 1);
  if (!first.found || first.kind != kString || first.length < 3 ||
      std::memcmp(first.chars, "\xEF\xBB\xBF", 3) != 0)
    return false;
  const std::string rest(first.chars + 3, first.length - 3);
  ReplaceBlock(rest.data(), static_cast<std::uint16_t>(rest.size()), kString, l, 1);
  return true;
}

void DetabText(List& l, bool& changed) {
  changed = false;
  std::uint16_t offset = 0;
  std::uint16_t from = 1;
  while (layout::Live(l) && from <= ListLength(l)) {
    const std::uint16_t i = FindInList("\t", l, from, 65535, offset);
    if (i == 0) break;
    changed = true;
    Line line = LineAt(l, i);
    std::string chars(line.chars, line.length);
    while (!chars.empty() && chars.back() == ' ') chars.pop_back();
    std::size_t tabs = 0;
    for (char c : chars) tabs += c == '\t';
    // Room for every tab at its widest, so that no character of a long line is lost.
    std::vector<char> buf(std::min<std::size_t>(chars.size() + 8 * tabs + 1, 65535));
    std::memcpy(buf.data(), chars.data(), std::min(chars.size(), buf.size()));
    if (chars.size() < buf.size()) buf[chars.size()] = 0;
    text::ExpandTabs(text::CharsRef(buf.data(), buf.size()));
    text::CharsView done(buf.data(), buf.size());
    ReplaceBlock(buf.data(), static_cast<std::uint16_t>(std::min<std::size_t>(done.Len(), 65534)), kString, l, i);
    if (ListStatus == kListNoMemory || i == 65535) break;
    // On from the next line: a line with a 0 byte before a tab keeps that tab behind its
    // end, and searching the same line again would find it for ever.
    from = static_cast<std::uint16_t>(i + 1);
  }
}

void CopyLines(List src, std::uint16_t from, std::uint16_t count, List& dst, std::uint16_t at) {
  if (!layout::Live(src) || !layout::Live(dst)) {
    ListStatus = kListNotList;
    return;
  }
  const std::uint16_t length = ListLength(src);
  if (from == 0 || from > length) return;
  const std::uint16_t n = std::min<std::uint16_t>(count, static_cast<std::uint16_t>(length - from + 1));
  if (std::uint32_t{at} + n > 65535) at = 65535;
  // Taken out first, so that copying a list into itself reads only the original lines.
  std::vector<std::pair<std::int16_t, std::string>> copies;
  copies.reserve(n);
  for (std::uint16_t k = 0; k < n; ++k) {
    Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    GetElmtAddr(src, static_cast<std::uint16_t>(from + k), a, size, kind);
    copies.emplace_back(kind, std::string(platform::PtrAs<const char>(a), size));
  }
  for (std::uint16_t k = 0; k < n; ++k) {
    const std::uint16_t pos = at == 65535 ? 65535 : static_cast<std::uint16_t>(at + k);
    auto& [kind, bytes] = copies[k];
    if (kind == kSubList && bytes.size() == 4) {
      // A sub-list cannot belong to two lists; the copy gets a tree of its own.
      List child = 0;
      std::memcpy(&child, bytes.data(), 4);
      List copy = 0;
      if (layout::Live(child)) {
        Copy(child, copy);
        if (ListStatus != kListOk) return;
      }
      InsertBlock(&copy, 4, kSubList, dst, pos);
      if (ListStatus != kListOk) {
        const std::uint8_t status = ListStatus;
        if (copy != 0) DisposeList(copy);
        ListStatus = status;
      }
    } else {
      InsertBlock(bytes.data(), static_cast<std::uint16_t>(bytes.size()), kind, dst, pos);
    }
    if (ListStatus != kListOk) return;
  }
}

}  // namespace lists
