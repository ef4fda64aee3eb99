// An index at its limit of 65535 entries: every walk over it ends, compaction keeps every
// record, and a record that would need one entry more is refused with a message.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/compact.h"
#include "files/record_codec.h"
#include "record_fixture.h"

namespace {

using namespace recordtest;
using files::IndexEntry;

constexpr std::uint32_t kFull = 65535;

std::string NameOf(std::uint32_t i) {
  char name[8];
  std::snprintf(name, sizeof name, "R%05u", i);
  return name;
}

class FullIndexTest : public RecordTest {
 protected:
  // The index's own limit is what is tested, in conventional memory: in expanded memory the
  // handle manager runs out of handles a few entries short of a full index, and says so.
  void SetUp() override {
    if (const char* pages = std::getenv("VB_EMS_PAGES"); pages != nullptr) {
      saved_ = pages;
      ::unsetenv("VB_EMS_PAGES");
    }
    RecordTest::SetUp();
  }
  void TearDown() override {
    if (!saved_.empty()) ::setenv("VB_EMS_PAGES", saved_.c_str(), 1);
    RecordTest::TearDown();
  }
  std::string saved_;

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

TEST_F(FullIndexTest, ARepairThatFindsMoreRecordsThanAnIndexHoldsLosesNone) {
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("full.dsp")), V(""));
  ASSERT_NE(f, nullptr);
  for (std::uint32_t i = 0; i < kFull; ++i) ASSERT_TRUE(Store(f, NameOf(i), "v")) << i;
  const IndexEntry first = Entries(f).back();  // R00000, the smallest name
  files::CloseRecordFile(f);
  // One record more, behind the last one: a copy of R00000's block renamed S00000, and the
  // file marked as not closed cleanly.
  std::string file = Bytes("full.dsp");
  std::uint32_t end = 0;
  for (int i = 3; i >= 0; --i) end = end << 8 | static_cast<std::uint8_t>(file[file.size() - 4 + i]);
  std::string block = file.substr(static_cast<std::size_t>(first.position), first.used);
  block.replace(block.find("R00000"), 6, "S00000");
  file.insert(end, block);
  file[files::kHeaderStatusOffset] = files::kStatusOpen;
  std::ofstream(Path("full.dsp"), std::ios::binary) << file;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("full.dsp"))));
  EXPECT_NE(std::find(Seen().messages.begin(), Seen().messages.end(), "RecLim"),
            Seen().messages.end());
  files::CompactRecordFile(f);
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("full.dsp"), file);
}

}  // namespace
