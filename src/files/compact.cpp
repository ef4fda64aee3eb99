// Compaction: records move down over the free space before them, free entries go.
//
// A moved copy is written like any record block, with "G" that becomes "O" once it is whole,
// and only then is the old copy marked dead; for that moment the file holds two identical
// copies, and the repair keeps the first. A record whose new place overlaps its old copy is
// first copied to the data end, so that a whole copy exists while the old one is overwritten.
#include "files/compact.h"

#include <algorithm>
#include <vector>

#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"

namespace files {
namespace {

const std::uint8_t kDead = kStatusOpen;
const std::uint8_t kLive = kStatusClean;

// Writes the record block held in buf at pos ("G" until it is whole, then "O"), followed by
// the end-of-data marker when it goes to the data end.
bool PutCopy(RecordFile f, std::int32_t pos, std::uint8_t* buf, std::uint16_t used, bool atEnd) {
  buf[kRecordStatusOffset] = kDead;
  std::uint32_t n = used;
  if (atEnd) {
    buf[used] = kMarkerLead;
    buf[used + 1] = kEndOfDataTag;
    n += 2;
  }
  bool ok = WriteAt(f, pos, buf, n) && WriteAt(f, pos + kRecordStatusOffset, &kLive, 1);
  buf[kRecordStatusOffset] = kLive;
  return ok;
}

// The named entries lie one right behind the other from the first of them to the data end,
// each as long as it is used, and there is no free entry: a compaction moves nothing then.
// Told without sorting the entries: from the lowest position, each next one is looked up by the
// position where the one before ends. Positions that two entries share make it FALSE.
bool Packed(const std::vector<IndexEntry>& entries, std::int32_t dataEnd) {
  std::uint32_t size = 16;
  while (size < 2 * entries.size()) size *= 2;
  const std::uint32_t mask = size - 1;
  auto home = [&](std::int64_t pos) {
    return (static_cast<std::uint32_t>(pos) * 0x9E3779B1u >> 7) & mask;
  };
  std::vector<std::uint32_t> table(size, 0);  // an entry's place in entries + 1; 0 is empty
  std::int32_t first = dataEnd;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    if (e.name[0] == 0 || e.used == 0 || e.capacity != e.used) return false;
    std::uint32_t at = home(e.position);
    for (; table[at] != 0; at = (at + 1) & mask)
      if (entries[table[at] - 1].position == e.position) return false;
    table[at] = static_cast<std::uint32_t>(i) + 1;
    first = std::min(first, e.position);
  }
  std::size_t passed = 0;
  std::int64_t pos = first;
  while (pos < dataEnd) {
    std::uint32_t at = home(pos);
    while (table[at] != 0 && entries[table[at] - 1].position != pos) at = (at + 1) & mask;
    if (table[at] == 0) return false;
    pos += entries[table[at] - 1].used;
    ++passed;
  }
  return pos == dataEnd && passed == entries.size();
}

}  // namespace

void CompactRecordFile(RecordFile& f) {
  if (!CheckRecordFile(f)) return;
  std::uint16_t n = lists::ListLength(f->index);
  if (n == 0) return;
  support::CommitFile(f->handle);
  std::vector<IndexEntry> entries;
  entries.reserve(n);
  // Walked in list order without moving the list's cursor entry by entry.
  for (IndexWalk walk(f);;) {
    std::uint8_t bytes[kIndexEntrySize] = {};
    if (!walk.Next(bytes)) break;
    entries.push_back(format::DecodeIndexEntry(bytes));
  }
  if (entries.size() != n) return;  // a list that does not walk as long as it says
  // Nothing to move, no free entry to drop, no slack: the file and its index stay as they are.
  if (Packed(entries, f->dataEnd)) return;
  // The entries in file order, those at one position in index order: each as its position
  // (in the order of signed numbers) above its place in the index.
  std::vector<std::uint64_t> byPosition(n);
  for (std::size_t i = 0; i < n; ++i)
    byPosition[i] = static_cast<std::uint64_t>(static_cast<std::uint32_t>(entries[i].position) ^
                                               0x80000000u) << 16 | i;
  SortKeys(byPosition);

  bool changed = false;
  bool ok = true;
  bool damaged = false;  // a block is not what its entry claims
  std::int32_t w = entries[byPosition[0] & 0xFFFF].position;
  std::uint8_t* buf = RecordScratch();
  // The record passed last without moving: the first record that moves goes right behind
  // its used bytes, so they are checked before (a used length too short would let the moved
  // record run over its end).
  const IndexEntry* standing = nullptr;
  // Reads r's block into buf: TRUE when it is not what r claims.
  auto unreadable = [&](const IndexEntry& r) {
    return ReadAt(f, r.position, buf, r.used) != support::kOk || !BlockMatches(buf, r.used, r.name);
  };
  for (std::uint64_t key : byPosition) {
    IndexEntry& e = entries[key & 0xFFFF];
    if (e.name[0] == 0) {
      changed = true;
      continue;
    }
    if (ok && e.position > w) {
      if (standing != nullptr) {
        damaged = unreadable(*standing);
        standing = nullptr;
      }
      damaged = damaged || unreadable(e);
      if (damaged) break;
      ok = MarkModified(f);
      if (ok && w + e.used > e.position) {
        std::int32_t spare = f->dataEnd;
        ok = PutCopy(f, spare, buf, e.used, true);
        if (ok) f->dataEnd += e.used;
        ok = ok && WriteAt(f, e.position + kRecordStatusOffset, &kDead, 1);
        ok = ok && PutCopy(f, w, buf, e.used, false);
      } else if (ok) {
        ok = PutCopy(f, w, buf, e.used, false) &&
             WriteAt(f, e.position + kRecordStatusOffset, &kDead, 1);
      }
      if (!ok) f->failed = true;
      if (ok) {
        e.position = w;
        changed = true;
      }
    } else if (ok) {
      standing = &e;
    }
    if (!ok) break;
    if (e.capacity != e.used) changed = true;
    e.capacity = e.used;
    // Never back: an entry that starts inside the one before must not let the next record
    // move over a record already passed.
    w = std::max(w, e.position + e.used);
  }
  // The data end moves right behind the last record that stood: its used bytes are checked
  // first, as for a record moved behind it.
  if (ok && !damaged && standing != nullptr && w < f->dataEnd)
    damaged = unreadable(*standing);
  // After a failed write the file stays "G", so the next open rebuilds its index; until then
  // the index names the records where they are now, and free space that records were moved
  // over is forgotten. The same index stands when a block was not what its entry claims.
  bool whole = ok && !damaged;
  // Nothing moved, no free entry went, no capacity shrank and the data end stays: the index
  // built again would hold the same entries in the same order, so the one there stands.
  if (whole && !changed && w == f->dataEnd) return;
  lists::DisposeList(f->index);
  lists::NewList(f->index);
  ForgetIndexArray(f);
  for (const IndexEntry& e : entries)
    if (e.name[0] != 0 || (!whole && e.position >= w)) InsertIndexEntry(f, 0xFFFF, e);
  if (damaged) {
    // The index did not check out: once the handler has rebuilt it, compaction starts again.
    if (IndexDamaged(f)) CompactRecordFile(f);
    return;
  }
  if (!ok) return;
  // Bytes behind the last record that no entry owns (a last record rewritten shorter in its
  // place) are slack too: the data end moving back over them is a change to be flushed.
  if (w != f->dataEnd) changed = true;
  f->dataEnd = w;
  if (changed) FlushRecordFile(f);
}

}  // namespace files
