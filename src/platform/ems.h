// The emulated PC's expanded-memory manager: the services of interrupt 67h that the handle
// manager calls, each returning the manager's status byte (0 success, 80h and up an error).
//
// The pages, 16 KiB each, live in one memory file. Mapping a logical page into one of the four
// physical pages shows that page at its place in the 64 KiB page frame, the window past the
// conventional-memory heap, so an address into a mapped page is an ordinary address and stays
// valid until another page is mapped there. A page shown in one physical page is held in the
// frame itself, which makes a map a copy instead of a change of the process's mappings; a page
// shown in two physical pages at once is mapped into both from the file, so that a write
// through one shows through the other. The manager is present only when VB_EMS_PAGES gives it
// pages.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace platform {

inline constexpr std::uint32_t kEmsPageSize = 16 * 1024;
inline constexpr std::uint8_t kEmsPhysicalPages = 4;
// The handle manager marks free directory entries with page number 9999, so pages 0 to 9998
// are all that it can address.
inline constexpr std::uint16_t kEmsMaxPages = 9999;
// A logical page number that unmaps the physical page instead.
inline constexpr std::uint16_t kEmsUnmap = 0xFFFF;

// The manager's status codes.
inline constexpr std::uint8_t kEmsOk = 0x00;
inline constexpr std::uint8_t kEmsSoftwareFault = 0x80;
inline constexpr std::uint8_t kEmsNoSuchHandle = 0x83;
inline constexpr std::uint8_t kEmsNoHandleFree = 0x85;
inline constexpr std::uint8_t kEmsTooManyPages = 0x87;
inline constexpr std::uint8_t kEmsLackFreePages = 0x88;
inline constexpr std::uint8_t kEmsZeroPages = 0x89;
inline constexpr std::uint8_t kEmsLogicalOutOfRange = 0x8A;
inline constexpr std::uint8_t kEmsPhysicalOutOfRange = 0x8B;

// The 8 bytes at offset 10 of the interrupt 67h handler's segment: the device name
// "EMMXXXX0" when the manager is installed, 0 bytes when it is not.
void EmsDeviceName(char (&name)[8]);

std::uint8_t EmsGetStatus();                                                        // 40h
std::uint8_t EmsGetPageFrame(Address& frame);                                       // 41h
std::uint8_t EmsGetPageCounts(std::uint16_t& unallocated, std::uint16_t& total);   // 42h
std::uint8_t EmsAllocatePages(std::uint16_t pages, std::uint16_t& handle);         // 43h
std::uint8_t EmsMapPage(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle);  // 44h
std::uint8_t EmsDeallocatePages(std::uint16_t handle);                              // 45h

// Services of the emulation for the handle manager, which reaches through the frame only the
// block it hands out an address of:
// - EmsMapBytes maps the page as EmsMapPage does, but only the size bytes from offset on are
//   sure to show (a map of some bytes costs a copy of those bytes); kEmsUnmap as logical page
//   unmaps the physical page and leaves its bytes undefined instead of blank.
// - EmsCopyPage copies size bytes between buf and the page from offset on, into the page when
//   intoPage, without a map: what the page holds, wherever it is held.
// - EmsDiscardBytes gives up size bytes of the page from offset on: what they hold is no longer
//   needed, and what the frame holds of them need not go back to the page.
std::uint8_t EmsMapBytes(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle, std::uint16_t offset,
                         std::uint16_t size);
std::uint8_t EmsCopyPage(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, void* buf,
                         std::uint16_t size, bool intoPage);
std::uint8_t EmsDiscardBytes(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, std::uint16_t size);

// Installs the manager with the pages VB_EMS_PAGES gives (a number from 1 to kEmsMaxPages);
// without it there is no manager, and a value that is not such a number is named on standard
// error and leaves the program without expanded memory. Call after InitMemory: the page
// frame lies in its reservation.
void InitEms();
// The same with a page count given; 0 removes the manager. Every call starts afresh: no
// handles, every page free, nothing mapped.
void InitEms(std::uint16_t pages);

}  // namespace platform
