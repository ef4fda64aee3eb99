// The heap against a simple model over random allocations and releases: the model keeps the
// blocks handed out and derives from them what the heap must answer (the free total, the
// largest free block, whether a size can be had, that the block chosen is the best fit and,
// among large free blocks of its size, the first) and what every block must still hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/ems.h"
#include "platform/memory.h"

namespace {

using platform::Address;
using platform::kParagraph;

std::uint32_t ParasOf(std::uint32_t bytes) {
  return bytes == 0 ? 1 : (bytes + kParagraph - 1) / kParagraph;
}

struct Block {
  std::uint32_t size;  // bytes asked for
  unsigned char fill;
};

class Model {
 public:
  explicit Model(std::uint32_t reserved) : reserved_(reserved) {}
  std::map<Address, Block> blocks;

  // The free gaps between the blocks, as (start, bytes).
  std::vector<std::pair<Address, std::uint32_t>> Gaps() const {
    std::vector<std::pair<Address, std::uint32_t>> gaps;
    Address at = kParagraph;
    for (const auto& [start, b] : blocks) {
      if (start > at) gaps.push_back({at, start - at});
      at = start + ParasOf(b.size) * kParagraph;
    }
    if (reserved_ > at) gaps.push_back({at, reserved_ - at});
    return gaps;
  }
  std::uint32_t FreeTotal() const {
    std::uint32_t sum = 0;
    for (const auto& g : Gaps()) sum += g.second;
    return sum;
  }
  std::uint32_t Largest() const {
    std::uint32_t most = 0;
    for (const auto& g : Gaps()) most = std::max(most, g.second);
    return most;
  }
  // The smallest gap of at least bytes; 0 when there is none.
  std::uint32_t BestFit(std::uint32_t bytes) const {
    std::uint32_t best = 0;
    for (const auto& g : Gaps())
      if (g.second >= bytes && (best == 0 || g.second < best)) best = g.second;
    return best;
  }
  std::uint32_t GapAt(Address a) const {
    for (const auto& g : Gaps())
      if (g.first <= a && a < g.first + g.second) return g.second;
    return 0;
  }
  // The start of the first gap of exactly bytes; 0 when there is none.
  Address FirstGapOf(std::uint32_t bytes) const {
    for (const auto& g : Gaps())
      if (g.second == bytes) return g.first;
    return 0;
  }

