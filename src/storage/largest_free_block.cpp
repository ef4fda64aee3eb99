// The search for the largest block through the storage's DosAvail hook, so that whatever heap
// the storage interface is given is the one measured.
#include "storage/largest_free_block.h"

#include "storage/vstorage.h"

namespace storage {

std::uint16_t LargestFreeBlock(std::uint16_t precision) {
  std::uint32_t lower = 0;
  std::uint32_t failed = 65536;  // above every size tried
  std::uint32_t size = 65535;
  for (;;) {
    std::uint32_t next;
    if (DosAvail(static_cast<std::uint16_t>(size))) {
      lower = size;
      if (failed - size <= precision || size <= 16) break;
      next = size + (failed - size) / 2;
    } else {
      failed = size;
      if (size <= 16) break;
      next = lower + (size - lower) / 2;
    }
    if (next == size) break;  // nothing left between the bounds
    size = next;
  }
  return lower <= 16 ? 0 : static_cast<std::uint16_t>(lower);
}

}  // namespace storage
