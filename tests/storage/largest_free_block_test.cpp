// The search for the largest block the storage's DOS heap grants.
#include "storage/largest_free_block.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"

namespace {

TEST(LargestFreeBlock, LargestFreeBlockSearchesWithinThePrecision) {
  struct Case {
    std::uint32_t heapKiB;
    std::uint32_t taken;  // bytes allocated first
    std::uint16_t precision;
  };
  const Case cases[] = {{1024, 0, 1}, {64, 30000, 1}, {64, 30000, 512}, {64, 30000, 0}, {64, 65536 - 16, 1}};
  storage::InitVStorage();
  storage::InitDosMemory();
  for (const Case& c : cases) {
    platform::InitMemory(c.heapKiB);
    platform::Address a = 0;
    if (c.taken > 0) {
      ASSERT_TRUE(platform::DosAlloc(a, c.taken));
    }
    // The answer is 16 bits wide, so a free block of 65536 bytes or more, as a 1024 KiB heap can
    // offer, is compared as 65535.
    const std::uint32_t largest = platform::LargestFree() < 65535 ? platform::LargestFree() : 65535;
    const std::uint16_t got = storage::LargestFreeBlock(c.precision);
    if (largest <= 16) {
      EXPECT_EQ(got, 0);
    } else {
      EXPECT_TRUE(platform::DosAvail(got));
      // Both sides are unsigned: an answer above the largest block would wrap to a huge difference
      // and fail here too. Precision 0 asks for the exact size.
      EXPECT_LE(largest - got, c.precision) << c.taken;
    }
  }
  platform::InitMemory();
}

}  // namespace
