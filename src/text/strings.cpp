// String operations on fixed-capacity strings.
#include "text/strings.h"

#include <cstring>
#include <string>

namespace text {

namespace {

// True when the bytes of v lie inside s's array, so that writing s may change v.
bool Overlaps(CharsView v, CharsRef s) {
  auto a = reinterpret_cast<std::uintptr_t>(v.data);
  auto b = reinterpret_cast<std::uintptr_t>(s.data);
  return a < b + s.cap && b < a + v.cap;
}

// Puts the terminator at n when there is room for it.
void Terminate(CharsRef s, std::size_t n) {
  if (n < s.cap) s.data[n] = 0;
}

// Replaces s by text[0..n), cut at the capacity.
void Set(CharsRef s, const char* text, std::size_t n) {
  if (n > s.cap) n = s.cap;
  Move(text, s.data, n);
  Terminate(s, n);
}

void StripBlanksBothEnds(CharsRef s) {
  StripTrailing(' ', s);
  StripLeading(' ', s);
}

}  // namespace

std::size_t Length(CharsView s) { return s.Len(); }

void Assign(CharsView src, CharsRef dst) {
  if (src.cap < dst.cap) {
    Move(src.data, dst.data, src.cap);
    dst.data[src.cap] = 0;
  } else {
    Move(src.data, dst.data, dst.cap);
  }
}

void AssignCut(CharsView src, CharsRef dst) {
  const std::size_t n = Length(src);  // before the copy: src may be dst
  Move(src.data, dst.data, src.cap < dst.cap ? src.cap : dst.cap);
  if (src.cap <= dst.cap) Terminate(dst, n);
}

void Concat(CharsView s1, CharsView s2, CharsRef dst) {
  std::string first;
  if (Overlaps(s1, dst) && s1.data != dst.data) {
    first.assign(s1.data, s1.Len());
    s1 = CharsView(first.data(), first.size());
  }
  const std::size_t n1 = s1.Len() < dst.cap ? s1.Len() : dst.cap;
  std::size_t n2 = s2.Len();
  if (n2 > dst.cap - n1) n2 = dst.cap - n1;
  // s2 goes behind the room for s1 first; that leaves s1's bytes in place when s1 is dst.
  Move(s2.data, dst.data + n1, n2);
  Move(s1.data, dst.data, n1);
  Terminate(dst, n1 + n2);
}

void Append(CharsRef dst, CharsView src) {
  const std::size_t len = dst.Len();
  std::size_t n = src.Len();
  if (n > dst.cap - len) n = dst.cap - len;
  Move(src.data, dst.data + len, n);
  Terminate(dst, len + n);
}

void Insert(CharsView src, CharsRef dst, std::size_t pos) {
  if (dst.cap == 0 || pos > dst.cap - 1) return;
  std::size_t m = src.Len();
  if (m == 0) return;
  std::string copy;
  if (Overlaps(src, dst)) {
    copy.assign(src.data, m);
    src = CharsView(copy.data(), m);
  }
  if (m > dst.cap - pos) m = dst.cap - pos;
  const std::size_t len = dst.Len();
  // The bytes that move: the text from pos with its terminator, or everything behind pos when
  // pos lies behind the terminator.
  std::size_t end = pos <= len ? (len < dst.cap ? len + 1 : len) : dst.cap;
  if (end > dst.cap - m) end = dst.cap - m;
  if (end > pos) Move(dst.data + pos, dst.data + pos + m, end - pos);
  Move(src.data, dst.data + pos, m);
}

void Delete(CharsRef s, std::size_t pos, std::size_t n) {
  const std::size_t len = s.Len();
  if (pos >= len || n == 0) return;
  if (n > len - pos) n = len - pos;
  Move(s.data + pos + n, s.data + pos, len - pos - n);
  s.data[len - n] = 0;
}

void Slice(CharsView src, std::size_t pos, std::size_t n, CharsRef dst) {
  const std::size_t len = src.Len();
  if (pos >= len) {
    Terminate(dst, 0);
    return;
  }
  if (n > len - pos) n = len - pos;
  Set(dst, src.data + pos, n);
}

void SetLength(CharsRef s, std::size_t n) {
  const std::size_t len = s.Len();
  if (n <= len) {
    Terminate(s, n);
    return;
  }
  if (len == s.cap) return;  // a full string cannot grow
  // s[len] is the old terminator.
  if (s.cap == 1)
    s.data[0] = ' ';
  else
    s.data[len] = len == 0 ? s.data[1] : s.data[len - 1];
  Terminate(s, n);
}

int Compare(CharsView a, CharsView b) {
  const std::size_t la = a.Len(), lb = b.Len();
  const int c = std::memcmp(a.data, b.data, la < lb ? la : lb);
  if (c != 0) return c < 0 ? -1 : 1;
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Byte by byte to the first difference or the end: most names compared differ in their first
// bytes, and neither length needs to be known for that.
bool Equal(CharsView a, CharsView b) {
  const std::size_t n = a.cap < b.cap ? a.cap : b.cap;
  for (std::size_t i = 0; i < n; ++i) {
    if (a.data[i] != b.data[i]) return false;
    if (a.data[i] == 0) return true;
  }
  // The first n bytes are the same and hold no end: the longer array must end right there.
  return (a.cap == n || a.data[n] == 0) && (b.cap == n || b.data[n] == 0);
}

bool IsBlank(CharsView s) {
  const std::size_t n = s.Len();
  for (std::size_t i = 0; i < n; ++i)
    if (s.data[i] != ' ') return false;
  return true;
}

void Caps(CharsRef s) {
  const std::size_t n = s.Len();
  for (std::size_t i = 0; i < n; ++i) s.data[i] = UpCase(s.data[i]);
}

void StripLeading(char ch, CharsRef s) {
  const std::size_t len = s.Len();
  std::size_t k = 0;
  while (k < len && s.data[k] == ch) ++k;
  Delete(s, 0, k);
}

void StripTrailing(char ch, CharsRef s) {
  std::size_t len = s.Len();
  const std::size_t old = len;
  while (len > 0 && s.data[len - 1] == ch) --len;
  if (len < old) s.data[len] = 0;
}

void RemoveChar(char ch, CharsRef s) {
  const std::size_t len = s.Len();
  // Up to the first ch nothing moves: most texts hold none.
  const void* first = ch == 0 ? nullptr : std::memchr(s.data, ch, len);
  if (first == nullptr) return Terminate(s, len);
  std::size_t out = static_cast<std::size_t>(static_cast<const char*>(first) - s.data);
  for (std::size_t i = out; i < len; ++i)
    if (s.data[i] != ch) s.data[out++] = s.data[i];
  Terminate(s, out);
}

void ExpandTabs(CharsRef s) {
  const std::size_t len = s.Len();
  if (std::memchr(s.data, '\t', len) == nullptr) return;
  std::string out;
  out.reserve(len + 16);
  for (std::size_t i = 0; i < len && out.size() < s.cap; ++i) {
    if (s.data[i] == '\t')
      out.append(9 - (out.size() + 1) % 8, ' ');
    else
      out.push_back(s.data[i]);
  }
  Set(s, out.data(), out.size());
}

void CompressBlanks(CharsRef s) {
  ExpandTabs(s);
  const std::size_t len = s.Len();
  std::size_t out = 0;
  bool blankMayFollow = false;
  for (std::size_t i = 0; i < len; ++i) {
    const char c = s.data[i];
    if (c != ' ') {
      s.data[out++] = c;
      blankMayFollow = true;
    } else if (blankMayFollow) {
      s.data[out++] = c;
      blankMayFollow = false;
    }
  }
  if (out > 0 && s.data[out - 1] == ' ') --out;
  Terminate(s, out);
}

void InsertChars(char ch, CharsRef s, std::size_t pos, std::size_t n) {
  if (s.cap == 0 || pos > s.cap - 1 || n == 0) return;
  if (n > s.cap - pos) n = s.cap - pos;
  const std::size_t len = s.Len();
  std::size_t end = pos <= len ? (len < s.cap ? len + 1 : len) : s.cap;
  if (end > s.cap - n) end = s.cap - n;
  if (end > pos) Move(s.data + pos, s.data + pos + n, end - pos);
  Fill(s.data + pos, n, static_cast<std::uint8_t>(ch));
}

void Center(CharsRef s, std::size_t width) {
  if (!IsBlank(s)) StripBlanksBothEnds(s);
  if (width > s.cap) width = s.cap;
  const std::size_t len = s.Len();
  if (len >= width) {
    Terminate(s, width);
    return;
  }
  const std::size_t front = (width - len) / 2;
  InsertChars(' ', s, 0, front);
  Fill(s.data + front + len, width - front - len, ' ');
  Terminate(s, width);
}

void RightJustify(CharsRef s, std::size_t width) {
  if (!IsBlank(s)) StripTrailing(' ', s);
  if (width > s.cap) width = s.cap;  // more blanks in front would push the text out
  const std::size_t len = s.Len();
  if (len > width)
    Delete(s, 0, len - width);
  else
    InsertChars(' ', s, 0, width - len);
}

void LeftJustify(CharsRef s, std::size_t width) {
  if (!IsBlank(s)) StripLeading(' ', s);
  if (width > s.cap) width = s.cap;
  const std::size_t len = s.Len();
  if (len < width) Fill(s.data + len, width - len, ' ');
  Terminate(s, width);
}

void ShiftIn(CharsView src, CharsRef dst, std::size_t pos) {
  const std::size_t len = dst.Len();
  std::size_t m = src.Len();
  if (m > len) m = len;
  if (m == 0) return;
  if (pos > len) pos = len;
  std::string t(dst.data, pos);
  t.append(src.data, m);
  t.append(dst.data + pos, len - pos);
  Move(t.data() + m, dst.data, len);
}

void BlankShift(CharsRef s, std::size_t pos, std::size_t n) {
  Delete(s, pos, n);
  InsertChars(' ', s, 0, n);
}

void ReplaceAll(CharsView oldText, CharsView newText, CharsRef s) {
  std::string o(oldText.data, oldText.Len());
  std::string w(newText.data, newText.Len());
  const CharsView ov(o.data(), o.size());
  const CharsView wv(w.data(), w.size());
  if (o.empty()) return;
  const bool newHoldsOld = Pos(ov, wv) < wv.cap;
  // Text before a replacement holds no occurrence, so a search "from the start" may begin
  // where an occurrence could first overlap the changed text.
  std::size_t from = 0;
  // A replacement that keeps making occurrences in a full string could run for ever; the
  // limit is far beyond any text that settles.
  std::size_t budget = 64 * (s.cap + 1);
  while (budget-- > 0) {
    const std::size_t at = PosFrom(ov, s, from);
    if (at >= s.cap) return;
    Delete(s, at, o.size());
    Insert(wv, s, at);
    if (newHoldsOld)
      from = at + w.size();
    else
      from = at + 1 >= o.size() ? at + 1 - o.size() : 0;
  }
}

}  // namespace text
