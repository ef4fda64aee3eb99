// The emulated expanded-memory manager: its device name, page counts, allocation errors, and
// pages mapped for real into the page frame.
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// A map of some bytes shows those bytes; a copy without a map reads and writes the page's own
// bytes, whether the frame holds them or not; and what the frame holds reaches the page when
// the page leaves, by a map of another page, an unmap or a second place for it.
TEST(Ems, BytesMappedAloneAndCopiesWithoutAMapAreThePagesOwn) {
  platform::InitMemory(1024);
  platform::InitEms(8);
  std::uint16_t h = 0;
  ASSERT_EQ(platform::EmsAllocatePages(3, h), 0);
  auto read = [&](std::uint16_t logical, std::uint16_t offset) {
    unsigned char c = 0xEE;
    EXPECT_EQ(platform::EmsCopyPage(h, logical, offset, &c, 1, false), 0);
    return c;
  };
  auto write = [&](std::uint16_t logical, std::uint16_t offset, std::uint16_t size, unsigned char c) {
    std::string bytes(size, static_cast<char>(c));
    EXPECT_EQ(platform::EmsCopyPage(h, logical, offset, bytes.data(), size, true), 0);
  };
  write(1, 0, static_cast<std::uint16_t>(kEmsPageSize), 'f');
  ASSERT_EQ(platform::EmsMapBytes(0, 1, h, 100, 100), 0);
  EXPECT_EQ(Physical(0)[100], 'f');
  EXPECT_EQ(Physical(0)[199], 'f');
  std::memset(Physical(0) + 100, 'x', 100);  // through the frame
  // A copy across the bytes the frame holds and those it does not.
  std::string got(120, '?');
  ASSERT_EQ(platform::EmsCopyPage(h, 1, 90, got.data(), 120, false), 0);
  EXPECT_EQ(got, std::string(10, 'f') + std::string(100, 'x') + std::string(10, 'f'));
  write(1, 150, 100, 'y');  // half into the frame, half past it
  EXPECT_EQ(Physical(0)[150], 'y');
  EXPECT_EQ(Physical(0)[149], 'x');
  // More bytes of the same page: the frame shows them too, and keeps what it held.
  ASSERT_EQ(platform::EmsMapBytes(0, 1, h, 5000, 10), 0);
  EXPECT_EQ(Physical(0)[5000], 'f');
  EXPECT_EQ(Physical(0)[249], 'y');
  Physical(0)[5009] = 'z';
  ASSERT_EQ(platform::EmsMapBytes(0, 1, h, 20, 10), 0);  // and below what it held
  EXPECT_EQ(Physical(0)[20], 'f');
  EXPECT_EQ(Physical(0)[99], 'f');
  // Another page in its place: the page gets back what the frame held.
  ASSERT_EQ(platform::EmsMapBytes(0, 2, h, 0, 10), 0);
  EXPECT_EQ(read(1, 100), 'x');
  EXPECT_EQ(read(1, 249), 'y');
  EXPECT_EQ(read(1, 5009), 'z');
  EXPECT_EQ(read(1, 5010), 'f');
  // Unmapped with its bytes left undefined, it still gives them back.
  Physical(0)[3] = 'u';
  ASSERT_EQ(platform::EmsMapBytes(0, platform::kEmsUnmap, h, 0, 0), 0);
  EXPECT_EQ(read(2, 3), 'u');
  // Held in one physical page and mapped whole into another: one memory, with the held bytes.
  ASSERT_EQ(platform::EmsMapBytes(1, 1, h, 100, 10), 0);
  Physical(1)[105] = 'v';
  ASSERT_EQ(platform::EmsMapPage(2, 1, h), 0);
  EXPECT_EQ(Physical(2)[105], 'v');
  EXPECT_EQ(Physical(2)[249], 'y');
  Physical(2)[106] = 'w';
  EXPECT_EQ(Physical(1)[106], 'w');
  EXPECT_EQ(read(1, 106), 'w');
  // Bad pages and ranges are refused.
  unsigned char c = 0;
  EXPECT_EQ(platform::EmsCopyPage(h, 3, 0, &c, 1, false), platform::kEmsLogicalOutOfRange);
  EXPECT_EQ(platform::EmsCopyPage(h, 0, static_cast<std::uint16_t>(kEmsPageSize - 1), &c, 2, false),
            platform::kEmsLogicalOutOfRange);
  EXPECT_EQ(platform::EmsCopyPage(h + 1, 0, 0, &c, 1, false), platform::kEmsNoSuchHandle);
  EXPECT_EQ(platform::EmsMapBytes(4, 0, h, 0, 1), platform::kEmsPhysicalOutOfRange);
}

// Bytes given up are not written back when their page leaves the frame: the page keeps what it
// had there. The lines they share with bytes still in use go back whole.
TEST(Ems, BytesGivenUpStayOutOfThePage) {
  platform::InitMemory(1024);
  platform::InitEms(8);
  std::uint16_t h = 0;
  ASSERT_EQ(platform::EmsAllocatePages(2, h), 0);
  std::string old(kEmsPageSize, 'o');
  ASSERT_EQ(platform::EmsCopyPage(h, 0, 0, old.data(), static_cast<std::uint16_t>(kEmsPageSize), true), 0);
  ASSERT_EQ(platform::EmsMapBytes(0, 0, h, 0, 1000), 0);
  std::memset(Physical(0), 'n', 1000);
  ASSERT_EQ(platform::EmsDiscardBytes(h, 0, 100, 300), 0);  // lines 2 to 5 whole, 1 and 6 in part
  std::string next(100, 'w');  // written next to the bytes held: they go back too
  ASSERT_EQ(platform::EmsCopyPage(h, 0, 1000, next.data(), 100, true), 0);
  ASSERT_EQ(platform::EmsMapBytes(0, 0, h, 4096, 1024), 0);  // and bytes further on
  std::memset(Physical(0) + 4096, 'm', 1024);
  ASSERT_EQ(platform::EmsMapBytes(0, 1, h, 0, 10), 0);  // page 0 leaves the frame
  std::string got(5200, '?');
  ASSERT_EQ(platform::EmsCopyPage(h, 0, 0, got.data(), 5200, false), 0);
  EXPECT_EQ(got, std::string(128, 'n') + std::string(256, 'o') + std::string(616, 'n') + std::string(100, 'w') +
                     std::string(2996, 'o') + std::string(1024, 'm') + std::string(80, 'o'));
  EXPECT_EQ(platform::EmsDiscardBytes(h, 2, 0, 1), platform::kEmsLogicalOutOfRange);
}

}  // namespace
