// Many random allocations, writes, locks, reads and releases in expanded memory, each done the
// same way on a plain block of conventional memory: every read must give the same bytes, and
// the free space must add up, through all the compactions the run forces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "handle_manager_fixture.h"

namespace {

using namespace hmtest;

// Runs a random mix of operations on handle blocks and repeats each on a twin in conventional
// memory, which serves as the reference. A Live entry ties the handle to its twin's address, the
// common size and the last place seen in the pages. Each step allocates, writes, writes through a
// lock, reads or releases, and at intervals every live block is compared in full and the free
// space added up. At the end all blocks are released, which must leave a single free span.
struct Live {
  Handle h;
  platform::Address plain;  // the same bytes in conventional memory
  std::uint16_t size;
  storage::BlockPlace place;
};

// Mostly small blocks: 2% are empty, 68% have 1 to 200 bytes, 20% up to 4,999, 8% up to 39,999 and
// 2% from 40,000 to 65,535, the largest size 16 bits can hold.
std::uint16_t RandomSize(std::mt19937& rng) {
  const unsigned kind = rng() % 100;
  if (kind < 2) return 0;
  if (kind < 70) return static_cast<std::uint16_t>(1 + rng() % 200);
  if (kind < 90) return static_cast<std::uint16_t>(200 + rng() % 4800);
  if (kind < 98) return static_cast<std::uint16_t>(5000 + rng() % 35000);
  return static_cast<std::uint16_t>(40000 + rng() % 25536);
}

// An empty block still takes one byte of expanded memory, and without this the sum of free and
// used space would not reach the total.
std::uint32_t Footprint(std::uint16_t size) { return size == 0 ? 1 : size; }

class HandleManagerRandom : public HandleManagerTest {
 protected:
  // A random part of a block: offset and size within it.
  static void Range(std::mt19937& rng, const Live& b, std::uint16_t& offset, std::uint16_t& size) {
    // The offset may equal the block's size, which leaves a size of 0. The unsigned 1 keeps the
    // sum for a 65,535-byte block from wrapping to 0 and the modulus from being zero.
    offset = static_cast<std::uint16_t>(rng() % (b.size + 1u));
    size = static_cast<std::uint16_t>(rng() % (b.size - offset + 1u));
  }

  static void ExpectSame(const Live& b, std::uint16_t offset, std::uint16_t size, unsigned seed, int step) {
    // One byte more than asked for, so that a read running past its size overwrites the marker.
    std::vector<unsigned char> got(size + 1u, 0xA5);
    if (size != 0) storage::VGet(b.h, offset, got.data(), size);
    ASSERT_EQ(std::memcmp(got.data(), platform::PtrAs<unsigned char>(b.plain) + offset, size), 0)
        << "seed " << seed << " step " << step << " handle " << storage::HandleNumber(b.h) << " offset " << offset
        << " size " << size;
    ASSERT_EQ(got[size], 0xA5);  // nothing past the bytes asked for
  }
};

TEST_F(HandleManagerRandom, EveryReadGivesWhatConventionalMemoryGives) {
  constexpr std::uint16_t kPages = 64;
  constexpr std::int32_t kTotal = kPages * kPage;
  for (unsigned seed : {1u, 2u, 3u}) {
    // The twins get 16 MiB, far more than the 1 MiB of pages, so that only expanded memory runs
    // full.
    Start(kPages, 16 * 1024);
    std::mt19937 rng(seed);
    std::vector<Live> live;
    int allocations = 0, refusals = 0, moves = 0;
    for (int step = 0; step < 20000; ++step) {
      const unsigned op = rng() % 100;
      // An empty list forces an allocation, since the other branches take a remainder by
      // live.size().
      if (op < 30 || live.empty()) {
        const std::uint16_t size = RandomSize(rng);
        Handle h = 0;
        if (!storage::VAllocate(h, size)) {
          ++refusals;
          continue;
        }
        ++allocations;
        Live b{h, 0, size, {}};
        ASSERT_TRUE(storage::DosAvail(size));
        storage::DosAlloc(b.plain, size);
        std::vector<unsigned char> bytes(size);
        for (unsigned char& c : bytes) c = static_cast<unsigned char>(rng());
        if (size != 0) {
          storage::VPut(h, 0, bytes.data(), size);
          std::memcpy(platform::Ptr(b.plain), bytes.data(), size);
        }
        // Compaction moves blocks: note it, so that the run shows it happened.
        for (Live& other : live) {
          const storage::BlockPlace now = Place(other.h);
          if (now.page != other.place.page || now.offset != other.place.offset) ++moves;
          other.place = now;
        }
        // Set after the loop and before the block joins the list, so its first placement doesn't
        // count as a move.
        b.place = Place(h);
        live.push_back(b);
      } else if (op < 50) {
        Live& b = live[rng() % live.size()];
        std::uint16_t offset = 0, size = 0;
        Range(rng, b, offset, size);
        std::vector<unsigned char> bytes(size);
        for (unsigned char& c : bytes) c = static_cast<unsigned char>(rng());
        storage::VPut(b.h, offset, bytes.data(), size);
        if (size != 0) std::memcpy(platform::PtrAs<unsigned char>(b.plain) + offset, bytes.data(), size);
      } else if (op < 60) {
        // Through the lock: read one part, write another.
        Live& b = live[rng() % live.size()];
        auto* locked = platform::PtrAs<unsigned char>(storage::VLock(b.h));
        auto* plain = platform::PtrAs<unsigned char>(b.plain);
        std::uint16_t offset = 0, size = 0;
        Range(rng, b, offset, size);
        ASSERT_EQ(std::memcmp(locked + offset, plain + offset, size), 0) << "seed " << seed << " step " << step;
        Range(rng, b, offset, size);
        for (std::uint16_t i = 0; i < size; ++i) locked[offset + i] = plain[offset + i] = static_cast<unsigned char>(rng());
        // The lock has to end within the step: using another handle while it is held would add a
        // report, and the run must finish with none.
        storage::VUnlock(b.h);
      } else if (op < 85) {
        const Live& b = live[rng() % live.size()];
        std::uint16_t offset = 0, size = 0;
        Range(rng, b, offset, size);
        ExpectSame(b, offset, size, seed, step);
      } else {
        const std::size_t i = rng() % live.size();
        storage::VDeallocate(live[i].h, live[i].size);
        storage::DosDealloc(live[i].plain, live[i].size);
        // The last entry fills the gap. The order of the list carries no meaning, so nothing needs
        // shifting.
        live[i] = live.back();
        live.pop_back();
      }
      if (step % 2500 == 0 || step == 19999) {
        std::int64_t used = 0;
        for (const Live& b : live) {
          ExpectSame(b, 0, b.size, seed, step);
          used += Footprint(b.size);
        }
        ASSERT_EQ(storage::VMemAvail() + used, kTotal) << "seed " << seed << " step " << step;
      }
    }
    // These three counts show that the run really allocated, ran full and compacted. Without them
    // it could pass while exercising little.
    EXPECT_GT(allocations, 3000) << seed;
    EXPECT_GT(refusals, 0) << seed;  // expanded memory ran full
    EXPECT_GT(moves, 0) << seed;     // and was compacted
    for (Live& b : live) {
      storage::VDeallocate(b.h, b.size);
      storage::DosDealloc(b.plain, b.size);
    }
    EXPECT_EQ(storage::VMemAvail(), kTotal);
    EXPECT_EQ(storage::FreeSpanCount(), 1);
    EXPECT_EQ(reports, Strs{}) << seed;
  }
}

}  // namespace
