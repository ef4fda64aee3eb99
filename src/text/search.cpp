// Searches in strings and memory blocks; the case-sensitive switch of the folding searches.
#include "text/search.h"

#include <cstring>

#include "text/strings.h"

namespace text {

namespace {

// Looks for patterns and single characters in strings and raw blocks. The pattern searches go
// through Find and the last-position searches through LastOfAny; both take a fold flag and answer
// the searched length when nothing matches. The public functions supply that flag, either fixed to
// exact or taken from this shared switch, and the string forms turn a failed length into the
// string's capacity.
bool caseSensitive = false;

unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// First occurrence of pat[0..m) in hay[from..n), or n. The first character is found with memchr
// (both cases when folding), the rest compared in place.
std::size_t Find(const char* pat, std::size_t m, const char* hay, std::size_t n, std::size_t from,
                 bool fold) {
  // m > n is tested before n - m is formed, because the unsigned difference would otherwise wrap
  // to a huge value.
  if (m == 0 || m > n || from > n - m) return n;
  const auto* h = reinterpret_cast<const unsigned char*>(hay);
  const auto* p = reinterpret_cast<const unsigned char*>(pat);
  const std::size_t last = n - m;  // last start position
  unsigned char first = fold ? Fold(p[0]) : p[0];
  unsigned char other = first;
  if (fold && first >= 'A' && first <= 'Z') other = first + ('a' - 'A');
  std::size_t i = from;
  while (i <= last) {
    std::size_t span = last - i + 1;
    const void* a = std::memchr(h + i, first, span);
    std::size_t at = a ? static_cast<std::size_t>(static_cast<const unsigned char*>(a) - h) : n;
    if (other != first) {
      // This scan covers only the bytes before the first hit, so anything it finds is earlier and
      // replaces at. Folding "ab" in "xaAB" finds 'A' at 2, then 'a' at 1; the compare fails at 1,
      // and the next pass, from 2, matches there.
      const void* b = std::memchr(h + i, other, a ? at - i : span);
      if (b) at = static_cast<std::size_t>(static_cast<const unsigned char*>(b) - h);
    }
    if (at == n) return n;
    std::size_t k = 1;
    if (fold) {
      while (k < m && Fold(h[at + k]) == Fold(p[k])) ++k;
    } else if (std::memcmp(h + at + 1, p + 1, m - 1) == 0) {
      k = m;
    }
    if (k == m) return at;
    i = at + 1;
  }
  return n;
}

std::size_t LastOfAny(const void* block, std::size_t length, CharsView set, bool fold) {
  bool member[256] = {};
  const std::size_t n = set.Len();
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(set.data[i]);
    // The set is folded into the table and each block byte is folded before its lookup, so both
    // sides must use the same fold.
    member[fold ? Fold(c) : c] = true;
  }
  const auto* p = static_cast<const unsigned char*>(block);
  // The test comes before the decrement, so position 0 is still examined and a length of 0 ends at
  // once.
  for (std::size_t i = length; i-- > 0;)
    if (member[fold ? Fold(p[i]) : p[i]]) return i;
  return length;
}

}  // namespace

void InitStrings() { caseSensitive = false; }
bool CaseSensitive() { return caseSensitive; }
// The switch stays as set until the next call, and it affects Search, Contains and LastIndexOfAny.
bool SetCaseSensitive(bool on) {
  bool old = caseSensitive;
  caseSensitive = on;
  return old;
}

std::size_t Pos(CharsView pattern, CharsView s) { return PosFrom(pattern, s, 0); }

std::size_t PosFrom(CharsView pattern, CharsView s, std::size_t start) {
  const std::size_t n = s.Len();
  std::size_t r = Find(pattern.data, pattern.Len(), s.data, n, start, false);
  // A match needs at least one character and so starts before n; n can therefore only mean
  // failure.
  return r == n ? s.cap : r;
}

bool Search(CharsView pattern, CharsView s, std::size_t& position) {
  const std::size_t n = s.Len();
  std::size_t r = Find(pattern.data, pattern.Len(), s.data, n, 0, !caseSensitive);
  position = r == n ? s.cap : r;
  return r != n;
}

bool Contains(CharsView pattern, CharsView s) {
  std::size_t position = 0;
  return Search(pattern, s, position);
}

std::size_t FindInBuffer(CharsView pattern, const void* block, std::size_t length) {
  return Find(pattern.data, pattern.Len(), static_cast<const char*>(block), length, 0, false);
}

std::size_t CountChar(const void* block, std::size_t length, char ch) {
  const auto* p = static_cast<const char*>(block);
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++i) count += p[i] == ch;
  return count;
}

std::size_t LastIndexOfAny(const void* block, std::size_t length, CharsView set) {
  return LastOfAny(block, length, set, !caseSensitive);
}
std::size_t LastIndexOfAnyExact(const void* block, std::size_t length, CharsView set) {
  return LastOfAny(block, length, set, false);
}

bool StartsWithAfterBlanks(CharsView pattern, CharsView s, std::size_t start) {
  const std::size_t n = s.Len();
  std::size_t i = start;
  while (i < n && s.data[i] == ' ') ++i;
  const std::size_t m = pattern.Len();
  // A start behind the end fails at i <= n, before n - i could wrap. An empty pattern matches at
  // any start up to n, and the compare is exact whatever the switch says.
  return i <= n && m <= n - i && std::memcmp(s.data + i, pattern.data, m) == 0;
}

}  // namespace text
