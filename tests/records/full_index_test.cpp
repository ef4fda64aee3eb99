// An index at its limit of 65535 entries: every walk over it ends, compaction keeps every
// record, and a record that would need one entry more is refused with a message.
#include <cstdio>

#include "files/compact.h"
#include "record_fixture.h"

namespace {

using namespace recordtest;

constexpr std::uint32_t kFull = 65535;

std::string NameOf(std::uint32_t i) {
  char name[8];
  std::snprintf(name, sizeof name, "R%05u", i);
  return name;
}

class FullIndexTest : public RecordTest {
 protected:
  // A file whose index holds 65535 entries; every tenth record deleted, so that compaction
  // has free entries to drop and records to move.
  void MakeFull(files::RecordFile& f) {
    files::CreateRecordFile(f, V(Path("full.dsp")), V(""));
    ASSERT_NE(f, nullptr);
    for (std::uint32_t i = 0; i < kFull; ++i) ASSERT_TRUE(Store(f, NameOf(i), "v")) << i;
    ASSERT_EQ(lists::ListLength(f->index), kFull);
    for (std::uint32_t i = 0; i < kFull; i += 10) ASSERT_TRUE(files::DeleteRecord(f, V(NameOf(i))));
  }
};

TEST_F(FullIndexTest, ACompactionOfAFullIndexEndsAndKeepsEveryRecord) {
  files::RecordFile f = nullptr;
  MakeFull(f);
  files::CompactRecordFile(f);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(lists::ListLength(f->index), kFull - (kFull + 9) / 10);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("full.dsp"))));
  for (std::uint32_t i = 1; i < kFull; i += 997) {
    if (i % 10 == 0) continue;
    ASSERT_EQ(Load(f, NameOf(i)), "v") << i;
  }
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  EXPECT_TRUE(Seen().messages.empty()) << Seen().messages.front();
  files::CloseRecordFile(f);
}

TEST_F(FullIndexTest, AFullIndexRefusesANewRecordAndSaysSo) {
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("full.dsp")), V(""));
  ASSERT_NE(f, nullptr);
  for (std::uint32_t i = 0; i < kFull; ++i) ASSERT_TRUE(Store(f, NameOf(i), "v")) << i;
  EXPECT_FALSE(Store(f, "ZZZ", "v"));
  ASSERT_EQ(Seen().messages, std::vector<std::string>{"RecLim"});
  // A record already indexed is still rewritten, in place or moved.
  EXPECT_TRUE(Store(f, NameOf(7), "w"));
  EXPECT_TRUE(Store(f, NameOf(8), std::string(200, 'x')));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("full.dsp"))));
  EXPECT_EQ(Load(f, NameOf(7)), "w");
  EXPECT_EQ(Load(f, NameOf(8)), std::string(200, 'x'));
  EXPECT_EQ(Load(f, "ZZZ"), "<missing>");
  EXPECT_EQ(Seen().messages.size(), 1u);
  files::CloseRecordFile(f);
}

}  // namespace
