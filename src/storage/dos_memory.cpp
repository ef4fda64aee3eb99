// The program's memory start-up: the storage interface's heap operations on the platform heap.
#include "storage/dos_memory.h"

#include "platform/memory.h"
#include "storage/vstorage.h"

namespace storage {
namespace {

bool HeapAvail(std::uint16_t size) { return platform::DosAvail(size); }
void HeapAlloc(platform::Address& p, std::uint16_t size) { platform::DosAlloc(p, size); }
void HeapDealloc(platform::Address& p, std::uint16_t size) { platform::DosDealloc(p, size); }

}  // namespace

void InitDosMemory() {
  DosAvail = HeapAvail;
  DosAlloc = HeapAlloc;
  DosDealloc = HeapDealloc;
}

}  // namespace storage
