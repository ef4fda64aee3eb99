// Checks of an open file's index entries and of the record blocks they point to.
#include "files/record_check.h"

#include <algorithm>
#include <cstring>

#include "files/record_codec.h"
#include "files/record_index.h"
#include "files/record_io.h"
#include "support/file_ops.h"

namespace files {
namespace {

text::CharsView NameView(const char (&name)[kRecordNameLength]) {
  return text::CharsView(name, kRecordNameLength);
}

// The order of two stored names (its sign): with the byte-wise comparison one strncmp, which
// compares unsigned bytes up to the first 0 as that comparison does.
int CompareStored(const char (&a)[kRecordNameLength], const char (&b)[kRecordNameLength],
                  bool byteWise) {
  return byteWise ? std::strncmp(a, b, kRecordNameLength) : NameCompare(NameView(a), NameView(b));
}

// A stored name is in the normal form of record names, the only form a lookup can reach: a
// name that no lookup reaches names a block that is never checked before it is written over
// or moved.
bool NormalName(const char (&name)[kRecordNameLength]) {
  // A name without blanks and tabs is its own normal form: the open checks every entry, and
  // nearly every name is one of those, answered without building its normal form.
  const std::size_t n = strnlen(name, kRecordNameLength);
  if (std::memchr(name, ' ', n) == nullptr && std::memchr(name, '\t', n) == nullptr) return true;
  const text::Chars<kRecordNameLength> normal = NormaliseName(NameView(name));
  return std::strncmp(normal.s, name, kRecordNameLength) == 0;
}

}  // namespace

std::uint32_t SmallestBlock(const IndexEntry& e) {
  std::size_t len = strnlen(e.name, kRecordNameLength);
  return 14 + EscapedLength(e.name, len);
}

// Up to six passes of 8 bits: the check stays a few passes over the index, whatever the order
// of its extents. The counts of every pass are taken in one walk, and a pass whose digit is
// the same in every key is left out.
void SortKeys(std::vector<std::uint64_t>& keys) {
  if (keys.size() < 256) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  constexpr int kPasses = 6;
  static std::uint32_t count[kPasses][256];
  std::memset(count, 0, sizeof count);
  for (std::uint64_t k : keys)
    for (int pass = 0; pass < kPasses; ++pass) ++count[pass][(k >> (8 * pass)) & 0xFF];
  std::vector<std::uint64_t> spare(keys.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    std::uint32_t* c = count[pass];
    const int shift = 8 * pass;
    if (c[keys[0] >> shift & 0xFF] == keys.size()) continue;
    std::uint32_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      const std::uint32_t n = c[d];
      c[d] = sum;
      sum += n;
    }
    for (std::uint64_t k : keys) spare[c[(k >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
}

bool EntriesCheckOut(const std::vector<IndexEntry>& entries, std::int32_t dataStart,
                     std::int32_t dataEnd) {
  // Each extent as its position (31 bits) above its capacity (16 bits).
  std::vector<std::uint64_t> extents;
  extents.reserve(entries.size());
  const IndexEntry* previous = nullptr;
  const bool byteWise = NamesCompareByteWise();
  for (const IndexEntry& e : entries) {
    bool named = e.name[0] != 0;
    std::int64_t end = static_cast<std::int64_t>(e.position) + e.capacity;
    if (e.position < dataStart || end > dataEnd || e.used > e.capacity) return false;
    if (named && (e.used < SmallestBlock(e) || !NormalName(e.name))) return false;
    if (!named && e.used != 0) return false;
    if (previous != nullptr && previous->name[0] == 0 && named) return false;
    if (previous != nullptr && named && CompareStored(previous->name, e.name, byteWise) <= 0)
      return false;
    if (e.capacity > 0)
      extents.push_back(static_cast<std::uint64_t>(e.position) << 16 | e.capacity);
    previous = &e;
  }
  SortKeys(extents);
  for (std::size_t i = 1; i < extents.size(); ++i)
    if ((extents[i - 1] >> 16) + (extents[i - 1] & 0xFFFF) > (extents[i] >> 16)) return false;
  return true;
}

bool IndexChecksOut(RecordFile f) {
  std::vector<IndexEntry> entries;
  std::uint16_t n = lists::ListLength(f->index);
  entries.reserve(n);
  for (std::uint32_t i = 1; i <= n; ++i) entries.push_back(GetIndexEntry(f, i));
  return EntriesCheckOut(entries, f->dataStart, f->dataEnd);
}

namespace {

// What every record head begins with, the record signature and "O": the head RecordHead
// writes for the empty name, without that name's 0 byte and end marker.
struct HeadStart {
  std::uint8_t bytes[kMaxRecordHead];
  std::uint32_t length;
};

const HeadStart& TheHeadStart() {
  static const HeadStart start = [] {
    HeadStart s{};
    s.length = RecordHead(text::CharsView("", 1), s.bytes) - 3;
    return s;
  }();
  return start;
}

}  // namespace

bool HeadMatches(const std::uint8_t* block, std::uint32_t n,
                 const char (&name)[kRecordNameLength]) {
  // The head RecordHead writes, compared where it lies: the record signature and "O", the
  // name with every 0FDh escaped, its 0 byte and the end marker.
  const HeadStart& start = TheHeadStart();
  const std::size_t len = strnlen(name, kRecordNameLength);
  const std::uint32_t escaped = EscapedLength(name, len);
  if (n < start.length + escaped + 5 || std::memcmp(block, start.bytes, start.length) != 0)
    return false;
  const std::uint8_t* p = block + start.length;
  if (escaped == len) {
    if (std::memcmp(p, name, len) != 0) return false;
    p += len;
  } else {
    for (std::size_t i = 0; i < len; ++i) {
      const auto c = static_cast<std::uint8_t>(name[i]);
      if (*p++ != c || (c == kMarkerLead && *p++ != kEscapeTag)) return false;
    }
  }
  return p[0] == 0 && p[1] == kMarkerLead && p[2] == kEndTag;
}

bool BlockMatches(const std::uint8_t* block, std::uint32_t n,
                  const char (&name)[kRecordNameLength]) {
  return HeadMatches(block, n, name) && BlockLength(block, n) == n;
}

bool CheckRecordHeads(RecordFile& f) {
  if (!CheckRecordFile(f)) return false;
  std::uint8_t bytes[kIndexEntrySize];
  std::uint8_t head[kMaxRecordHead + 2];
  bool whole = true;
  for (IndexWalk entries(f); whole && entries.Next(bytes);) {
    const IndexEntry e = format::DecodeIndexEntry(bytes);
    if (e.name[0] == 0) continue;
    const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(e.used, sizeof head));
    whole = ReadPlaced(f, e.position, head, n) == support::kOk && HeadMatches(head, n, e.name);
  }
  if (!whole) IndexDamaged(f);
  return whole;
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
