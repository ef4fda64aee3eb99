// The free spans by start, for the handle manager's release: the span that a released block
// follows is found without walking the ring.
//
// The spans are kept in a bucket per page of the allocated area, each bucket in order of start,
// with a bit per page that has any, so that a search looks at one page's few spans and then,
// at most, at the bits. Spans of equal start (an empty span, for a moment, during compaction)
// keep the order in which they came.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace storage::detail {

class SpanIndex {
 public:
  using Pos = std::uint32_t;
  using Address = platform::Address;

  void Insert(Pos start, Address span);
  void Erase(Pos start, Address span);
  // The span's start moves from from to to.
  void Move(Pos from, Pos to, Address span);
  // The span with the greatest start below at; the highest span when at lies below them all;
  // 0 when there is none.
  Address Before(Pos at) const;
  // The lowest span; 0 when there is none.
  Address Lowest() const;

 private:
  struct Entry {
    Pos start;
    Address span;
  };
  // The last page below page (page itself when inclusive) that has a span; -1 when none.
  long LastUsedPage(long page) const;
  std::vector<std::vector<Entry>> pages_;
  std::vector<std::uint64_t> used_;
};

}  // namespace storage::detail
