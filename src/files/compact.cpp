// Compaction: records move down over the free space before them, free entries go.
//
// A record moves with one write that carries the record and zeros over what is left of its
// old copy, so that a stop during the move leaves either the old copy or the new one whole.
// When that region is too large for one write, the record goes first and its old copy is
// zeroed after it; for that moment the file holds two identical copies, of which the repair
// keeps the first.
#include "files/compact.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/record_index.h"
#include "files/record_io.h"

namespace files {

void CompactRecordFile(RecordFile& f) {
  if (!CheckRecordFile(f)) return;
  std::uint16_t n = lists::ListLength(f->index);
  if (n == 0) return;
  CommitFile(f->handle);
  std::vector<IndexEntry> entries;
  entries.reserve(n);
  for (std::uint16_t i = 1; i <= n; ++i) entries.push_back(GetIndexEntry(f, i));
  std::vector<std::size_t> byPosition(n);
  for (std::size_t i = 0; i < n; ++i) byPosition[i] = i;
  std::stable_sort(byPosition.begin(), byPosition.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].position < entries[b].position;
  });

  bool changed = false;
  bool ok = true;
  std::int32_t w = entries[byPosition[0]].position;
  std::uint8_t* buf = RecordScratch();
  for (std::size_t k : byPosition) {
    IndexEntry& e = entries[k];
    if (e.name[0] == 0) {
      changed = true;
      continue;
    }
    if (ok && e.position > w) {
      ok = MarkModified(f) && ReadAt(f, e.position, buf, e.used) == kOk;
      std::int64_t span = static_cast<std::int64_t>(e.position) + e.used - w;
      if (ok && span <= 0xFFF0) {
        std::memset(buf + e.used, 0, static_cast<std::size_t>(span - e.used));
        ok = WriteAt(f, w, buf, static_cast<std::uint32_t>(span));
      } else if (ok) {
        ok = WriteAt(f, w, buf, e.used);
        std::int32_t from = std::max(e.position, w + e.used);
        std::int32_t to = e.position + e.used;
        if (ok && to > from) {
          std::memset(buf, 0, static_cast<std::size_t>(to - from));
          ok = WriteAt(f, from, buf, static_cast<std::uint32_t>(to - from));
        }
      }
      if (!ok) f->failed = true;
      if (ok) {
        e.position = w;
        changed = true;
      }
    }
    if (!ok) break;
    if (e.capacity != e.used) changed = true;
    e.capacity = e.used;
    w = e.position + e.used;
  }
  if (!ok) return;  // the file stays "G": the next open rebuilds its index from the records

  lists::DisposeList(f->index);
  lists::NewList(f->index);
  ForgetIndexArray(f);
  for (const IndexEntry& e : entries)
    if (e.name[0] != 0) InsertIndexEntry(f, 0xFFFF, e);
  f->dataEnd = w;
  if (changed) FlushRecordFile(f);
}

}  // namespace files
