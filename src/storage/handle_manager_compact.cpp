// Compaction: the blocks behind each free span are moved down to its start, one after the
// other, until the span meets the next one and merges with it; in the end the free space is
// one span at the end of the used area.
#include <algorithm>

#include "storage/handle_manager_state.h"

namespace storage::detail {
namespace {

struct Buffers {
  Address transfer = 0, rest = 0;
  bool Take() {
    if (!DosAvail(kTransferBytes)) return false;
    DosAlloc(transfer, kTransferBytes);
    if (transfer == 0 || !DosAvail(kRestBytes)) return false;
    DosAlloc(rest, kRestBytes);
    return rest != 0;
  }
  ~Buffers() {
    if (transfer != 0) DosDealloc(transfer, kTransferBytes);
    if (rest != 0) DosDealloc(rest, kRestBytes);
  }
};

// Copies the block out (its first 64000 bytes and the rest), gives its entry the new place,
// and writes it back there.
void Move(std::uint16_t number, DirEntry& e, Pos to, const Buffers& b) {
  const Handle h = MakeHandle(number);
  const std::uint16_t size = e.size;
  const std::uint16_t head = std::min(size, kTransferBytes);
  if (head != 0) Access(h, 0, platform::Ptr(b.transfer), head, AccessMode::kRead);
  if (size > head) Access(h, kTransferBytes, platform::Ptr(b.rest), size - head, AccessMode::kRead);
  SetEntryPos(e, to);
  if (head != 0) Access(h, 0, platform::Ptr(b.transfer), head, AccessMode::kWrite);
  if (size > head) Access(h, kTransferBytes, platform::Ptr(b.rest), size - head, AccessMode::kWrite);
}

}  // namespace

bool Compact() {
  // A locked block must stay where its address shows it.
  if (hm.currentSpan == 0 || hm.locked != kNullHandle || !CompactionAllowed()) return false;
  Buffers buffers;
  if (!buffers.Take()) return false;
  std::vector<PlacedEntry> blocks;
  EntriesByPosition(blocks);
  Address cur = LowestSpan();
  hm.currentSpan = cur;
  auto next = std::lower_bound(blocks.begin(), blocks.end(), Start(*S(cur)),
                               [](const PlacedEntry& b, Pos p) { return b.pos < p; });
  bool whole = true;
  for (;;) {
    const Address following = S(cur)->next;
    const bool last = Start(*S(following)) <= Start(*S(cur));
    const Pos limit = last ? AreaEnd() : Start(*S(following));
    for (; next != blocks.end() && next->pos < limit; ++next) {
      Span& s = *S(cur);
      // Space in front of the block that no span holds (its release found no memory for a
      // record) joins the span.
      if (next->pos > End(s)) SetLength(s, next->pos - Start(s));
      DirEntry& e = *next->entry;
      const std::uint32_t size = Footprint(e.size);
      const Pos to = Place(Start(s), size);
      if (to != Start(s)) {
        // A large block starts where its pages fit the frame; the space in front of it stays
        // a span of its own.
        Address rest = InsertSpanAfter(cur, to, End(s) - to);
        if (rest == 0) {
          whole = false;
          break;
        }
        SetLength(s, to - Start(s));
        cur = rest;
      }
      Move(next->number, e, to, buffers);
      MoveStart(cur, to + size);
    }
    if (!whole) break;
    Span& s = *S(cur);
    if (End(s) < limit) SetLength(s, limit - Start(s));
    if (last) break;
    SetLength(s, Length(s) + Length(*S(following)));
    RemoveSpan(following);
  }
  hm.currentSpan = cur;
  return whole;
}

}  // namespace storage::detail
