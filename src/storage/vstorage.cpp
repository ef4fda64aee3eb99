// The storage interface's procedure variables and their defaults on the DOS heap.
#include "storage/vstorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/process.h"
#include "support/error_report.h"

namespace storage {
namespace {

std::uint16_t lockCount = 0;

void Report(const char* message) { support::ReportError(text::CharsView(message, std::strlen(message))); }

unsigned char* At(Handle h, std::uint16_t offset) {
  return static_cast<unsigned char*>(platform::Ptr(h)) + offset;
}

// The free total is a signed 32-bit count: a heap of more than 2 GiB free answers its largest
// value, never a negative one that every caller would take for no memory at all.
std::int32_t DefaultVMemAvail() {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(platform::FreeTotal(), INT32_MAX));
}

bool DefaultVAvailable(std::uint16_t size) { return DosAvail(size); }

bool DefaultVAllocate(Handle& h, std::uint16_t size) {
  if (!DosAvail(size)) return false;
  platform::Address a = 0;
  DosAlloc(a, size);
  if (a == 0) return false;
  h = a;
  return true;
}

void DefaultVDeallocate(Handle h, std::uint16_t size) {
  platform::Address a = h;
  DosDealloc(a, size);
}

platform::Address DefaultVLock(Handle h) {
  ++lockCount;
  if (lockCount > 4) Report("Danger. More than 4 handles locked");
  return h;
}

void DefaultVUnlock(Handle) {
  if (lockCount == 0) {
    Report("Handle not locked");
    return;
  }
  --lockCount;
}

void DefaultVGet(Handle h, std::uint16_t offset, void* buf, std::uint16_t size) {
  if (size != 0) std::memcpy(buf, At(h, offset), size);
}

void DefaultVPut(Handle h, std::uint16_t offset, const void* buf, std::uint16_t size) {
  if (size != 0) std::memmove(At(h, offset), buf, size);
}

bool DefaultIsVHandle(Handle) { return false; }
bool DefaultUsesEMS() { return false; }

// Until the start-up assigns the heap, any use is a fault of the program's start-up order.
[[noreturn]] void Unassigned(const char* message) {
  platform::ConsoleWriteText(1, message);
  platform::ConsoleWriteText(1, "\r\n");
  platform::Exit(1);
}
bool UnassignedAvail(std::uint16_t) {
  Unassigned("Please assign VStorage.DosAvail (IMPORT Init...;).");
}
void UnassignedAlloc(platform::Address&, std::uint16_t) {
  Unassigned("Please assign a DOS memory allocator to VStorage.DosAlloc (IMPORT Init...;).");
}
void UnassignedDealloc(platform::Address&, std::uint16_t) {
  Unassigned("Please assign VStorage.DosDealloc.");
}

}  // namespace

VMemAvailProc VMemAvail = DefaultVMemAvail;
VAvailableProc VAvailable = DefaultVAvailable;
VAllocateProc VAllocate = DefaultVAllocate;
VDeallocateProc VDeallocate = DefaultVDeallocate;
VLockProc VLock = DefaultVLock;
VUnlockProc VUnlock = DefaultVUnlock;
VGetProc VGet = DefaultVGet;
VPutProc VPut = DefaultVPut;
IsVHandleProc IsVHandle = DefaultIsVHandle;
UsesEMSProc UsesEMS = DefaultUsesEMS;
DosAllocProc DosAlloc = UnassignedAlloc;
DosDeallocProc DosDealloc = UnassignedDealloc;
DosAvailProc DosAvail = UnassignedAvail;

void InitVStorage() {
  lockCount = 0;
  VMemAvail = DefaultVMemAvail;
  VAvailable = DefaultVAvailable;
  VAllocate = DefaultVAllocate;
  VDeallocate = DefaultVDeallocate;
  VLock = DefaultVLock;
  VUnlock = DefaultVUnlock;
  VGet = DefaultVGet;
  VPut = DefaultVPut;
  IsVHandle = DefaultIsVHandle;
  UsesEMS = DefaultUsesEMS;
  DosAlloc = UnassignedAlloc;
  DosDealloc = UnassignedDealloc;
  DosAvail = UnassignedAvail;
}

std::uint16_t LockCount() { return lockCount; }

}  // namespace storage
