// The handle manager's space at an exact fit: a block that fills the pages, a hole or the
// free space's total exactly, beside one a byte larger; and a block that ends exactly where
// the page frame's four pages end.
#include <gtest/gtest.h>

#include <vector>

#include "handle_manager_fixture.h"

namespace {

using namespace hmtest;

class ExpandedMemoryEdges : public HandleManagerTest {};

std::uint32_t At(Handle h) {
  const storage::BlockPlace p = HandleManagerTest::Place(h);
  return std::uint32_t{p.page} * kPage + p.offset;
}

TEST_F(ExpandedMemoryEdges, ABlockThatFillsThePagesExactlyAndOneAByteLarger) {
  Start(1);
  ASSERT_EQ(storage::VMemAvail(), static_cast<std::int32_t>(kPage));
  EXPECT_FALSE(storage::VAvailable(kPage + 1));
  Handle none = 0x1234;
  EXPECT_FALSE(storage::VAllocate(none, kPage + 1));
  EXPECT_EQ(none, 0x1234u);
  EXPECT_TRUE(storage::VAvailable(kPage));
  const Handle all = Block(kPage, 5);
  EXPECT_EQ(storage::VMemAvail(), 0);
  EXPECT_FALSE(storage::VAvailable(1));
  EXPECT_TRUE(Holds(all, kPage, 5));
  storage::VDeallocate(all, kPage);
  EXPECT_EQ(storage::VMemAvail(), static_cast<std::int32_t>(kPage));
  EXPECT_EQ(storage::FreeSpanCount(), 1);
  // Taken again whole, and again after a release: nothing of it was lost to the accounting.
  const Handle again = Block(kPage, 6);
  EXPECT_TRUE(Holds(again, kPage, 6));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(ExpandedMemoryEdges, AHoleTakenExactlyLeavesNoSpanAndOneByteMoreDoesNotFit) {
  Start(1);
  const Handle a = Block(4000, 1);
  const Handle b = Block(4000, 2);
  const Handle c = Block(kPage - 8000, 3);  // the pages are full
  ASSERT_EQ(storage::VMemAvail(), 0);
  storage::VDeallocate(b, 4000);
  EXPECT_EQ(storage::VMemAvail(), 4000);
  EXPECT_FALSE(storage::VAvailable(4001));
  EXPECT_TRUE(storage::VAvailable(4000));
  const Handle d = Block(4000, 4);
  EXPECT_EQ(At(d), 4000u);
  EXPECT_EQ(storage::VMemAvail(), 0);
  EXPECT_FALSE(storage::VAvailable(1));
  EXPECT_TRUE(Holds(a, 4000, 1));
  EXPECT_TRUE(Holds(c, kPage - 8000, 3));
  EXPECT_TRUE(Holds(d, 4000, 4));
  // A hole one byte larger than the block keeps its last byte as a span of its own.
  storage::VDeallocate(d, 4000);
  const Handle e = Block(3999, 5);
  EXPECT_EQ(At(e), 4000u);
  EXPECT_EQ(storage::VMemAvail(), 1);
  EXPECT_TRUE(storage::VAvailable(1));
  EXPECT_FALSE(storage::VAvailable(2));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(ExpandedMemoryEdges, HolesWhoseTotalIsExactlyTheRequestAreCompactedIntoIt) {
  for (std::uint32_t extra : {0u, 1u}) {
    Start(1);
    // Four blocks fill the pages; releasing the first and the third leaves two holes.
    const std::uint32_t sizes[] = {3000, 5000, 3000, kPage - 11000};
    std::vector<Handle> h;
    for (int i = 0; i < 4; ++i) h.push_back(Block(static_cast<std::uint16_t>(sizes[i]), static_cast<unsigned char>(i * 50)));
    storage::VDeallocate(h[0], 3000);
    storage::VDeallocate(h[2], 3000);
    ASSERT_EQ(storage::VMemAvail(), 6000);
    Handle big = 0x1234;
    const bool fits = storage::VAllocate(big, static_cast<std::uint16_t>(6000 + extra));
    EXPECT_EQ(fits, extra == 0) << extra;
    if (fits) {
      EXPECT_EQ(storage::VMemAvail(), 0);
    } else {
      EXPECT_EQ(big, 0x1234u);
      EXPECT_EQ(storage::VMemAvail(), 6000);
    }
    EXPECT_TRUE(Holds(h[1], 5000, 50)) << extra;
    EXPECT_TRUE(Holds(h[3], static_cast<std::uint16_t>(sizes[3]), 150)) << extra;
    EXPECT_EQ(reports, Strs{}) << extra;
  }
}

TEST_F(ExpandedMemoryEdges, ABlockThatEndsExactlyWithTheFourPagesOfTheFrameStaysWhereItStarts) {
  // From byte 100 of a page, 4 pages less 100 bytes end with the frame's fourth page: the
  // block goes there. One byte more would need a fifth page: it goes to the next page start.
  struct Case {
    std::uint16_t size;
    std::uint32_t at;
  } cases[] = {{static_cast<std::uint16_t>(4 * kPage - 100), 100},
               {static_cast<std::uint16_t>(4 * kPage - 99), kPage}};
  for (const Case& c : cases) {
    Start(6);
    const Handle small = Block(100, 1);
    const Handle large = Block(c.size, 2);
    EXPECT_EQ(At(large), c.at) << c.size;
    const platform::Address a = storage::VLock(large);
    EXPECT_EQ(platform::PtrAs<unsigned char>(a)[c.size - 1], static_cast<unsigned char>(2 + c.size - 1)) << c.size;
    storage::VUnlock(large);
    EXPECT_TRUE(Holds(small, 100, 1));
    EXPECT_TRUE(Holds(large, c.size, 2));
    EXPECT_EQ(reports, Strs{}) << c.size;
  }
}

TEST_F(ExpandedMemoryEdges, TheFirstOfTwoHolesTakenExactlyLeavesTheRing) {
  Start(1);
  std::vector<Handle> h;
  for (int i = 0; i < 3; ++i) h.push_back(Block(4000, static_cast<unsigned char>(i)));
  h.push_back(Block(static_cast<std::uint16_t>(kPage - 12000), 3));  // the pages are full
  storage::VDeallocate(h[0], 4000);
  storage::VDeallocate(h[2], 4000);
  ASSERT_EQ(storage::FreeSpanCount(), 2);
  const Handle first = Block(4000, 7);
  EXPECT_EQ(At(first), 0u);
  EXPECT_EQ(storage::FreeSpanCount(), 1);  // the hole it filled is no span of no length
  const Handle second = Block(4000, 8);
  EXPECT_EQ(At(second), 8000u);
  EXPECT_EQ(storage::VMemAvail(), 0);
  EXPECT_TRUE(Holds(h[1], 4000, 1));
  EXPECT_TRUE(Holds(first, 4000, 7));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(ExpandedMemoryEdges, ALargeBlockFromAPageStartThatEndsWithItsSpanLeavesOnlyTheSpaceBefore) {
  // Free space from byte 100 to 81,821: 65,437 bytes from byte 100 would need a fifth page,
  // so they go to 16,384, and end exactly where the free space does.
  Start(7);
  const Handle a = Block(100, 1);
  const Handle x = Block(16284, 2);
  const Handle y = Block(65437, 3);
  const Handle c = Block(static_cast<std::uint16_t>(7 * kPage - 81821), 4);  // the pages are full
  ASSERT_EQ(At(y), kPage);
  ASSERT_EQ(storage::VMemAvail(), 0);
  storage::VDeallocate(x, 16284);
  storage::VDeallocate(y, 65437);
  ASSERT_EQ(storage::FreeSpanCount(), 1);
  const Handle large = Block(65437, 5);
  EXPECT_EQ(At(large), kPage);
  EXPECT_EQ(storage::FreeSpanCount(), 1);
  EXPECT_EQ(storage::VMemAvail(), 16284);
  EXPECT_TRUE(Holds(a, 100, 1));
  EXPECT_TRUE(Holds(c, static_cast<std::uint16_t>(7 * kPage - 81821), 4));
  EXPECT_TRUE(Holds(large, 65437, 5));
  EXPECT_EQ(reports, Strs{});
}

}  // namespace
