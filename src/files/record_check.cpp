// Checks of an open file's index entries and of the record blocks they point to.
#include "files/record_check.h"

#include <algorithm>
#include <cstring>

#include "files/record_codec.h"
#include "files/record_index.h"
#include "support/dos_file.h"

namespace files {
namespace {

text::CharsView NameView(const char (&name)[kRecordNameLength]) {
  return text::CharsView(name, kRecordNameLength);
}

}  // namespace

std::uint32_t SmallestBlock(const IndexEntry& e) {
  std::size_t len = strnlen(e.name, kRecordNameLength);
  return 14 + EscapedLength(e.name, len);
}

bool EntriesCheckOut(const std::vector<IndexEntry>& entries, std::int32_t dataStart,
                     std::int32_t dataEnd) {
  struct Extent {
    std::int64_t from, to;
  };
  std::vector<Extent> extents;
  extents.reserve(entries.size());
  const IndexEntry* previous = nullptr;
  for (const IndexEntry& e : entries) {
    bool named = e.name[0] != 0;
    std::int64_t end = static_cast<std::int64_t>(e.position) + e.capacity;
    if (e.position < dataStart || end > dataEnd || e.used > e.capacity) return false;
    if (named && e.used < SmallestBlock(e)) return false;
    if (!named && e.used != 0) return false;
    if (previous != nullptr && previous->name[0] == 0 && named) return false;
    if (previous != nullptr && named &&
        NameCompare(NameView(previous->name), NameView(e.name)) <= 0)
      return false;
    if (e.capacity > 0) extents.push_back({e.position, end});
    previous = &e;
  }
  std::sort(extents.begin(), extents.end(),
            [](const Extent& a, const Extent& b) { return a.from < b.from; });
  for (std::size_t i = 1; i < extents.size(); ++i)
    if (extents[i - 1].to > extents[i].from) return false;
  return true;
}

bool IndexChecksOut(RecordFile f) {
  std::vector<IndexEntry> entries;
  std::uint16_t n = lists::ListLength(f->index);
  entries.reserve(n);
  for (std::uint16_t i = 1; i <= n; ++i) entries.push_back(GetIndexEntry(f, i));
  return EntriesCheckOut(entries, f->dataStart, f->dataEnd);
}

bool HeadMatches(const std::uint8_t* block, std::uint32_t n,
                 const char (&name)[kRecordNameLength]) {
  std::uint8_t head[kMaxRecordHead];
  std::uint32_t length = RecordHead(NameView(name), head);
  return n >= length + 2 && std::memcmp(block, head, length) == 0;
}

bool BlockMatches(const std::uint8_t* block, std::uint32_t n,
                  const char (&name)[kRecordNameLength]) {
  return HeadMatches(block, n, name) && BlockLength(block, n) == n;
}

bool IndexDamaged(RecordFile& f) {
  if (f->damageHandled) return false;
  f->damageHandled = true;
  f->failed = true;  // until a handler rebuilds the index (the repair clears it)
  FileDamage(f);
  if (f->failed || !IndexChecksOut(f) || f->dataEnd < f->dataStart) {
    lists::DisposeList(f->index);
    lists::NewList(f->index);
    ForgetIndexArray(f);
    f->dataEnd = support::FileLength(f->handle);  // new records go behind everything there is
    f->failed = true;
  }
  return true;
}

}  // namespace files
