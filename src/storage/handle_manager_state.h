// The handle manager's state and the pieces its files share: the directory, the free-span
// ring, the mapping table and access, compaction.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/memory.h"
#include "storage/handle_manager.h"
#include "storage/span_index.h"

namespace storage::detail {

using platform::Address;

// A position in the allocated pages: page * kPage + offset. Lengths use the same form.
using Pos = std::uint32_t;
inline constexpr std::uint32_t kPage = 16384;
inline constexpr std::uint8_t kPhysicalPages = 4;
inline constexpr std::uint16_t kEntriesPerBlock = 64;
inline constexpr std::uint16_t kLastHandle = 0xFFFF;
inline constexpr std::uint16_t kTransferBytes = 64000;  // compaction's buffers: a block's first
inline constexpr std::uint16_t kRestBytes = 1550;       // 64000 bytes and the rest of 65535

// A directory entry; page kNoPage marks it free.
struct DirEntry {
  std::uint16_t page, offset, size;
};
// A directory block: 64 entries and the links of the chain.
struct DirBlock {
  DirEntry entry[kEntriesPerBlock];
  Address next, prev;
};
// A free span of the ring.
struct Span {
  std::uint16_t startPage, startOffset, lengthPages, lengthBytes;
  Address next, prev;
};

struct Mapping {
  std::uint16_t logical;
  std::uint8_t age;
};

struct ManagerState {
  bool inUse = false;
  std::uint16_t emsHandle = kNoPage;  // the allocated pages' handle, kNoPage before first use
  std::uint16_t pagesTaken = 0;
  Address frame = 0;
  Handle locked = kNullHandle;
  std::uint16_t hint = 1;  // the lowest handle number that may be free
  Address firstBlock = 0, currentBlock = 0;
  std::uint16_t currentIndex = 0;  // of currentBlock in the chain
  std::vector<Address> blocks;     // the chain's blocks in order
  std::vector<std::uint8_t> freeInBlock;  // and their free entries
  std::vector<std::uint64_t> withRoom;    // a bit per block: set while it has a free entry
  std::vector<std::uint64_t> freeBits;    // per block, a bit per entry: set while it is free
  Address currentSpan = 0;         // where the next search starts; 0: no ring
  Address spareSpan = 0;           // a record in hand for the next span
  SpanIndex spanIndex;              // the ring's spans by start, for the place of a release
  Mapping map[kPhysicalPages] = {{kNoPage, 3}, {kNoPage, 2}, {kNoPage, 1}, {kNoPage, 0}};
  // What the frame shows: the logical page the manager last mapped into each physical page.
  // A read or write copies without the frame, so only a lock makes the frame follow the table.
  std::uint16_t shown[kPhysicalPages] = {kNoPage, kNoPage, kNoPage, kNoPage};
  std::uint16_t reserve = 0, maximum = 0;
};

extern ManagerState hm;

inline Pos ToPos(std::uint16_t page, std::uint16_t offset) { return Pos{page} * kPage + offset; }
inline Pos EntryPos(const DirEntry& e) { return ToPos(e.page, e.offset); }
inline void SetEntryPos(DirEntry& e, Pos p) {
  e.page = static_cast<std::uint16_t>(p / kPage);
  e.offset = static_cast<std::uint16_t>(p % kPage);
}
// The space a block takes: an empty block still takes a byte, so that it has a place of its
// own inside the allocated pages.
inline std::uint32_t Footprint(std::uint16_t size) { return size == 0 ? 1u : size; }
inline Pos AreaEnd() { return Pos{hm.pagesTaken} * kPage; }

// Where a block of size bytes goes in free space starting at start: there, unless its pages
// would not fit the frame together; then at the next page boundary, so that a lock can always
// map the whole block.
inline Pos Place(Pos start, std::uint32_t size) {
  if (start % kPage + size <= kPhysicalPages * kPage) return start;
  return (start + kPage - 1) / kPage * kPage;
}

void Report(const char* message);

// The directory.
// The handle's entry, nullptr when it has none; its block becomes the current one. Inline:
// every read, write and release of a block asks it first.
inline DirEntry* FindEntry(std::uint16_t number) {
  if (number == 0) return nullptr;
  const std::uint16_t n = static_cast<std::uint16_t>(number - 1u);
  const auto index = static_cast<std::uint16_t>(n / kEntriesPerBlock);
  if (index >= hm.blocks.size()) return nullptr;
  hm.currentBlock = hm.blocks[index];
  hm.currentIndex = index;
  DirEntry& e = platform::PtrAs<DirBlock>(hm.currentBlock)->entry[n % kEntriesPerBlock];
  return e.page == kNoPage ? nullptr : &e;
}
// The first free entry from the hint on, adding a directory block when all are used;
// nullptr when there is no free handle number or no memory for a block.
DirEntry* FreeEntry(std::uint16_t& number);
// Keeps the count of free entries per block: an entry is taken or given back.
void CountEntry(std::uint16_t number, bool taken);
void ReleaseDirectory();
// Every used entry, in the order of their positions.
struct PlacedEntry {
  Pos pos;
  std::uint16_t number;
  DirEntry* entry;
};
void EntriesByPosition(std::vector<PlacedEntry>& out);

// The free-span ring.
inline Span* S(Address a) { return platform::PtrAs<Span>(a); }
inline Pos Start(const Span& s) { return ToPos(s.startPage, s.startOffset); }
inline std::uint32_t Length(const Span& s) { return ToPos(s.lengthPages, s.lengthBytes); }
inline Pos End(const Span& s) { return Start(s) + Length(s); }
void SetStart(Span& s, Pos p);  // of a record not in the ring
void MoveStart(Address span, Pos p);  // of a span of the ring, within its neighbours
void SetLength(Span& s, std::uint32_t n);
bool NewRing(Pos start, std::uint32_t length);  // a ring of one span; FALSE without memory
// Next fit from the current span: the span and the place a block of size bytes would take.
bool FindSpace(std::uint32_t size, Address& span, Pos& at);
// Takes size bytes at at from span (as FindSpace found them).
void TakeSpace(Address span, Pos at, std::uint32_t size);
// Returns the space to the ring in address order, merged with the spans it touches.
void GiveBack(Pos at, std::uint32_t size);
// Inserts a new span after span; 0 without memory.
Address InsertSpanAfter(Address span, Pos start, std::uint32_t length);
void RemoveSpan(Address span);
Address LowestSpan();
std::uint32_t FreeBytes();
std::uint16_t SpanCount();
// Takes a record in hand when there is none; FALSE without memory for it.
bool KeepSpareSpan();
void ReleaseSpans();

// The mapping table and access.
enum class AccessMode { kRead, kWrite, kAddress };
// Reads or writes size bytes of h from offset on, or gives the address of the block from
// offset on; the mapping table takes the pages it touches, and for an address the frame shows
// them.
Address Access(Handle h, std::uint16_t offset, void* buf, std::uint16_t size, AccessMode mode);
// Unmaps every physical page: the frame then shows no block.
void ClearFrame();
// The n bytes from pos on are free: what the frame holds of them need not go back to the pages.
void Discard(Pos pos, std::uint32_t n);

// Moves the blocks together so that the free space becomes one span at the end.
bool Compact();

}  // namespace storage::detail
