// The free-span ring: the free space of the allocated pages as a circular list of spans in
// address order, searched next fit from the current span. Its records live in conventional
// memory; one more is kept in hand, so that a release that splits free space finds a record
// even when conventional memory has run out. A record merged away becomes the one in hand
// when that was used, so the records take the same memory whenever the free space is the same.
#include <utility>

#include "storage/handle_manager_state.h"

namespace storage::detail {
namespace {

bool RecordAvailable() { return hm.spareSpan != 0 || DosAvail(sizeof(Span)); }

// From the heap while it has room, so that the record in hand stays for when it has none.
Address NewRecord(Pos start, std::uint32_t length) {
  Address a = 0;
  if (DosAvail(sizeof(Span))) DosAlloc(a, sizeof(Span));
  if (a == 0) std::swap(a, hm.spareSpan);
  if (a == 0) return 0;
  SetStart(*S(a), start);
  hm.spanIndex.Insert(start, a);
  SetLength(*S(a), length);
  S(a)->next = a;
  S(a)->prev = a;
  return a;
}

// The span with the greatest start below at; the highest span when at lies below them all.
// A block released is most often one taken just before from the current span, so the current
// span and its neighbours in the ring answer first; the index answers the rest.
Address SpanBefore(Pos at) {
  const Address cur = hm.currentSpan;
  const Pos start = Start(*S(cur));
  if (start < at) {
    const Address next = S(cur)->next;
    const Pos following = Start(*S(next));
    // At the end of the ring, or with the next span at or past at, nothing lies between.
    if (next == cur || following <= start || following >= at) return cur;
  } else {
    const Address prev = S(cur)->prev;
    const Pos before = Start(*S(prev));
    // Below the lowest span the answer is the highest, the one before it in the ring.
    if (prev == cur || before >= start || before < at) return prev;
  }
  return hm.spanIndex.Before(at);
}

}  // namespace

void SetStart(Span& s, Pos p) {
  s.startPage = static_cast<std::uint16_t>(p / kPage);
  s.startOffset = static_cast<std::uint16_t>(p % kPage);
}

void MoveStart(Address span, Pos p) {
  hm.spanIndex.Move(Start(*S(span)), p, span);
  SetStart(*S(span), p);
}

void SetLength(Span& s, std::uint32_t n) {
  s.lengthPages = static_cast<std::uint16_t>(n / kPage);
  s.lengthBytes = static_cast<std::uint16_t>(n % kPage);
}

bool NewRing(Pos start, std::uint32_t length) {
  Address a = NewRecord(start, length);
  if (a == 0) return false;
  hm.currentSpan = a;
  return true;
}

Address InsertSpanAfter(Address span, Pos start, std::uint32_t length) {
  Address a = NewRecord(start, length);
  if (a == 0) return 0;
  Address next = S(span)->next;
  S(a)->prev = span;
  S(a)->next = next;
  S(span)->next = a;
  S(next)->prev = a;
  return a;
}

void RemoveSpan(Address span) {
  Span& s = *S(span);
  hm.spanIndex.Erase(Start(s), span);
  if (s.next == span) {
    hm.currentSpan = 0;
  } else {
    S(s.prev)->next = s.next;
    S(s.next)->prev = s.prev;
    if (hm.currentSpan == span) hm.currentSpan = s.next;
  }
  if (hm.spareSpan == 0) {
    hm.spareSpan = span;
  } else {
    DosDealloc(span, sizeof(Span));
  }
}

Address LowestSpan() { return hm.spanIndex.Lowest(); }

bool FindSpace(std::uint32_t size, Address& span, Pos& at) {
  if (hm.currentSpan == 0) return false;
  Address a = hm.currentSpan;
  do {
    const Span& s = *S(a);
    const Pos p = Place(Start(s), size);
    if (p + size <= End(s)) {
      // A large block placed past the span's start splits it: the part behind needs a record.
      const bool split = p != Start(s) && p + size != End(s);
      if (!split || RecordAvailable()) {
        span = a;
        at = p;
        return true;
      }
    }
    a = s.next;
  } while (a != hm.currentSpan);
  return false;
}

void TakeSpace(Address span, Pos at, std::uint32_t size) {
  Span& s = *S(span);
  hm.currentSpan = span;
  const Pos end = End(s);
  if (at == Start(s)) {
    MoveStart(span, at + size);
    SetLength(s, end - (at + size));
    // A span used up goes, unless it is the last one.
    if (Length(s) == 0 && s.next != span) RemoveSpan(span);
    return;
  }
  SetLength(s, at - Start(s));
  if (at + size < end) {
    Address rest = InsertSpanAfter(span, at + size, end - (at + size));
    if (rest != 0) hm.currentSpan = rest;
  }
}

void GiveBack(Pos at, std::uint32_t size) {
  if (hm.currentSpan == 0) {
    NewRing(at, size);  // without memory for it the space waits for the next compaction
    return;
  }
  Span& only = *S(hm.currentSpan);
  if (only.next == hm.currentSpan && Length(only) == 0) {
    MoveStart(hm.currentSpan, at);
    SetLength(only, size);
    return;
  }
  const Address prev = SpanBefore(at);
  const Address next = S(prev)->next;
  Span& p = *S(prev);
  Span& n = *S(next);
  const bool joinPrev = End(p) == at;
  const bool joinNext = at + size == Start(n) && (next != prev || !joinPrev);
  if (joinPrev && joinNext) {
    SetLength(p, Length(p) + size + Length(n));
    if (hm.currentSpan == next) hm.currentSpan = prev;
    RemoveSpan(next);
  } else if (joinPrev) {
    SetLength(p, Length(p) + size);
  } else if (joinNext) {
    MoveStart(next, at);
    SetLength(n, Length(n) + size);
  } else {
    InsertSpanAfter(prev, at, size);  // without memory for it, as above
  }
}

std::uint32_t FreeBytes() {
  std::uint32_t total = 0;
  if (hm.currentSpan == 0) return 0;
  Address a = hm.currentSpan;
  do {
    total += Length(*S(a));
    a = S(a)->next;
  } while (a != hm.currentSpan);
  return total;
}

std::uint16_t SpanCount() {
  std::uint16_t count = 0;
  if (hm.currentSpan == 0) return 0;
  Address a = hm.currentSpan;
  do {
    ++count;
    a = S(a)->next;
  } while (a != hm.currentSpan);
  return count;
}

bool KeepSpareSpan() {
  if (hm.spareSpan == 0 && DosAvail(sizeof(Span))) DosAlloc(hm.spareSpan, sizeof(Span));
  return hm.spareSpan != 0;
}

void ReleaseSpans() {
  while (hm.currentSpan != 0) RemoveSpan(hm.currentSpan);
  if (hm.spareSpan != 0) DosDealloc(hm.spareSpan, sizeof(Span));
}

}  // namespace storage::detail
