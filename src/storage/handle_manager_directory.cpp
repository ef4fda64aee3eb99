// The handle directory: a chain of blocks of 64 entries in conventional memory. Handle n is
// entry (n - 1) mod 64 of block (n - 1) div 64.
#include <algorithm>
#include <bit>

#include "storage/handle_manager_state.h"

namespace storage::detail {
namespace {

DirBlock* B(Address a) { return platform::PtrAs<DirBlock>(a); }

// Makes the index-th block of the chain current; FALSE when the chain is shorter. The blocks'
// addresses are kept in order beside the chain, so that a handle far from the last one is
// reached at once instead of block by block.
bool Reach(std::uint16_t index) {
  if (index >= hm.blocks.size()) return false;
  hm.currentBlock = hm.blocks[index];
  hm.currentIndex = index;
  return true;
}

void MarkRoom(std::uint16_t index, bool room) {
  if (index / 64u >= hm.withRoom.size()) hm.withRoom.resize(index / 64u + 1u, 0);
  const std::uint64_t bit = std::uint64_t{1} << (index % 64u);
  if (room) {
    hm.withRoom[index / 64u] |= bit;
  } else {
    hm.withRoom[index / 64u] &= ~bit;
  }
}

// The first block from index on with a free entry; the number of blocks when there is none.
// A directory of many full blocks is passed over 64 blocks at a time.
std::uint32_t NextWithRoom(std::uint32_t index) {
  for (std::uint32_t word = index / 64u; word < hm.withRoom.size(); ++word) {
    std::uint64_t bits = hm.withRoom[word];
    if (word == index / 64u) bits &= ~std::uint64_t{0} << (index % 64u);
    if (bits != 0) return std::min<std::uint32_t>(word * 64u + static_cast<std::uint32_t>(std::countr_zero(bits)),
                                                  static_cast<std::uint32_t>(hm.blocks.size()));
  }
  return static_cast<std::uint32_t>(hm.blocks.size());
}

// Appends a block of free entries to the chain and makes it current.
bool AddBlock() {
  if (!DosAvail(sizeof(DirBlock))) return false;
  Address a = 0;
  DosAlloc(a, sizeof(DirBlock));
  if (a == 0) return false;
  DirBlock& b = *B(a);
  for (DirEntry& e : b.entry) e = {kNoPage, 0, 0};
  b.next = 0;
  b.prev = 0;
  if (hm.blocks.empty()) {
    hm.firstBlock = a;
  } else {
    b.prev = hm.blocks.back();
    B(b.prev)->next = a;
  }
  hm.blocks.push_back(a);
  hm.freeInBlock.push_back(kEntriesPerBlock);
  hm.freeBits.push_back(~std::uint64_t{0});
  MarkRoom(static_cast<std::uint16_t>(hm.blocks.size() - 1), true);
  return Reach(static_cast<std::uint16_t>(hm.blocks.size() - 1));
}

}  // namespace

DirEntry* FreeEntry(std::uint16_t& number) {
  for (std::uint32_t n = hm.hint == 0 ? 1 : hm.hint; n <= kLastHandle;) {
    const std::uint16_t index = static_cast<std::uint16_t>((n - 1) / kEntriesPerBlock);
    if (!Reach(index)) {
      if (!AddBlock()) return nullptr;
      continue;
    }
    if (hm.freeInBlock[index] == 0) {  // full blocks are passed over whole
      n = NextWithRoom(index + 1u) * kEntriesPerBlock + 1u;
      continue;
    }
    DirBlock& b = *B(hm.currentBlock);
    // The block's free entries from n on, by its bits; an entry is taken only when it is free
    // indeed, and n then stays past the entries looked at.
    const std::uint32_t from = (n - 1) % kEntriesPerBlock;
    const std::uint64_t bits = hm.freeBits[index] & (~std::uint64_t{0} << from);
    const std::uint32_t i = bits == 0 ? kEntriesPerBlock : static_cast<std::uint32_t>(std::countr_zero(bits));
    n += i - from;
    if (i < kEntriesPerBlock && n <= kLastHandle && b.entry[i].page == kNoPage) {
      number = static_cast<std::uint16_t>(n);
      return &b.entry[i];
    }
    if (i < kEntriesPerBlock) ++n;
  }
  return nullptr;
}

void CountEntry(std::uint16_t number, bool taken) {
  const std::uint32_t index = (number - 1u) / kEntriesPerBlock;
  std::uint8_t& free = hm.freeInBlock[index];
  free = static_cast<std::uint8_t>(taken ? free - 1 : free + 1);
  const std::uint64_t bit = std::uint64_t{1} << ((number - 1u) % kEntriesPerBlock);
  std::uint64_t& bits = hm.freeBits[index];
  bits = taken ? bits & ~bit : bits | bit;
  // The block's bit in withRoom exists since AddBlock marked it: set or cleared in place.
  const std::uint64_t room = std::uint64_t{1} << (index % 64u);
  std::uint64_t& rooms = hm.withRoom[index / 64u];
  rooms = free != 0 ? rooms | room : rooms & ~room;
}

void ReleaseDirectory() {
  for (Address a = hm.firstBlock; a != 0;) {
    Address next = B(a)->next;
    DosDealloc(a, sizeof(DirBlock));
    a = next;
  }
  hm.firstBlock = 0;
  hm.currentBlock = 0;
  hm.currentIndex = 0;
  hm.blocks.clear();
  hm.freeInBlock.clear();
  hm.freeBits.clear();
  hm.withRoom.clear();
}

void EntriesByPosition(std::vector<PlacedEntry>& out) {
  out.clear();
  std::uint32_t number = 1;
  for (Address a = hm.firstBlock; a != 0; a = B(a)->next)
    for (DirEntry& e : B(a)->entry) {
      if (e.page != kNoPage) out.push_back({EntryPos(e), static_cast<std::uint16_t>(number), &e});
      ++number;
    }
  std::stable_sort(out.begin(), out.end(), [](const PlacedEntry& x, const PlacedEntry& y) { return x.pos < y.pos; });
}

}  // namespace storage::detail
