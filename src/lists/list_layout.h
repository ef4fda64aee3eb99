// The byte layout of list headers, element nodes and block ownership records.
//
// Shared by the list modules only. Headers and nodes lie in the DOS heap at any byte
// address (nodes of a block's node array follow each other every 17 bytes), hence packed.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(VB_ASAN)
#include <sanitizer/asan_interface.h>
#endif

#include "lists/gen_list.h"
#include "storage/vstorage.h"

namespace lists::layout {

inline constexpr std::uint16_t kMagic = 0xD038;
inline constexpr std::uint16_t kHeaderSize = 26;
inline constexpr std::uint16_t kNodeSize = 17;
inline constexpr std::uint16_t kBlockRecordSize = 12;

struct __attribute__((packed)) Header {
  List parent;
  std::uint16_t magic;
  List blockList;
  std::uint16_t curIndex;
  std::uint16_t count;
  platform::Address first;
  platform::Address cur;
  platform::Address last;
};

struct __attribute__((packed)) Node {
  std::uint8_t inBlock;
  std::uint16_t size;
  platform::Address prev;
  platform::Address next;
  std::int16_t kind;
  storage::Handle data;
};

// One element of a blockList: a node array and the data block it points into.
struct __attribute__((packed)) BlockRecord {
  platform::Address nodes;
  std::uint16_t nodesSize;
  storage::Handle data;
  std::uint16_t dataSize;
};

static_assert(sizeof(Header) == kHeaderSize);
static_assert(sizeof(Node) == kNodeSize);
static_assert(sizeof(BlockRecord) == kBlockRecordSize);

inline Header* H(List l) { return platform::PtrAs<Header>(l); }
inline Node* N(platform::Address a) { return platform::PtrAs<Node>(a); }

// A live header: inside the reservation and carrying the magic number. A disposed header
// has its magic cleared before it is freed; under AddressSanitizer freed memory is poisoned,
// so it is recognised as dead without reading it.
inline bool Live(List l) {
  if (l == 0 || !platform::InReservation(l, kHeaderSize)) return false;
#if defined(VB_ASAN)
  if (__asan_region_is_poisoned(platform::Ptr(l), kHeaderSize) != nullptr) return false;
#endif
  return H(l)->magic == kMagic;
}

// The child held by a kind -1 node (0 when its data is not a 4-byte reference).
inline List ChildOf(const Node& n) {
  if (n.kind != kSubList || n.size != 4) return 0;
  List child = 0;
  storage::VGet(n.data, 0, &child, 4);
  return child;
}

// Passes a message to the program-wide error report.
void Report(const char* message);

// Moves the cursor of a live list to position n, walking from the nearest of the first
// element, the last element and the cursor; FALSE (ListStatus 4 or 5) when n is no position.
bool Seek(Header& h, std::uint16_t n);

// ListFromBlock for a caller that has already counted the closing delimiters in the block
// (exactly as ListFromBlock would: non-overlapping occurrences), so the block is not scanned
// twice; kUncounted lets it count.
inline constexpr std::uint32_t kUncounted = 0xFFFFFFFFu;
void ListFromCountedBlock(platform::Address addr, std::uint16_t size, text::CharsView delim1,
                          text::CharsView delim2, std::uint16_t recSize, std::int16_t kind, List& l,
                          std::uint32_t delimCount);

// Appends every element of from to into and frees from's header, as Join does, but without
// looking for sub-lists to re-parent: for lists known to hold none (text read from a file).
void AppendFlat(List& from, List& into);

// Where the last successful Seek started its walk; tests check the choice of start.
enum class SeekStart : std::uint8_t { kFirst, kLast, kCursor };
extern SeekStart lastSeekStart;

}  // namespace lists::layout
