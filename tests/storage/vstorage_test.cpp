// The storage interface's default operations on the DOS heap.
#include "storage/vstorage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/start_up.h"
#include "storage/dos_memory.h"
#include "support/error_report.h"

namespace {

std::vector<std::string> reports;
void Record(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

class VStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kStorage, {.memoryKib = 64, .conventionalOnly = true});
    support::ReportError = Record;
    reports.clear();
  }
};

TEST_F(VStorage, LockCountingReportsTheFifthLockAndAnUnmatchedUnlock) {
  storage::Handle h = 0;
  ASSERT_TRUE(storage::VAllocate(h, 32));
  // Locks are counted even when they fall on the same handle: four on h are accepted quietly and
  // the fifth is reported.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(storage::VLock(h), h);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(storage::VLock(h), h);  // still answered when the user continues
  EXPECT_EQ(reports, std::vector<std::string>{"Danger. More than 4 handles locked"});
  // Five unlocks are needed because the reported fifth lock was counted too. The next one finds
  // the count at 0 and must leave it there, not take it below.
  for (int i = 0; i < 5; ++i) storage::VUnlock(h);
  EXPECT_EQ(storage::LockCount(), 0);
  reports.clear();
  storage::VUnlock(h);
  EXPECT_EQ(reports, std::vector<std::string>{"Handle not locked"});
  EXPECT_EQ(storage::LockCount(), 0);
  storage::VDeallocate(h, 32);
}

TEST_F(VStorage, AllocationCopyingAndHandles) {
  const std::int32_t free = storage::VMemAvail();
  EXPECT_EQ(free, static_cast<std::int32_t>(platform::FreeTotal()));
  // A recognisable value, so that the check after the failed allocation shows the handle was left
  // untouched.
  storage::Handle h = 0x1234;
  EXPECT_FALSE(storage::VAvailable(65535));
  EXPECT_FALSE(storage::VAllocate(h, 65535));
  EXPECT_EQ(h, 0x1234u);
  ASSERT_TRUE(storage::VAllocate(h, 20));
  EXPECT_FALSE(storage::IsVHandle(h));
  EXPECT_FALSE(storage::UsesEMS());
  // The array has 21 bytes with its terminator; only the 20 characters are stored, filling the
  // block exactly.
  const char bytes[] = "0123456789abcdefghij";
  storage::VPut(h, 0, bytes, 20);
  char got[5];
  // Offsets count bytes from 0, so 10 is the "a" after the ten digits, and five bytes give
  // "abcde".
  storage::VGet(h, 10, got, 5);
  EXPECT_EQ(std::string(got, 5), "abcde");
  // Offset 18 plus 2 bytes ends at the block's last byte, replacing "ij" and leaving the rest as
  // it was.
  storage::VPut(h, 18, "XY", 2);
  EXPECT_EQ(std::memcmp(platform::Ptr(h), "0123456789abcdefghXY", 20), 0);
  EXPECT_LT(storage::VMemAvail(), free);
  storage::VDeallocate(h, 20);
  EXPECT_EQ(storage::VMemAvail(), free);
  storage::Handle a = 5, b = 5;
  EXPECT_TRUE(storage::SameHandle(a, b));
  storage::SetNoHandle(a);
  EXPECT_FALSE(storage::SameHandle(a, b));
  EXPECT_EQ(a, 0u);
}

// A conventional memory of more than 2 GiB (VB_MEMORY up to 4194240 KiB) still has memory free.
TEST(VStorageLargeHeap, TheFreeTotalOfAHeapOverTwoGiBStaysPositive) {
  // The size is in KiB: 3 GiB is 3221225472 bytes, above INT32_MAX (2147483647). Merely converted
  // to the signed 32-bit result, such a total would turn negative, so the expected answer is the
  // cap.
  platform::InitMemory(3u * 1024 * 1024);
  storage::InitVStorage();
  storage::InitDosMemory();
  EXPECT_EQ(storage::VMemAvail(), INT32_MAX);
  // Goes back to a small memory so that the 3 GiB setting does not carry over to later tests in
  // this process.
  platform::InitMemory(64);
}

TEST(VStorageStartUp, HeapOperationsStopTheProgramUntilAssigned) {
  struct Case {
    void (*use)();
    // Matched as a regular expression, hence the escaped parentheses in the texts.
    const char* message;
  } cases[] = {
      {[] { storage::DosAvail(1); }, "Please assign VStorage.DosAvail \\(IMPORT Init...;\\)."},
      {[] { platform::Address a = 0; storage::DosAlloc(a, 1); },
       "Please assign a DOS memory allocator to VStorage.DosAlloc \\(IMPORT Init...;\\)."},
      {[] { platform::Address a = 16; storage::DosDealloc(a, 1); }, "Please assign VStorage.DosDealloc."},
  };
  for (const Case& c : cases) {
    // The statement runs in a child process, so neither the exit, the redirected output nor the
    // reset by InitVStorage reaches the test program itself. InitVStorage comes first to put the
    // operations back to their unassigned state, whatever earlier tests installed.
    EXPECT_EXIT(
        {
          storage::InitVStorage();
          dup2(2, 1);  // the message goes to standard output; the death test reads stderr
          c.use();
        },
        testing::ExitedWithCode(1), c.message);
  }
}

}  // namespace
