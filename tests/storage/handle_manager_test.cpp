// The handle manager: handles, the mapping of blocks into the page frame, the lock rule,
// merging and compaction, and what it does with bad handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "fixtures/hook_guard.h"
#include "handle_manager_fixture.h"
#include "storage/ems_driver.h"

namespace {

using namespace hmtest;
using storage::MakeHandle;

// Checks where the handle manager puts blocks, how it maps them into the page frame and what it
// reports on misuse. Fixture tests write a known pattern with Block, verify it later with Holds,
// and look at positions and mappings through Place and MappingOf. Errors collect in reports, which
// is compared as a whole, so an unexpected report fails a test too. The plain tests set up memory,
// expanded memory and both storage layers themselves, in that order, before starting the manager,
// and the last ones address the driver beneath it directly.
TEST(HandleManagerStart, WithoutAManagerOrFreePagesVStorageStaysOnTheHeap) {
  struct Case {
    std::uint16_t pages;
    std::uint16_t heldElsewhere;  // pages another program took first
  } cases[] = {{0, 0}, {4, 4}};
  for (const Case& c : cases) {
    platform::InitMemory(1024);
    platform::InitEms(c.pages);
    storage::InitVStorage();
    storage::InitDosMemory();
    std::uint16_t other = 0;
    if (c.heldElsewhere != 0) {
      ASSERT_EQ(platform::EmsAllocatePages(c.heldElsewhere, other), 0);
    }
    // VAllocate is a procedure variable. Finding it unchanged after the start shows that
    // allocation still goes to the heap.
    const storage::VAllocateProc before = storage::VAllocate;
    reports.clear();
    support::ReportError = Record;
    storage::InitHandleManager();
    EXPECT_FALSE(storage::UsesEMS()) << c.pages;
    EXPECT_EQ(storage::VAllocate, before);
    std::int32_t bytes = -1;
    EXPECT_FALSE(storage::ExpandedMemoryAvailable(bytes));
    EXPECT_EQ(reports, Strs{});  // a missing manager is no error
  }
}

#if !defined(VB_ASAN)  // the sanitizer would shadow gigabytes
TEST(HandleManagerStart, AConventionalMemoryReachingTheHandlesLeavesExpandedMemoryOut) {
  struct Case {
    std::uint32_t kib;
    bool ems;
  } cases[] = {{3932096, true}, {3932112, false}};
  for (const Case& c : cases) {
    platform::InitMemory(c.kib);
    platform::InitEms(4);
    storage::InitVStorage();
    storage::InitDosMemory();
    testing::internal::CaptureStderr();
    storage::InitHandleManager();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(storage::UsesEMS(), c.ems) << c.kib;
    // A message appears on standard error exactly when expanded memory is left out.
    EXPECT_EQ(err.empty(), c.ems) << err;
  }
  platform::InitMemory(1024);
}
#endif

class HandleManager : public HandleManagerTest {};

TEST_F(HandleManager, TheFirstHandleIsOneAndReleasedNumbersComeBackLowestFirst) {
  EXPECT_TRUE(storage::UsesEMS());
  const Handle h1 = Block(10, 1), h2 = Block(20, 2), h3 = Block(30, 3);
  EXPECT_EQ(h1, MakeHandle(1));
  EXPECT_EQ(h2, MakeHandle(2));
  EXPECT_EQ(h3, MakeHandle(3));
  EXPECT_TRUE(storage::IsVHandle(h1));
  // Released as 2 and then 1, the numbers still come back as 1 and 2. Number 3 is in use, so the
  // third new block gets 4.
  storage::VDeallocate(h2, 20);
  storage::VDeallocate(h1, 10);
  EXPECT_EQ(Block(5, 0), MakeHandle(1));
  EXPECT_EQ(Block(5, 0), MakeHandle(2));
  EXPECT_EQ(Block(5, 0), MakeHandle(4));
  EXPECT_TRUE(Holds(h3, 30, 3));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, ABlockOfThreePagesIsMappedIntoPhysicalPagesZeroToTwo) {
  Block(10000, 0);
  const Handle h = Block(30000, 7);  // starts at byte 10000 of page 0, ends in page 2
  const storage::BlockPlace p = Place(h);
  EXPECT_EQ(p.page, 0);
  EXPECT_EQ(p.offset, 10000);
  const platform::Address a = storage::VLock(h);
  EXPECT_EQ(a, PhysicalAddress(0, 10000));
  for (std::uint8_t phys = 0; phys < 3; ++phys) {
    EXPECT_EQ(storage::MappingOf(phys).logical, phys);
    EXPECT_EQ(storage::MappingOf(phys).age, phys);  // the block's first page is the youngest
  }
  // The fourth physical page was not needed for the block and so is the oldest.
  EXPECT_EQ(storage::MappingOf(3).age, 3);
  // The locked address is an ordinary one: the whole block is there.
  auto* bytes = platform::PtrAs<unsigned char>(a);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[29999], static_cast<unsigned char>(7 + 29999));
  // Written through the page frame and read back with VGet after the unlock, which shows that both
  // reach the same byte.
  bytes[29999] = 0;
  storage::VUnlock(h);
  unsigned char last = 1;
  storage::VGet(h, 29999, &last, 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, ABlockOfTwoPagesKeepsPhysicalPageZeroWhenItWasMappedLast) {
  // A block of two pages needs two neighbouring physical pages. At ages 3, 2, 1, 0 the oldest are
  // 0 and 1, so the block goes there. Once page 0 has been touched the ages are 0, 3, 2, 1, and
  // the block goes to 2 and 3 so that page 0 stays mapped.
  struct Case {
    bool touchPageZeroFirst;
    std::uint8_t firstPhysical;
  } cases[] = {{false, 0}, {true, 2}};
  for (const Case& c : cases) {
    Start(64);
    // Allocated only, so that nothing is mapped yet: ages 3, 2, 1, 0.
    Handle low = 0, middle = 0, h = 0;
    ASSERT_TRUE(storage::VAllocate(low, 2 * kPage));  // pages 0 and 1
    ASSERT_TRUE(storage::VAllocate(middle, 10000));
    // The start is 32,768 + 10,000 = 42,768 and the end 62,768, past the start of page 3 at
    // 49,152.
    ASSERT_TRUE(storage::VAllocate(h, 20000));  // byte 10000 of page 2 to page 3
    ASSERT_EQ(Place(h).page, 2);
    ASSERT_EQ(Place(h).offset, 10000);
    if (c.touchPageZeroFirst) {
      unsigned char b = 0;
      storage::VGet(low, 0, &b, 1);  // into the oldest physical page, 0, which is now the youngest
      ASSERT_EQ(storage::MappingOf(0).logical, 0);
      ASSERT_EQ(storage::MappingOf(0).age, 0);
    }
    const platform::Address a = storage::VLock(h);
    EXPECT_EQ(a, PhysicalAddress(c.firstPhysical, 10000)) << c.touchPageZeroFirst;
    EXPECT_EQ(storage::MappingOf(c.firstPhysical).logical, 2);
    EXPECT_EQ(storage::MappingOf(c.firstPhysical + 1).logical, 3);
    EXPECT_EQ(storage::MappingOf(c.firstPhysical).age, 0);
    EXPECT_EQ(storage::MappingOf(c.firstPhysical + 1).age, 1);
    if (c.firstPhysical == 2) {
      EXPECT_EQ(storage::MappingOf(0).logical, 0);  // kept
      EXPECT_EQ(storage::MappingOf(0).age, 2);
      EXPECT_EQ(storage::MappingOf(1).age, 3);
    }
    for (std::uint32_t i = 0; i < 20000; ++i) platform::PtrAs<unsigned char>(a)[i] = static_cast<unsigned char>(9 + i);
    storage::VUnlock(h);
    EXPECT_TRUE(Holds(h, 20000, 9));
    EXPECT_EQ(reports, Strs{});
  }
}

TEST_F(HandleManager, AnotherHandleWhileOneIsLockedIsAnImproperLockThatIsCarriedOut) {
  Block(1, 1);
  Block(1, 2);
  const Handle h3 = Block(100, 3), h4 = Block(100, 4);
  storage::VLock(h3);
  unsigned char got[100];
  // The access is reported but still carried out, so the bytes of h4 arrive.
  storage::VGet(h4, 0, got, 100);
  EXPECT_EQ(reports, Strs{"Improper Lock"});
  EXPECT_EQ(got[99], static_cast<unsigned char>(4 + 99));
  // Locking h4 is reported too, and it takes the lock over from h3.
  storage::VLock(h4);
  EXPECT_EQ(reports, (Strs{"Improper Lock", "Improper Lock"}));
  reports.clear();
  storage::VUnlock(h3);  // h4 holds the lock now
  EXPECT_EQ(reports, Strs{"Improper Lock"});
  reports.clear();
  storage::VUnlock(h4);  // the improper unlock ended the lock
  EXPECT_EQ(reports, Strs{"Improper Lock"});
  reports.clear();
  // A matched lock and unlock leaves nothing held, so using another handle afterwards brings no
  // report.
  storage::VLock(h3);
  storage::VUnlock(h3);
  storage::VGet(h4, 0, got, 1);
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, ThreeAdjacentBlocksReleasedInAnyOrderLeaveOneMergedSpan) {
  // next_permutation stops after the last sorted order, so starting from 0, 1, 2 is what makes the
  // loop visit all six.
  std::array<int, 3> order = {0, 1, 2};
  do {
    Start(64);
    const std::uint16_t sizes[] = {1000, 2000, 3000};
    Handle h[3];
    for (int i = 0; i < 3; ++i) h[i] = Block(sizes[i], static_cast<unsigned char>(i));
    const Handle after = Block(100, 9);  // keeps the three apart from the free rest
    const std::int32_t avail = storage::VMemAvail();
    for (int i : order) storage::VDeallocate(h[i], sizes[i]);
    // One span is the merged gap of 6,000 bytes and the other the rest behind the last block. A
    // missed merge would leave more.
    EXPECT_EQ(storage::FreeSpanCount(), 2) << order[0] << order[1] << order[2];
    EXPECT_EQ(storage::VMemAvail(), avail + 6000);
    EXPECT_TRUE(Holds(after, 100, 9));
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(reports, Strs{});
}

// Sixteen blocks of 4000 bytes fill 64,000 of 65,536; every other one is released, leaving
// holes that are each too small for 20,000 bytes, together large enough.
struct Holes {
  std::vector<Handle> kept;
  std::vector<unsigned char> fills;
};
// Expects a manager just started with four pages. The blocks with odd numbers stay, 32,000 bytes
// in all, and each has its own fill so that mixed-up contents are noticed.
Holes MakeHoles() {
  Holes h;
  std::vector<Handle> all;
  for (int i = 0; i < 16; ++i) all.push_back(HandleManagerTest::Block(4000, static_cast<unsigned char>(i * 13)));
  for (int i = 0; i < 16; ++i) {
    if (i % 2 == 0) {
      storage::VDeallocate(all[i], 4000);
    } else {
      h.kept.push_back(all[i]);
      h.fills.push_back(static_cast<unsigned char>(i * 13));
    }
  }
  return h;
}

TEST_F(HandleManager, CompactionMakesRoomAndEveryOtherHandleKeepsItsContents) {
  Start(4);
  Holes holes = MakeHoles();
  // Eight holes of 4,000 bytes and the 1,536 bytes at the end.
  EXPECT_EQ(storage::FreeSpanCount(), 9);
  const std::uint32_t conventional = platform::FreeTotal();
  const Handle big = Block(20000, 77);
  EXPECT_EQ(storage::FreeSpanCount(), 1);
  const storage::BlockPlace p = Place(big);
  EXPECT_EQ(std::uint32_t{p.page} * kPage + p.offset, 32000u);  // right after the moved blocks
  for (std::size_t i = 0; i < holes.kept.size(); ++i) EXPECT_TRUE(Holds(holes.kept[i], 4000, holes.fills[i])) << i;
  EXPECT_TRUE(Holds(big, 20000, 77));
  // What is left is 13,536 bytes, all in the one span behind the new block.
  EXPECT_EQ(storage::VMemAvail(), 65536 - 32000 - 20000);
  EXPECT_GE(platform::FreeTotal(), conventional);  // the buffers and merged records went back
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, WithoutCompactionTheRequestFailsAndNothingMoves) {
  struct Case {
    const char* why;
    std::uint32_t kib;  // conventional memory
    bool allowed;       // what the compaction hook answers
    bool locked;        // a block is locked meanwhile
  } cases[] = {
      {"no room for the buffers", 64, true, false},
      {"the hook says no", 1024, false, false},
      {"a block is locked", 1024, true, true},
  };
  vbtest::HookGuard keepCompactionAllowed(storage::CompactionAllowed);
  for (const Case& c : cases) {
    Start(4, c.kib);
    Holes holes = MakeHoles();
    storage::CompactionAllowed = c.allowed ? +[] { return true; } : +[] { return false; };
    if (c.locked) storage::VLock(holes.kept[0]);
    std::vector<storage::BlockPlace> places;
    for (Handle h : holes.kept) places.push_back(Place(h));
    Handle big = 0x1234;
    EXPECT_FALSE(storage::VAvailable(20000)) << c.why;
    EXPECT_FALSE(storage::VAllocate(big, 20000)) << c.why;
    EXPECT_EQ(big, 0x1234u);
    if (c.locked) storage::VUnlock(holes.kept[0]);
    for (std::size_t i = 0; i < holes.kept.size(); ++i) {
      EXPECT_EQ(Place(holes.kept[i]).offset, places[i].offset) << c.why;
      EXPECT_TRUE(Holds(holes.kept[i], 4000, holes.fills[i])) << c.why;
    }
    EXPECT_EQ(reports, Strs{}) << c.why;
  }
}

TEST_F(HandleManager, ALargeBlockIsPlacedWhereItCanBeLockedWhole) {
  Start(5);
  const Handle small = Block(100, 1);
  // 100 + 65,535 is 65,635, more than the 65,536 bytes of the four physical pages. The block
  // therefore starts at page 1 and ends one byte short of the end of page 4.
  const Handle large = Block(65535, 2);  // from byte 100 on it would need five pages
  EXPECT_EQ(Place(large).page, 1);
  EXPECT_EQ(Place(large).offset, 0);
  const platform::Address a = storage::VLock(large);
  EXPECT_EQ(a, PhysicalAddress(0, 0));
  EXPECT_EQ(platform::PtrAs<unsigned char>(a)[65534], static_cast<unsigned char>(2 + 65534));
  storage::VUnlock(large);
  // The space in front of it stays free: the last byte of the pages is the only other room.
  EXPECT_EQ(storage::FreeSpanCount(), 2);
  // The gap from byte 100 to 16,384 has 16,284 bytes, so a block of 16,000 fits in front of the
  // large one.
  const Handle filler = Block(16000, 3);
  EXPECT_EQ(Place(filler).page, 0);
  EXPECT_EQ(Place(filler).offset, 100);
  EXPECT_TRUE(Holds(small, 100, 1));
  EXPECT_TRUE(Holds(large, 65535, 2));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, CompactionMovesALargeBlockOnlyWhereItCanBeLockedWhole) {
  Start(8);
  const Handle kept = Block(6000, 1);
  const Handle a = Block(20000, 2);
  const Handle large = Block(60000, 3);  // from byte 26000 it would need five pages: at 32768
  const Handle b = Block(20000, 4);
  ASSERT_EQ(Place(large).page, 2);
  ASSERT_EQ(Place(large).offset, 0);
  storage::VDeallocate(a, 20000);
  // 26,768 free bytes in front of the large block and 18,304 at the end: 30,000 fit only
  // after compaction, which moves the large block to page 1, not to byte 6000.
  const Handle c = Block(30000, 5);
  // At byte 6,000 the block would end at 66,000, beyond four pages, so it goes to 16,384 and ends
  // at 76,384. The 20,000 bytes of b follow, and the new block starts at 96,384.
  EXPECT_EQ(Place(large).page, 1);
  EXPECT_EQ(Place(large).offset, 0);
  EXPECT_EQ(std::uint32_t{Place(c).page} * kPage + Place(c).offset, 96384u);
  EXPECT_EQ(storage::FreeSpanCount(), 2);  // the space in front of the large block, and the end
  storage::VLock(large);
  storage::VUnlock(large);
  EXPECT_TRUE(Holds(kept, 6000, 1));
  EXPECT_TRUE(Holds(large, 60000, 3));
  EXPECT_TRUE(Holds(b, 20000, 4));
  EXPECT_TRUE(Holds(c, 30000, 5));
  EXPECT_EQ(reports, Strs{});
}

// Only a lock hands out an address in the frame. A read or write takes its pages into the
// mapping table as a lock would, but copies without the frame: what the last lock showed stays
// where its address shows it, and a lock after a write shows the bytes written.
TEST_F(HandleManager, ReadsAndWritesTakeTheTableButLeaveTheFrameAsTheLastLockShowedIt) {
  // Blocks of a page each, written in turn: the table has pages 4, 1, 2, 3 in physical pages 0
  // to 3, and physical page 1 is the oldest.
  std::array<Handle, 5> page{};
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = Block(kPage, static_cast<unsigned char>(40 * i));
  ASSERT_EQ(Place(page[4]).page, 4);
  const platform::Address a = storage::VLock(page[0]);
  storage::VUnlock(page[0]);
  ASSERT_EQ(a, PhysicalAddress(1, 0));
  unsigned char got = 0;
  for (std::size_t i = 1; i < page.size(); ++i) {
    if (i % 2 == 0) {
      storage::VGet(page[i], 7, &got, 1);
      EXPECT_EQ(got, static_cast<unsigned char>(40 * i + 7));
    } else {
      got = 0xAB;
      storage::VPut(page[i], 7, &got, 1);
    }
  }
  // Each went to the oldest physical page; the last, page 4, to physical page 1.
  const std::uint16_t table[4] = {3, 4, 1, 2};
  for (std::uint8_t p = 0; p < 4; ++p) EXPECT_EQ(storage::MappingOf(p).logical, table[p]);
  EXPECT_EQ(storage::MappingOf(1).age, 0);
  const auto* shown = platform::PtrAs<unsigned char>(a);
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[kPage - 1], static_cast<unsigned char>(kPage - 1));
  // Locks show what the reads and writes found and left.
  const platform::Address b = storage::VLock(page[3]);
  storage::VUnlock(page[3]);
  EXPECT_EQ(b, PhysicalAddress(0, 0));
  EXPECT_EQ(platform::PtrAs<unsigned char>(b)[7], 0xAB);
  platform::PtrAs<unsigned char>(b)[8] = 0xCD;
  const platform::Address c = storage::VLock(page[4]);
  storage::VUnlock(page[4]);
  EXPECT_EQ(c, PhysicalAddress(1, 0));
  EXPECT_EQ(platform::PtrAs<unsigned char>(c)[7], static_cast<unsigned char>(160 + 7));
  storage::VGet(page[3], 8, &got, 1);
  EXPECT_EQ(got, 0xCD);
  EXPECT_TRUE(Holds(page[0], kPage, 0));
  EXPECT_EQ(reports, Strs{});
}

// The first free handle from the hint on, found past many full directory blocks: the search
// passes over them by whole words of its bitmap and must land on the very entry.
TEST_F(HandleManager, TheFirstFreeHandlePastManyFullDirectoryBlocks) {
  constexpr std::uint16_t kBlocks = 64 * 66 + 5;  // 67 directory blocks, the last one not full
  for (std::uint16_t i = 0; i < kBlocks; ++i) ASSERT_EQ(Block(1, 0), MakeHandle(i + 1u));
  for (const std::uint16_t gone : {4200, 4096, 4097, 64, 5}) storage::VDeallocate(MakeHandle(gone), 1);
  // The hint is 5 now, and each allocation moves it one past the handle it gave.
  for (const std::uint16_t next : {5, 64, 4096, 4097, 4200, kBlocks + 1, kBlocks + 2})
    EXPECT_EQ(Block(1, 0), MakeHandle(next));
  EXPECT_EQ(reports, Strs{});
}

// Handle numbers end at 65535: the directory's last block has one entry too many for them.
TEST_F(HandleManager, TheLastHandleIs65535) {
  Handle h = 0;
  for (std::uint32_t i = 1; i <= 65535; ++i) ASSERT_TRUE(storage::VAllocate(h, 1)) << i;
  EXPECT_EQ(h, MakeHandle(65535));
  EXPECT_FALSE(storage::VAllocate(h, 1));
  storage::VDeallocate(MakeHandle(65535), 1);
  storage::VDeallocate(MakeHandle(65000), 1);
  EXPECT_EQ(Block(1, 0), MakeHandle(65000));
  EXPECT_EQ(Block(1, 0), MakeHandle(65535));
  EXPECT_FALSE(storage::VAllocate(h, 1));
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, AHandleWithoutAnEntryIsReportedAndReachesNoBlock) {
  const Handle h = Block(50, 1);
  const Handle other = Block(50, 2);
  storage::VDeallocate(h, 50);
  unsigned char got[4] = {9, 9, 9, 9};
  storage::VGet(h, 0, got, 4);
  EXPECT_EQ(reports, Strs{"Handle doesn't exist"});
  // The failed read has put 0 in place of the 9 that was there.
  EXPECT_EQ(got[0], 0);
  storage::VGet(other, 51, got, 1);  // an offset beyond the block
  storage::VDeallocate(MakeHandle(999), 10);
  EXPECT_EQ(reports, (Strs{"Handle doesn't exist", "Handle doesn't exist", "Handle doesn't exist"}));
  // A lock of it gets the frame with nothing mapped: what is written there reaches no block.
  const platform::Address a = storage::VLock(h);
  EXPECT_EQ(a, platform::PageFrameArea());
  for (std::uint8_t p = 0; p < 4; ++p) EXPECT_EQ(storage::MappingOf(p).logical, storage::kNoPage);
  // Fills the whole frame. Had a page of the other block still been mapped, the check of its
  // contents below would fail.
  std::memset(platform::Ptr(a), 0xEE, 4 * kPage);
  storage::VUnlock(h);
  EXPECT_TRUE(Holds(other, 50, 2));
}

TEST_F(HandleManager, AnAccessIsCutAtTheEndOfItsBlock) {
  const Handle a = Block(10, 1);
  const Handle b = Block(10, 2);
  const char over[20] = "XXXXXXXXXXXXXXXXXXX";
  // Only 5 of the 20 bytes fit between offset 5 and the end of the block. The rest must not run on
  // into b, which was allocated right after it.
  storage::VPut(a, 5, over, 20);
  EXPECT_TRUE(Holds(b, 10, 2));
  char got[10];
  storage::VGet(a, 0, got, 10);
  EXPECT_EQ(std::string(got, 10), std::string("\x01\x02\x03\x04\x05XXXXX", 10));
  // A copy of 0 bytes copies nothing, as on the DOS heap.
  char none[1] = {'z'};
  storage::VGet(b, 0, none, 0);
  storage::VPut(b, 0, over, 0);
  EXPECT_EQ(none[0], 'z');
  EXPECT_TRUE(Holds(b, 10, 2));
}

TEST_F(HandleManager, ConventionalAddressesAreServedInConventionalMemory) {
  const std::uint32_t before = platform::FreeTotal();
  platform::Address p = 0;
  storage::DosAlloc(p, 32);
  EXPECT_FALSE(storage::IsVHandle(p));
  storage::VPut(p, 4, "abcd", 4);
  EXPECT_EQ(std::memcmp(platform::PtrAs<char>(p) + 4, "abcd", 4), 0);
  char got[2];
  storage::VGet(p, 5, got, 2);
  EXPECT_EQ(std::string(got, 2), "bc");
  // A conventional address needs no mapping, so locking it gives back the same address.
  EXPECT_EQ(storage::VLock(p), p);
  storage::VUnlock(p);
  storage::VDeallocate(p, 32);
  EXPECT_EQ(platform::FreeTotal(), before);
  EXPECT_EQ(reports, Strs{});
}

TEST_F(HandleManager, TheTerminationProcedureGivesEverythingBack) {
  Start(16);
  // Taken before the first block, so that the memory used for the handle directory counts as
  // something to give back.
  const std::uint32_t conventional = platform::FreeTotal();
  for (int i = 0; i < 100; ++i) Block(static_cast<std::uint16_t>(300 + i), 1);  // two directory blocks
  std::uint16_t unallocated = 0, total = 0;
  platform::EmsGetPageCounts(unallocated, total);
  // The first allocation took all 16 pages, not just those the blocks need.
  EXPECT_EQ(unallocated, 0);
  storage::ReleaseExpandedMemory();
  EXPECT_EQ(platform::FreeTotal(), conventional);
  platform::EmsGetPageCounts(unallocated, total);
  EXPECT_EQ(unallocated, 16);
  EXPECT_EQ(reports, Strs{});
}

TEST(HandleManagerPages, FirstUseTakesTheFreePagesButTheReserveAndNoMoreThanTheMaximum) {
  struct Case {
    std::uint16_t reserve, maximum, heldElsewhere, taken;
  } cases[] = {{0, 0, 0, 16}, {0, 4, 0, 4}, {5, 0, 2, 11}, {1, 0, 2, 14}, {0, 0, 3, 13}};
  for (const Case& c : cases) {
    platform::InitMemory(1024);
    platform::InitEms(16);
    storage::InitVStorage();
    storage::InitDosMemory();
    std::uint16_t other = 0;
    if (c.heldElsewhere != 0) {
      ASSERT_EQ(platform::EmsAllocatePages(c.heldElsewhere, other), 0);
    }
    storage::InitHandleManager();
    // The limits have to be set before VMemAvail, which is the first use here and takes the pages.
    storage::SetPageLimits(c.reserve, c.maximum);
    EXPECT_EQ(storage::VMemAvail(), static_cast<std::int32_t>(c.taken * kPage)) << c.reserve << " " << c.maximum;
    std::int32_t bytes = 0;
    EXPECT_TRUE(storage::ExpandedMemoryAvailable(bytes));
    EXPECT_EQ(bytes, static_cast<std::int32_t>(c.taken * kPage));
  }
}

TEST(EMSDriver, StatusCodesAndTheirTexts) {
  struct Case {
    std::uint8_t code, status;
    const char* text;
  } cases[] = {{0x00, 0, ""},
               {0x80, 1, "EMDriverErr"},
               {0x82, 3, "Undefined EM Error 82"},
               {0x83, 4, "EMNoSuchHandle"},
               {0x89, 10, "EMZeroPageReqest"},
               {0x8F, 16, "EMSubFuncParam"},
               {0x90, 17, "EMErrorUndefined"},
               {0x01, 17, "EMErrorUndefined"}};
  for (const Case& c : cases) {
    EXPECT_EQ(storage::MapEMSStatus(c.code), c.status) << int(c.code);
    EXPECT_STREQ(storage::EMSStatusText(c.status), c.text);
  }
  EXPECT_STREQ(storage::EMSStatusText(storage::kEMSNotInstalled), "EMNotInstalled");
}

TEST(EMSDriver, AServiceErrorIsReportedByItsText) {
  platform::InitMemory(1024);
  platform::InitEms(0);
  storage::InitEMSDriver();
  reports.clear();
  vbtest::HookGuard keepReportError(support::ReportError, Record);
  EXPECT_EQ(storage::EMSStatus(), storage::kEMSNotInstalled);
  EXPECT_EQ(reports, Strs{});
  platform::InitEms(4);
  EXPECT_EQ(storage::EMSStatus(), 0);
  EXPECT_EQ(storage::EMSMapPage(0, 0, 77), 4);
  std::uint16_t h = 0;
  EXPECT_EQ(storage::EMSAllocate(0, h), 10);
  EXPECT_EQ(storage::EMSAllocate(5, h), 8);
  EXPECT_EQ(reports, (Strs{"EMNoSuchHandle", "EMZeroPageReqest", "EMNotEnoughPages"}));
}

}  // namespace
