/*
 * Checks the heap that InitMemory sets up: blocks are taken and released, and FreeTotal and
 * LargestFree show whether the space came back whole. The heap is shared state, so each test
 * starts with InitMemory at its own size. DosDealloc takes the address by reference and leaves it
 * 0, which the tests check.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Memory, AllocationsAreAlignedDistinctAndCoalesceOnRelease) {
  platform::InitMemory(1024);
  const std::uint32_t total = platform::FreeTotal();
  std::vector<platform::Address> blocks;
  for (std::uint32_t n : {1u, 17u, 26u, 4096u, 65535u, 3u}) {
    platform::Address a = 0;
    ASSERT_TRUE(platform::DosAvail(n));
    ASSERT_TRUE(platform::DosAlloc(a, n));
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a % platform::kParagraph, 0u);
    std::memset(platform::Ptr(a), 0xAB, n);
    blocks.push_back(a);
  }
  EXPECT_LT(platform::FreeTotal(), total);
  // Release in an order that needs merging on both sides.
  const std::uint32_t sizes[] = {1, 17, 26, 4096, 65535, 3};
  // If the blocks lie in the order taken, the third release (0) meets a free neighbour behind it,
  // and the fourth (2) closes the gap between two free ones.
  for (int i : {1, 3, 0, 2, 5, 4}) platform::DosDealloc(blocks[i], sizes[i]);
  EXPECT_EQ(platform::FreeTotal(), total);
  EXPECT_EQ(platform::LargestFree(), total);
}

TEST(Memory, RefusesWhatDoesNotFitAndAddressesRoundTrip) {
  platform::InitMemory(64);
  platform::Address a = 0;
  EXPECT_FALSE(platform::DosAvail(64 * 1024));
  EXPECT_FALSE(platform::DosAlloc(a, 64 * 1024));
  EXPECT_EQ(a, 0u);
  ASSERT_TRUE(platform::DosAlloc(a, 100));
  EXPECT_EQ(platform::AddressOf(platform::Ptr(a)), a);
  EXPECT_EQ(platform::Ptr(0), nullptr);
  platform::DosDealloc(a, 100);
  EXPECT_EQ(a, 0u);
  // The reservation ends with the page frame; nothing reaches past it, nor starts at 0.
  const platform::Address end = platform::PageFrameArea() + platform::kPageFrameSize;
  EXPECT_TRUE(platform::InReservation(end - 16, 16));
  EXPECT_FALSE(platform::InReservation(end - 16, 17));
  EXPECT_FALSE(platform::InReservation(end, 1));
  // In 32 bits 16 + 0xFFFFFFFF wraps to 15, so a check on the plain sum would let this through.
  EXPECT_FALSE(platform::InReservation(16, 0xFFFFFFFFu));
  EXPECT_FALSE(platform::InReservation(0, 1));
  platform::InitMemory();
}

#if !defined(VB_ASAN)
TEST(Memory, ADoubleReleaseIsRefusedAndLeavesTheHeapWhole) {
  platform::InitMemory(1024);
  const std::uint32_t total = platform::FreeTotal();
  platform::Address a = 0, b = 0;
  ASSERT_TRUE(platform::DosAlloc(a, 64));
  ASSERT_TRUE(platform::DosAlloc(b, 64));
  const platform::Address first = a;
  platform::DosDealloc(a, 64);
  a = first;
  platform::DosDealloc(a, 64);   // released twice
  EXPECT_EQ(a, 0u);
  platform::DosDealloc(b, 4096);  // more than it was taken with
  // Only the first release counted: b's 64 bytes are still held.
  EXPECT_EQ(platform::FreeTotal(), total - 64);
  ASSERT_TRUE(platform::DosAlloc(a, 16));
  ASSERT_TRUE(platform::DosAlloc(b, 16));
  // A block entered twice in the free space could be handed out twice.
  EXPECT_NE(a, b);
  platform::InitMemory();
}
#endif

}  // namespace
