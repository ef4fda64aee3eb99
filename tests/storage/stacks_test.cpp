// Stacks of tagged bytes and words in virtual storage.
#include "storage/stacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/start_up.h"
#include "storage/dos_memory.h"
#include "support/error_report.h"

namespace {

// Filled by Record and emptied in SetUp; a test that provokes a misuse also clears it before the
// next check, so each comparison covers the whole list.
std::vector<std::string> reports;
// Returns to the caller after storing a copy of the text, so a test can go on and look at what the
// reported operation left behind.
void Record(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

const std::string kMisuse = "Misuse of stack: pop in wrong order or omission of NewStack";

class Stacks : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kStorage, {.memoryKib = 64});
    support::ReportError = Record;
    reports.clear();
    storage::NewStack(s_);
  }
  storage::Stack s_ = 1;
};

TEST_F(Stacks, ValuesComeBackInReverseOrderWithTheirWidths) {
  storage::PushByte(s_, 5);
  storage::PushWord(s_, 1000);
  EXPECT_EQ(storage::PopWord(s_), 1000);
  EXPECT_EQ(storage::PopByte(s_), 5);
  EXPECT_TRUE(storage::StackEmpty(s_));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(storage::LockCount(), 0);
}

TEST_F(Stacks, APopOfTheOtherWidthOrOfAnEmptyStackIsAMisuse) {
  // Popping a byte off this word yields its low half, 0x34, and the single pop takes the whole
  // cell, so the stack is empty afterwards.
  storage::PushWord(s_, 0x1234);
  EXPECT_EQ(storage::PopByte(s_), 0x34);  // read with the width asked, and popped
  EXPECT_EQ(reports, std::vector<std::string>{kMisuse});
  EXPECT_TRUE(storage::StackEmpty(s_));
  reports.clear();
  storage::PushByte(s_, 7);
  storage::PushByte(s_, 9);
  // The byte 9 read as a word gives 9, not 0x0709: the high half is zero and nothing is drawn from
  // the cell below.
  EXPECT_EQ(storage::PopWord(s_), 9);
  EXPECT_EQ(reports, std::vector<std::string>{kMisuse});
  EXPECT_EQ(storage::PopByte(s_), 7);  // the cell below is still there
  reports.clear();
  EXPECT_EQ(storage::PopByte(s_), 0);  // right after NewStack: 0, nothing changed
  EXPECT_EQ(storage::PopWord(s_), 0);
  EXPECT_EQ(reports, (std::vector<std::string>{kMisuse, kMisuse}));
  EXPECT_TRUE(storage::StackEmpty(s_));
  EXPECT_EQ(storage::LockCount(), 0);
}

TEST_F(Stacks, ManyPushesAndPopsLeaveNoStorageInUse) {
  // Measured after NewStack in SetUp, so whatever the empty stack itself occupies is part of the
  // baseline.
  const std::int32_t before = storage::VMemAvail();
  // Words pile up in pairs: at i = 1 the stack holds 0 and 1, popped as 1 then 0. The count must
  // stay even, or a word would remain at the end.
  for (int i = 0; i < 10000; ++i) {
    storage::PushWord(s_, static_cast<std::uint16_t>(i));
    storage::PushByte(s_, static_cast<std::uint8_t>(i));
    EXPECT_EQ(storage::PopByte(s_), static_cast<std::uint8_t>(i));
    if (i % 2 == 1) {
      EXPECT_EQ(storage::PopWord(s_), i);
      EXPECT_EQ(storage::PopWord(s_), i - 1);
    }
  }
  EXPECT_TRUE(storage::StackEmpty(s_));
  EXPECT_EQ(storage::VMemAvail(), before);
  EXPECT_TRUE(reports.empty());
}

TEST_F(Stacks, APushWithoutRoomIsReportedAndPushesNothing) {
  std::vector<storage::Handle> taken;
  // Using up memory in pieces of exactly one cell makes sure that no gap big enough for the push
  // is left.
  storage::Handle h = 0;
  while (storage::VAllocate(h, storage::kStackCellSize)) taken.push_back(h);
  storage::PushWord(s_, 1);
  EXPECT_EQ(reports, std::vector<std::string>{"Out of memory"});
  EXPECT_TRUE(storage::StackEmpty(s_));
  for (storage::Handle t : taken) storage::VDeallocate(t, storage::kStackCellSize);
}

}  // namespace
