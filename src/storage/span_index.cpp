// The free spans by start: a bucket per page and a bit per page in use.
#include "storage/span_index.h"

#include <algorithm>
#include <bit>

namespace storage::detail {
namespace {

constexpr std::uint32_t kPageBytes = 16384;

}  // namespace

void SpanIndex::Insert(Pos start, Address span) {
  const std::size_t page = start / kPageBytes;
  if (page >= pages_.size()) {
    pages_.resize(page + 1);
    used_.resize(page / 64 + 1, 0);
  }
  std::vector<Entry>& b = pages_[page];
  // After every span of the same start, as the one that came last.
  auto at = std::upper_bound(b.begin(), b.end(), start, [](Pos p, const Entry& e) { return p < e.start; });
  b.insert(at, Entry{start, span});
  used_[page / 64] |= std::uint64_t{1} << (page % 64);
}

void SpanIndex::Erase(Pos start, Address span) {
  const std::size_t page = start / kPageBytes;
  if (page >= pages_.size()) return;
  std::vector<Entry>& b = pages_[page];
  auto at = std::lower_bound(b.begin(), b.end(), start, [](const Entry& e, Pos p) { return e.start < p; });
  while (at != b.end() && at->start == start && at->span != span) ++at;
  if (at == b.end() || at->start != start) return;
  b.erase(at);
  if (b.empty()) used_[page / 64] &= ~(std::uint64_t{1} << (page % 64));
}

void SpanIndex::Move(Pos from, Pos to, Address span) {
  // Within its page and strictly between its neighbours' starts the entry keeps its place, as
  // a span of the ring keeps its place in address order: only its start changes.
  const std::size_t page = from / kPageBytes;
  if (page == to / kPageBytes && page < pages_.size()) {
    std::vector<Entry>& b = pages_[page];
    auto at = std::lower_bound(b.begin(), b.end(), from, [](const Entry& e, Pos p) { return e.start < p; });
    while (at != b.end() && at->start == from && at->span != span) ++at;
    if (at != b.end() && at->start == from && (at == b.begin() || std::prev(at)->start < to) &&
        (std::next(at) == b.end() || to < std::next(at)->start)) {
      at->start = to;
      return;
    }
  }
  Erase(from, span);
  Insert(to, span);
}

long SpanIndex::LastUsedPage(long page) const {
  if (page < 0) return -1;
  long word = page / 64;
  if (word >= static_cast<long>(used_.size())) {
    word = static_cast<long>(used_.size()) - 1;
    page = word * 64 + 63;
  }
  for (; word >= 0; --word) {
    std::uint64_t bits = used_[static_cast<std::size_t>(word)];
    if (word == page / 64 && page % 64 != 63) bits &= (std::uint64_t{1} << (page % 64 + 1)) - 1;
    if (bits != 0) return word * 64 + 63 - std::countl_zero(bits);
  }
  return -1;
}

SpanIndex::Address SpanIndex::Before(Pos at) const {
  const long page = static_cast<long>(at / kPageBytes);
  if (page < static_cast<long>(pages_.size())) {
    const std::vector<Entry>& b = pages_[static_cast<std::size_t>(page)];
    auto first = std::lower_bound(b.begin(), b.end(), at, [](const Entry& e, Pos p) { return e.start < p; });
    if (first != b.begin()) return std::prev(first)->span;
  }
  long below = LastUsedPage(page - 1);
  if (below < 0) below = LastUsedPage(static_cast<long>(pages_.size()) - 1);  // the highest span
  return below < 0 ? 0 : pages_[static_cast<std::size_t>(below)].back().span;
}

SpanIndex::Address SpanIndex::Lowest() const {
  for (std::size_t word = 0; word < used_.size(); ++word)
    if (used_[word] != 0) return pages_[word * 64 + static_cast<std::size_t>(std::countr_zero(used_[word]))].front().span;
  return 0;
}

}  // namespace storage::detail