 private:
  std::uint32_t reserved_;
};

bool Holds(Address a, const Block& b) {
  const auto* p = platform::PtrAs<unsigned char>(a);
  for (std::uint32_t i = 0; i < b.size; ++i)
    if (p[i] != b.fill) return false;
  return true;
}

void RunAgainstModel(unsigned seed, std::uint32_t kib, bool withBadReleases) {
  platform::InitMemory(kib);
  (void)withBadReleases;  // the sanitizers stop at a bad release: those steps are left out there
  Model model(platform::ReservationSize());
  std::mt19937 rng(seed);
  auto size = [&]() -> std::uint32_t {
    switch (rng() % 8) {
      case 0: return rng() % 17;
      case 1: return 4000 + rng() % 70000;
      default: return 1 + rng() % 600;
    }
  };
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
    const bool release = !model.blocks.empty() && rng() % 100 < 45;
    if (release) {
      auto it = model.blocks.begin();
      std::advance(it, rng() % model.blocks.size());
      Address a = it->first;
      [[maybe_unused]] const Address released = a;
      const Block b = it->second;
      ASSERT_TRUE(Holds(a, b));
      platform::DosDealloc(a, b.size);
      EXPECT_EQ(a, 0u);
      model.blocks.erase(it);
#if !defined(VB_ASAN)
      if (withBadReleases && rng() % 4 == 0) {
        Address twice = released;  // the same block again: refused
        platform::DosDealloc(twice, b.size);
        EXPECT_EQ(twice, 0u);
      }
#endif
    } else {
      const std::uint32_t n = size();
      const std::uint32_t need = ParasOf(n) * kParagraph;
      const bool fits = model.Largest() >= need;
      EXPECT_EQ(platform::DosAvail(n), fits);
      Address a = 0;
      ASSERT_EQ(platform::DosAlloc(a, n), fits);
      if (!fits) {
        EXPECT_EQ(a, 0u);
        continue;
      }
      ASSERT_NE(a, 0u);
      ASSERT_EQ(a % kParagraph, 0u);
      const std::uint32_t gap = model.GapAt(a);
      ASSERT_GE(gap, need) << "the block overlaps another";
      EXPECT_EQ(gap, model.BestFit(need)) << "not the best fit";
      // A block is taken from the front of its gap; among large gaps of one size, the first.
      constexpr std::uint32_t kLargeGap = 256 * kParagraph;
      if (gap > kLargeGap) {
        EXPECT_EQ(a, model.FirstGapOf(gap)) << "not the first of its size";
      }
      const Block b{n, static_cast<unsigned char>(rng())};
      if (n > 0) std::memset(platform::Ptr(a), b.fill, n);
      model.blocks[a] = b;
    }
#if !defined(VB_ASAN)
    if (withBadReleases && !model.blocks.empty() && rng() % 8 == 0) {
      // A block released with more than it was taken with, reaching into free memory: refused.
      auto it = model.blocks.begin();
      std::advance(it, rng() % model.blocks.size());
      const Address end = it->first + ParasOf(it->second.size) * kParagraph;
      if (model.GapAt(end) != 0) {
        Address wrong = it->first;
        platform::DosDealloc(wrong, end - it->first + kParagraph);
        EXPECT_EQ(wrong, 0u);
        ASSERT_TRUE(Holds(it->first, it->second));
      }
    }
#endif
    ASSERT_EQ(platform::FreeTotal(), model.FreeTotal());
    ASSERT_EQ(platform::LargestFree(), model.Largest());
  }
  for (auto& [start, b] : model.blocks) {
    ASSERT_TRUE(Holds(start, b));
    Address a = start;
    platform::DosDealloc(a, b.size);
  }
  EXPECT_EQ(platform::FreeTotal(), platform::ReservationSize() - kParagraph);
  EXPECT_EQ(platform::LargestFree(), platform::FreeTotal());
  platform::InitMemory();
}

TEST(HeapModel, RandomAllocationsAndReleasesMatchTheModel) {
  for (unsigned seed : {1u, 2u, 3u}) RunAgainstModel(seed, 1024, false);
}

TEST(HeapModel, ReleasesTwiceOrTooLargeAreRefusedOnTheWay) {
  for (unsigned seed : {6u, 7u}) RunAgainstModel(seed, 1024, true);
}

TEST(HeapModel, ASmallHeapRunsFullAndStillMatches) {
  for (unsigned seed : {4u, 5u}) RunAgainstModel(seed, 256, false);
}

}  // namespace

