// The handle manager: virtual storage in expanded memory.
//
// When an expanded-memory manager is installed and has unallocated pages, InitHandleManager
// replaces VStorage's virtual operations with its own. On first use it takes the free pages
// with one allocation and suballocates blocks of up to 65535 bytes from them; each block is
// named by a handle (upper half 0xF000, lower half its number from 1), found through a
// directory in conventional memory, and mapped into the page frame when it is read, written or
// locked. Free space is a ring of spans in address order searched next fit; when no span
// fits, the blocks are moved together. A conventional address given to the operations is
// served in conventional memory as before.
#pragma once

#include <cstdint>

#include "storage/vstorage.h"

namespace storage {

inline constexpr Handle kHandleTag = 0xF0000000u;
inline constexpr Handle kNullHandle = kHandleTag;  // handle number 0: no lock
inline constexpr std::uint16_t kNoPage = 9999;     // a free directory entry, an unmapped page

inline Handle MakeHandle(std::uint16_t number) { return kHandleTag | number; }
inline std::uint16_t HandleNumber(Handle h) { return static_cast<std::uint16_t>(h & 0xFFFFu); }
inline bool HasHandleTag(Handle h) { return (h & 0xFFFF0000u) == kHandleTag; }

// Checks for expanded memory. When it is usable, installs the handle manager's VMemAvail,
// VAvailable, VAllocate, VDeallocate, VLock, VUnlock, VGet, VPut, IsVHandle and UsesEMS, and
// registers ReleaseExpandedMemory as a termination procedure; otherwise VStorage is left as
// it is. Called last of the start-up list, after every other module.
void InitHandleManager();

// The termination procedure: gives back the directory, the free spans and the pages.
void ReleaseExpandedMemory();

// Asked before each compaction; InitHandleManager installs one that always allows it.
using CompactionHookProc = bool (*)();
extern CompactionHookProc CompactionAllowed;

// First use takes every unallocated page but reserve pages (counting those other programs
// hold already), and no more than maximum when that is not 0. Both start at 0.
void SetPageLimits(std::uint16_t reserve, std::uint16_t maximum);

// For the memory display: TRUE when virtual storage is in expanded memory, with its free
// bytes in bytes.
bool ExpandedMemoryAvailable(std::int32_t& bytes);

// What a directory entry holds: the block's first page and offset in the allocated pages,
// and its size. FALSE for a handle without an entry.
struct BlockPlace {
  std::uint16_t page, offset, size;
};
bool HandlePlace(Handle h, BlockPlace& place);

// The mapping table: the logical page each physical page shows (kNoPage for none) and its age,
// 0 for the most recently mapped to 3.
struct PhysicalPage {
  std::uint16_t logical;
  std::uint8_t age;
};
PhysicalPage MappingOf(std::uint8_t physical);

// Free spans in the ring (0 before first use).
std::uint16_t FreeSpanCount();

}  // namespace storage
