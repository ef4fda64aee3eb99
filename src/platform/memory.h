// Conventional memory of the emulated PC: one 32-bit address space with its heap.
//
// Addresses are offsets into a single reservation of virtual memory; 0 is the null address.
// Blocks are handed out in 16-byte paragraphs and released with the size they were taken with.
// Past the heap the reservation holds a 64 KiB window, the expanded-memory page frame, into
// which the expanded-memory manager maps its pages; addresses in it are ordinary addresses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using Address = std::uint32_t;

inline constexpr std::uint32_t kParagraph = 16;
inline constexpr std::uint32_t kDefaultMemoryKiB = 256 * 1024;
inline constexpr std::uint32_t kPageFrameSize = 64 * 1024;
inline constexpr std::uint32_t kPageFrameAlignment = 16 * 1024;

// Reserves the address space (VB_MEMORY in KiB chooses its size) and empties the heap.
// Calling it again releases everything and starts afresh; tests use that with a small size.
void InitMemory();
void InitMemory(std::uint32_t kib);

namespace detail {
extern unsigned char* memoryBase;  // the reservation's start, set by InitMemory
extern std::size_t reservedBytes;  // its length
}  // namespace detail

// Host pointer of an address inside the reservation (nullptr for the null address). Inline:
// every access to the emulated memory goes through it.
inline void* Ptr(Address a) { return a == 0 ? nullptr : detail::memoryBase + a; }
template <typename T>
T* PtrAs(Address a) {
  return static_cast<T*>(Ptr(a));
}
// Address of a host pointer that lies inside the reservation, heap or page frame (0 when it
// does not).
Address AddressOf(const void* p);
// Do the size bytes from a lie inside the reservation (heap or page frame)? Inline: every
// check of a list's header asks it.
inline bool InReservation(Address a, std::uint32_t size) {
  return a != 0 && a < detail::reservedBytes && size <= detail::reservedBytes - a;
}
// The start of the page-frame window: past the heap, on a 16 KiB boundary. Its contents are the
// expanded-memory manager's; InitMemory leaves it blank.
Address PageFrameArea();

// The heap.
bool DosAvail(std::uint32_t size);  // can a block of size bytes be allocated now?
bool DosAlloc(Address& a, std::uint32_t size);  // false (a = 0) when there is no room
void DosDealloc(Address& a, std::uint32_t size);  // releases and clears a
std::uint32_t FreeTotal();       // sum of the free blocks, in bytes
std::uint32_t LargestFree();     // the largest block DosAvail would grant
std::uint32_t ReservationSize();  // the heap's bytes

}  // namespace platform