namespace {

using platform::Address;
using platform::kParagraph;

bool AllZero(Address a, std::uint32_t bytes) {
  const auto* p = platform::PtrAs<unsigned char>(a);
  return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

// Memory no block has held reads as zero, even where the heap kept the size of a free block
// that has since merged with a neighbour.
TEST(HeapEdges, MemoryNeverHandedOutReadsAsZeroAfterMerges) {
  platform::InitMemory(1024);
  Address a = 0, b = 0, c = 0;
  ASSERT_TRUE(platform::DosAlloc(a, 10 * kParagraph));  // the rest of the heap is free behind a
  ASSERT_TRUE(platform::DosAlloc(b, 5 * kParagraph));
  Address keepA = a;
  platform::DosDealloc(a, 10 * kParagraph);  // a free block before b
  platform::DosDealloc(b, 5 * kParagraph);   // merges with the block before and the one after
  ASSERT_TRUE(platform::DosAlloc(c, 40 * kParagraph));
  EXPECT_EQ(c, keepA);
  // b's memory was handed out; what lies past it never was.
  EXPECT_TRUE(AllZero(c + 15 * kParagraph, 25 * kParagraph));
  platform::DosDealloc(c, 40 * kParagraph);
  platform::InitMemory();
}

// Sizes at the edges of the size classes, 0 and 65535 bytes, the heap's first and last
// paragraph, the smallest and a very large heap.
// The same where a released block joins a large free neighbour, before it or after it, with
// the other neighbour in use: the merged block, taken whole, reads as zero.
TEST(HeapEdges, ABlockJoiningALargeNeighbourLeavesNoTagsBehind) {
  for (bool largeFirst : {true, false}) {
    platform::InitMemory(1024);
    const std::uint32_t first = (largeFirst ? 300 : 5) * kParagraph;
    const std::uint32_t second = (largeFirst ? 5 : 300) * kParagraph;
    Address a = 0, b = 0, guard = 0, c = 0;
    ASSERT_TRUE(platform::DosAlloc(a, first));
    ASSERT_TRUE(platform::DosAlloc(b, second));
    ASSERT_TRUE(platform::DosAlloc(guard, 1));
    const Address start = a;
    Address& large = largeFirst ? a : b;
    Address& small = largeFirst ? b : a;
    platform::DosDealloc(large, 300 * kParagraph);
    platform::DosDealloc(small, 5 * kParagraph);
    EXPECT_EQ(platform::LargestFree(), platform::FreeTotal() - 305 * kParagraph);
    ASSERT_TRUE(platform::DosAlloc(c, 305 * kParagraph));
    EXPECT_EQ(c, start) << largeFirst;
    EXPECT_TRUE(AllZero(c, 305 * kParagraph)) << largeFirst;
    platform::DosDealloc(c, 305 * kParagraph);
    platform::DosDealloc(guard, 1);
  }
  platform::InitMemory();
}

TEST(HeapEdges, ClassBoundariesAndTheEndsOfTheHeap) {
  for (std::uint32_t kib : {64u, 4000000u}) {
    SCOPED_TRACE(kib);
    platform::InitMemory(kib);
    const std::uint32_t all = platform::ReservationSize() - kParagraph;
    ASSERT_EQ(platform::FreeTotal(), all);
    ASSERT_EQ(platform::LargestFree(), all);
    // The whole heap in one block, and the first paragraph after it is released.
    Address whole = 0;
    ASSERT_TRUE(platform::DosAvail(all));
    EXPECT_FALSE(platform::DosAvail(all + 1));
    ASSERT_TRUE(platform::DosAlloc(whole, all));
    EXPECT_EQ(whole, kParagraph);
    EXPECT_EQ(platform::FreeTotal(), 0u);
    EXPECT_EQ(platform::LargestFree(), 0u);
    Address none = 0;
    EXPECT_FALSE(platform::DosAlloc(none, 0));
    EXPECT_EQ(none, 0u);
    platform::DosDealloc(whole, all);
    ASSERT_EQ(platform::FreeTotal(), all);
    // Blocks of every size round the class boundary, from the heap's start on, then one that
    // reaches its last paragraph; released in an order that merges from both sides.
    // 65535 bytes do not fit into the smallest heap beside the others.
    EXPECT_EQ(platform::DosAvail(65535), kib > 64);
    std::vector<std::uint32_t> sizes = {0, 1, 16, 17, 255 * 16, 256 * 16 - 1, 256 * 16,
                                        256 * 16 + 1, 257 * 16};
    if (kib > 64) sizes.push_back(65535);
    std::vector<std::pair<Address, std::uint32_t>> taken;
    std::uint32_t used = 0;
    for (std::uint32_t n : sizes) {
      Address a = 0;
      ASSERT_TRUE(platform::DosAlloc(a, n)) << n;
      EXPECT_EQ(a, kParagraph + used) << n;
      used += ParasOf(n) * kParagraph;
      taken.push_back({a, n});
    }
    const std::uint32_t rest = all - used;
    EXPECT_EQ(platform::LargestFree(), rest);
    Address last = 0;
    ASSERT_TRUE(platform::DosAlloc(last, rest));
    EXPECT_EQ(last + rest, platform::ReservationSize());
    taken.push_back({last, rest});
    EXPECT_EQ(platform::FreeTotal(), 0u);
    // The first and the last block, then every second one, then those between them.
    std::vector<std::size_t> order = {0, taken.size() - 1};
    for (std::size_t i = 2; i + 1 < taken.size(); i += 2) order.push_back(i);
    for (std::size_t i = 1; i + 1 < taken.size(); i += 2) order.push_back(i);
    for (std::size_t i : order) {
      Address a = taken[i].first;
      platform::DosDealloc(a, taken[i].second);
      EXPECT_EQ(a, 0u);
      ASSERT_LE(platform::LargestFree(), platform::FreeTotal());
    }
    EXPECT_EQ(platform::FreeTotal(), all);
    EXPECT_EQ(platform::LargestFree(), all);
  }
  platform::InitMemory();
}

// The heap's last block lies against the page frame: mapping and writing pages there leaves it
// and the heap's accounts alone, and a release of an address in the frame is refused.
TEST(HeapEdges, TheLastBlockAndThePageFrameStaySeparate) {
  for (std::uint32_t kib : {64u, 100u}) {
    SCOPED_TRACE(kib);
    platform::InitMemory(kib);
    platform::InitEms(64);
    const std::uint32_t all = platform::ReservationSize() - kParagraph;
    Address first = 0, last = 0;
    ASSERT_TRUE(platform::DosAlloc(first, 100));
    ASSERT_TRUE(platform::DosAlloc(last, all - 112));
    EXPECT_EQ(last + all - 112, platform::ReservationSize());
    std::memset(platform::Ptr(last), 0x5A, all - 112);
    std::uint16_t h = 0;
    ASSERT_EQ(platform::EmsAllocatePages(64, h), 0);
    for (std::uint8_t p = 0; p < 4; ++p) {
      ASSERT_EQ(platform::EmsMapPage(p, p, h), 0);
      std::memset(platform::PtrAs<unsigned char>(platform::PageFrameArea()) + p * platform::kEmsPageSize,
                  p + 1, platform::kEmsPageSize);
    }
    const auto* tail = platform::PtrAs<unsigned char>(last);
    EXPECT_TRUE(std::all_of(tail, tail + all - 112, [](unsigned char c) { return c == 0x5A; }));
    EXPECT_EQ(platform::FreeTotal(), 0u);
#if !defined(VB_ASAN)
    Address inFrame = platform::PageFrameArea();
    platform::DosDealloc(inFrame, 16);
    EXPECT_EQ(inFrame, 0u);
    Address pastEnd = last;  // one paragraph more than taken, beyond the heap's end
    platform::DosDealloc(pastEnd, all - 112 + kParagraph);
    EXPECT_EQ(platform::FreeTotal(), 0u);
#endif
    platform::DosDealloc(last, all - 112);
    EXPECT_EQ(platform::FreeTotal(), all - 112);
    EXPECT_EQ(platform::LargestFree(), all - 112);
    platform::DosDealloc(first, 100);
    EXPECT_EQ(platform::LargestFree(), all);
    ASSERT_EQ(platform::EmsMapPage(1, 5, h), 0);
    EXPECT_EQ(platform::PtrAs<unsigned char>(platform::PageFrameArea())[0], 1);
    ASSERT_EQ(platform::EmsDeallocatePages(h), 0);
  }
  platform::InitEms(0);
  platform::InitMemory();
}

}  // namespace
