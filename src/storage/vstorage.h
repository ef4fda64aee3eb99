// The storage interface: the DOS heap operations and virtual storage, all replaceable.
//
// Every operation is a procedure variable. InitVStorage installs the defaults, which map
// virtual storage one to one onto the DOS heap; the heap operations themselves stay
// unassigned (they stop the program) until InitDosMemory hands them the platform's heap.
// The handle manager may later swap in its own virtual operations.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace storage {

// A name of a block of virtual storage; with the default operations, its DOS address.
using Handle = std::uint32_t;

using VMemAvailProc = std::int32_t (*)();
using VAvailableProc = bool (*)(std::uint16_t size);
using VAllocateProc = bool (*)(Handle& h, std::uint16_t size);
using VDeallocateProc = void (*)(Handle h, std::uint16_t size);
using VLockProc = platform::Address (*)(Handle h);
using VUnlockProc = void (*)(Handle h);
using VGetProc = void (*)(Handle h, std::uint16_t offset, void* buf, std::uint16_t size);
using VPutProc = void (*)(Handle h, std::uint16_t offset, const void* buf, std::uint16_t size);
using IsVHandleProc = bool (*)(Handle h);
using UsesEMSProc = bool (*)();
using DosAllocProc = void (*)(platform::Address& p, std::uint16_t size);
using DosDeallocProc = void (*)(platform::Address& p, std::uint16_t size);
using DosAvailProc = bool (*)(std::uint16_t size);

// Free bytes of virtual storage.
extern VMemAvailProc VMemAvail;
// Could a block of size bytes be allocated now?
extern VAvailableProc VAvailable;
// Allocates a block; FALSE (h unchanged) when there is no room.
extern VAllocateProc VAllocate;
// Releases a block; size is the size it was allocated with.
extern VDeallocateProc VDeallocate;
// Gives an address at which the whole block can be used until the matching VUnlock.
extern VLockProc VLock;
extern VUnlockProc VUnlock;
// Copy size bytes out of / into the block, starting offset bytes into it.
extern VGetProc VGet;
extern VPutProc VPut;
// TRUE for an expanded-memory handle, FALSE for a conventional address.
extern IsVHandleProc IsVHandle;
extern UsesEMSProc UsesEMS;
// The DOS heap. Callers ask DosAvail before DosAlloc; DosDealloc clears the address.
extern DosAllocProc DosAlloc;
extern DosDeallocProc DosDealloc;
extern DosAvailProc DosAvail;

inline bool SameHandle(Handle a, Handle b) { return a == b; }
inline void SetNoHandle(Handle& h) { h = 0; }

// Lock count 0, the default virtual operations, and heap operations that stop the program
// with a message on standard output until someone assigns them.
void InitVStorage();

// Outstanding locks of the default VLock/VUnlock (for tests and diagnostics).
std::uint16_t LockCount();

}  // namespace storage
