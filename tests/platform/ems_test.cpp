// The emulated expanded-memory manager: its device name, page counts, allocation errors, and
// pages mapped for real into the page frame.
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory.h"

namespace {

using platform::kEmsPageSize;

// Works out the place from the page frame's start on each call, so a pointer is good for whatever
// logical page is mapped there at that moment; p runs from 0 to 3.
unsigned char* Physical(std::uint8_t p) {
  return platform::PtrAs<unsigned char>(platform::PageFrameArea()) + p * kEmsPageSize;
}

TEST(Ems, PresentOnlyWithPagesAndItsFrameLiesPastTheHeap) {
  platform::InitMemory(100);
  char name[8];
  platform::InitEms(0);
  platform::EmsDeviceName(name);
  // The name fills all eight bytes with no terminating zero, so the length is given explicitly
  // here and below.
  EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
  platform::InitEms(8);
  platform::EmsDeviceName(name);
  EXPECT_EQ(std::string(name, 8), "EMMXXXX0");
  platform::Address frame = 0;
  EXPECT_EQ(platform::EmsGetPageFrame(frame), 0);
  EXPECT_EQ(frame, platform::PageFrameArea());
  EXPECT_EQ(frame % kEmsPageSize, 0u);
  EXPECT_GE(frame, platform::ReservationSize());  // no heap block overlaps it
  EXPECT_TRUE(platform::InReservation(frame, platform::kPageFrameSize));
  // Pointer and address must convert both ways: byte 5 of physical page 3 lies three whole pages
  // and 5 bytes past the frame's start.
  EXPECT_EQ(platform::AddressOf(Physical(3) + 5), frame + 3 * kEmsPageSize + 5);
  std::uint16_t unallocated = 0, total = 0;
  EXPECT_EQ(platform::EmsGetPageCounts(unallocated, total), 0);
  EXPECT_EQ(unallocated, 8);
  EXPECT_EQ(total, 8);
}

TEST(Ems, AllocationErrorsAndPagesComingBack) {
  platform::InitMemory(1024);
  platform::InitEms(8);
  std::uint16_t h = 0, unallocated = 0, total = 0;
  EXPECT_EQ(platform::EmsAllocatePages(0, h), platform::kEmsZeroPages);
  EXPECT_EQ(platform::EmsAllocatePages(9, h), platform::kEmsTooManyPages);
  ASSERT_EQ(platform::EmsAllocatePages(5, h), 0);
  std::uint16_t second = 0;
  // Four pages are within the total of eight but more than the three left, a different error from
  // asking for nine, which no release could satisfy.
  EXPECT_EQ(platform::EmsAllocatePages(4, second), platform::kEmsLackFreePages);
  platform::EmsGetPageCounts(unallocated, total);
  EXPECT_EQ(unallocated, 3);
  // Both page numbers are one past the end: physical pages are 0 to 3, and the handle's five
  // logical pages 0 to 4.
  EXPECT_EQ(platform::EmsMapPage(4, 0, h), platform::kEmsPhysicalOutOfRange);
  EXPECT_EQ(platform::EmsMapPage(0, 5, h), platform::kEmsLogicalOutOfRange);
  EXPECT_EQ(platform::EmsMapPage(0, 0, h + 1), platform::kEmsNoSuchHandle);
  EXPECT_EQ(platform::EmsDeallocatePages(h), 0);
  EXPECT_EQ(platform::EmsDeallocatePages(h), platform::kEmsNoSuchHandle);
  platform::EmsGetPageCounts(unallocated, total);
  EXPECT_EQ(unallocated, 8);
}

TEST(Ems, MappedPagesAreTheSameMemoryWhereverTheyShow) {
  platform::InitMemory(1024);
  platform::InitEms(8);
  std::uint16_t h = 0;
  ASSERT_EQ(platform::EmsAllocatePages(3, h), 0);
  ASSERT_EQ(platform::EmsMapPage(0, 1, h), 0);
  std::memset(Physical(0), 'a', kEmsPageSize);
  // Replaces logical page 1 in the same place; its 'a' bytes must survive out of sight while the
  // 'b' bytes go to page 2.
  ASSERT_EQ(platform::EmsMapPage(0, 2, h), 0);
  std::memset(Physical(0), 'b', kEmsPageSize);
  // Logical page 1 into two physical pages at once: one memory.
  ASSERT_EQ(platform::EmsMapPage(2, 1, h), 0);
  ASSERT_EQ(platform::EmsMapPage(3, 1, h), 0);
  EXPECT_EQ(Physical(2)[kEmsPageSize - 1], 'a');
  Physical(2)[7] = 'c';
  EXPECT_EQ(Physical(3)[7], 'c');
  EXPECT_EQ(Physical(0)[7], 'b');
  // Unmapped, a physical page shows none of the pages, and writes there reach none.
  ASSERT_EQ(platform::EmsMapPage(3, platform::kEmsUnmap, h), 0);
  std::memset(Physical(3), 'z', kEmsPageSize);
  // Physical page 2 still shows logical page 1, so a 'z' here would mean the unmapping had not
  // taken effect.
  EXPECT_EQ(Physical(2)[0], 'a');
  // Released, the handle's pages leave the frame.
  ASSERT_EQ(platform::EmsDeallocatePages(h), 0);
  // These places showed 'a' and 'b' until the release; now they read as zero.
  EXPECT_EQ(Physical(2)[0], 0);
  EXPECT_EQ(Physical(0)[0], 0);
}

}  // namespace
