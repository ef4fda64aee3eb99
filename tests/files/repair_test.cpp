// The index repair and compaction on small files that show each case.
#include <gtest/gtest.h>

#include <string>

#include "files/compact.h"
#include "files/record_index.h"
#include "files/repair.h"
#include "files/record_fixture.h"
#include "lists/list_nodes.h"

namespace {

using namespace recordtest;
using files::RecordFile;

class RepairTest : public RecordTest {
 protected:
  // A file with the given records; the descriptor is dropped without a flush, as when the
  // program stops, so the file is left marked "G" with a stale index.
  void Abandoned(const std::vector<std::pair<std::string, std::string>>& records,
                 const std::vector<std::string>& deleted = {}) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("r.dsp")), V(""));
    for (const auto& [name, value] : records) ASSERT_TRUE(Store(f, name, value));
    for (const std::string& name : deleted) ASSERT_TRUE(files::DeleteRecord(f, V(name)));
    entries = Entries(f);
    f->dirty = false;
    files::CloseRecordFile(f);
  }
  RecordFile Reopen() {
    RecordFile f = nullptr;
    EXPECT_TRUE(files::OpenRecordFile(f, V(Path("r.dsp"))));
    return f;
  }
  std::int32_t PositionOf(const std::string& name) const {
    for (const auto& e : entries)
      if (NameOf(e) == name) return e.position;
    return -1;
  }
  std::vector<files::IndexEntry> entries;
};

TEST_F(RepairTest, RecordsWrittenAfterTheLastFlushAreFound) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("r.dsp")), V(""));
  ASSERT_TRUE(Store(f, "A", "a"));
  ASSERT_TRUE(Store(f, "B", "bb"));
  files::FlushRecordFile(f);
  ASSERT_TRUE(Store(f, "C", "ccc"));
  ASSERT_TRUE(Store(f, "D", "dddd"));
  f->dirty = false;
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("r.dsp")[10], 'G');

  f = Reopen();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Seen().reports, std::vector<std::string>{"Damaged file. Will attempt to rebuild it"});
  EXPECT_EQ(console.Questions(), 0);
  for (const auto& [name, value] : {std::pair{"A", "a"}, {"B", "bb"}, {"C", "ccc"}, {"D", "dddd"}})
    EXPECT_EQ(Load(f, name), value) << name;
  files::CloseRecordFile(f);
  std::string repaired = Bytes("r.dsp");
  EXPECT_EQ(repaired[10], 'O');
  // The repair of a clean file changes nothing.
  f = Reopen();
  files::RepairRecordFile(f);
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("r.dsp"), repaired);
}

TEST_F(RepairTest, DeletedBlockBecomesFreeSpaceWithItsCapacity) {
  Abandoned({{"A", "a"}, {"B", std::string(30, 'b')}, {"C", "c"}}, {"B"});
  RecordFile f = Reopen();
  auto e = Entries(f);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(NameOf(e[0]), "C");
  EXPECT_EQ(NameOf(e[1]), "A");
  EXPECT_EQ(NameOf(e[2]), "");
  EXPECT_EQ(e[2].used, 0);
  EXPECT_EQ(e[2].position, entries[2].position);
  EXPECT_EQ(e[2].capacity, e[0].position - e[2].position);
  files::CloseRecordFile(f);
}

TEST_F(RepairTest, DuplicateNamesAreMadeUniqueUnlessTheCopiesAreIdentical) {
  struct Case {
    std::string second;
    std::vector<std::string> reports;
    std::vector<std::string> names;
  } cases[] = {
      // Another value of the same length: only the bytes tell the copies apart.
      {"sane", {"AB: Duplicate RecName found. Will try to make it unique",
                "Trying \"AB3p\".  Please note new name"}, {"Z", "AB3p", "AB", ""}},
      {"same", {}, {"Z", "AB", ""}},  // a second copy of the same bytes is a move that stopped
  };
  for (const Case& c : cases) {
    Abandoned({{"AB", "same"}, {"AC", c.second}, {"Z", "z"}});
    std::string bytes = Bytes("r.dsp");
    bytes[PositionOf("AC") + 10] = 'B';  // "AC" becomes a second "AB"
    dir.Put("r.dsp", bytes);
    Seen().reports.clear();
    RecordFile f = Reopen();
    Seen().reports.erase(Seen().reports.begin());  // "Damaged file. ..."
    EXPECT_EQ(Seen().reports, c.reports) << c.second;
    std::vector<std::string> names;
    for (const auto& e : Entries(f)) names.push_back(NameOf(e));
    EXPECT_EQ(names, c.names) << c.second;
    EXPECT_EQ(Load(f, "AB"), "same");
    EXPECT_EQ(Load(f, "AB3p"), c.second == "sane" ? "sane" : "<missing>");  // under its new name
    files::CloseRecordFile(f);
  }
}

TEST_F(RepairTest, APendingCopyIsTheRecordOnlyWhenNoLiveCopyIsLeft) {
  // A rewrite that stopped half way leaves a pending ("N") new copy beside the old one: the
  // old value while the old copy is live, wherever the pending copy lies; else the new one.
  struct Case {
    const char* what;
    char first, second;  // status of the first block ("old!") and of the second ("new!")
    std::string value;
  } cases[] = {
      {"pending behind the live copy", 'O', 'N', "old!"},
      {"pending before the live copy", 'N', 'O', "new!"},
      {"pending, the old copy dead", 'G', 'N', "new!"},
  };
  for (const Case& c : cases) {
    Abandoned({{"AB", "old!"}, {"AC", "new!"}, {"Z", "z"}});
    std::string bytes = Bytes("r.dsp");
    bytes[PositionOf("AC") + 10] = 'B';  // "AC" becomes a second copy of "AB"
    bytes[PositionOf("AB") + 8] = c.first;
    bytes[PositionOf("AC") + 8] = c.second;
    dir.Put("r.dsp", bytes);
    Seen().reports.clear();
    RecordFile f = Reopen();
    EXPECT_EQ(Seen().reports, std::vector<std::string>{"Damaged file. Will attempt to rebuild it"})
        << c.what;
    std::vector<std::string> names;
    for (const auto& e : Entries(f)) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "AB", ""})) << c.what;
    EXPECT_EQ(Load(f, "AB"), c.value) << c.what;
    files::CloseRecordFile(f);
    // The copy taken is live now: a second repair changes nothing.
    const std::string repaired = Bytes("r.dsp");
    f = Reopen();
    files::RepairRecordFile(f);
    files::CloseRecordFile(f);
    EXPECT_EQ(Bytes("r.dsp"), repaired) << c.what;
  }
}

TEST_F(RepairTest, DamagedRecordIsSkippedOrTruncatedAsAnswered) {
  struct Case {
    std::string answer;
    std::vector<std::string> names;
    bool shorter;
  } cases[] = {{"n", {"C", "A", ""}, false}, {"Y", {"A", ""}, true}};
  for (const Case& c : cases) {
    Abandoned({{"A", "a"}, {"B", "bbbbbbbb"}, {"C", "c"}});
    std::string bytes = Bytes("r.dsp");
    std::size_t bad = bytes.find("bbbb");
    bytes[bad] = '\xFD';
    bytes[bad + 1] = '\x01';
    dir.Put("r.dsp", bytes);
    console.Answer({c.answer});
    Seen().reports.clear();
    RecordFile f = Reopen();
    ASSERT_NE(f, nullptr);
    std::string at = std::to_string(bad);
    std::vector<std::string> expected = {"Damaged file. Will attempt to rebuild it",
                                         "\"\x01\": illegal character at " + std::to_string(bad + 1),
                                         at + "= file offset. This record has been corrupted: \"B\""};
    EXPECT_EQ(Seen().reports, expected) << c.answer;
    EXPECT_EQ(console.Questions(), 1);
    std::vector<std::string> names;
    for (const auto& e : Entries(f)) names.push_back(NameOf(e));
    EXPECT_EQ(names, c.names) << c.answer;
    EXPECT_EQ(Load(f, "A"), "a");
    EXPECT_EQ(Load(f, "C"), c.shorter ? "<missing>" : "c");
    EXPECT_EQ(f->dataEnd == static_cast<std::int32_t>(bad), c.shorter) << c.answer;
    files::CloseRecordFile(f);
    EXPECT_NE(console.Text().find("Do you want to truncate the file here? "), std::string::npos);
  }
}

TEST_F(RepairTest, ARecordWhoseEndIsNeverFoundIsReportedAsIrreparable) {
  // B's block runs on past the largest a record may have.
  Abandoned({{"A", "a"}, {"B", "b"}});
  std::string bytes = Bytes("r.dsp");
  dir.Put("r.dsp", bytes.substr(0, bytes.find("b\xFD\x45")) + std::string(70000, 'b'));
  console.Answer({"Y"});
  Seen().reports.clear();
  RecordFile f = Reopen();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Seen().reports.size(), 3u);
  EXPECT_EQ(Seen().reports[0], "Damaged file. Will attempt to rebuild it");
  EXPECT_EQ(Seen().reports[1], "NdxFile may be irreparably damaged");
  EXPECT_NE(Seen().reports[2].find("= file offset. This record has been corrupted: \"B\""),
            std::string::npos);
  EXPECT_EQ(console.Questions(), 1);
  EXPECT_EQ(Load(f, "A"), "a");
  EXPECT_EQ(Load(f, "B"), "<missing>");
  files::CloseRecordFile(f);
}

TEST_F(RepairTest, FileWithoutRecordsOrEndOfDataIsNotAnIndexedFile) {
  Abandoned({});
  std::string bytes = Bytes("r.dsp");
  dir.Put("r.dsp", bytes.substr(0, 25) + std::string(40, 'x'));
  RecordFile f = Reopen();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Seen().messages, std::vector<std::string>{"NotNdx"});
  EXPECT_EQ(lists::ListLength(f->index), 0);
  files::CloseRecordFile(f);
  f = Reopen();  // and the file checks out now
  EXPECT_EQ(Seen().reports.size(), 1u);
  files::CloseRecordFile(f);
}

TEST_F(RepairTest, CompactionClosesGaps) {
  struct Case {
    const char* what;
    bool reuse;  // the middle block is reused by a smaller record
  } cases[] = {{"free block", false}, {"capacity above used", true}};
  for (const Case& c : cases) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("c.dsp")), V(""));
    ASSERT_TRUE(Store(f, "A", std::string(40, 'a')));
    ASSERT_TRUE(Store(f, "B", std::string(60, 'b')));
    ASSERT_TRUE(Store(f, "C", std::string(40, 'c')));
    ASSERT_TRUE(files::DeleteRecord(f, V("B")));
    if (c.reuse) {
      ASSERT_TRUE(Store(f, "D", std::string(20, 'd')));
    }
    files::CloseRecordFile(f);
    std::size_t before = Bytes("c.dsp").size();
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
    auto old = Entries(f);
    files::CompactRecordFile(f);
    auto e = Entries(f);
    files::CloseRecordFile(f);
    std::size_t after = Bytes("c.dsp").size();
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
    EXPECT_EQ(Load(f, "A"), std::string(40, 'a')) << c.what;
    EXPECT_EQ(Load(f, "C"), std::string(40, 'c')) << c.what;
    if (c.reuse) {
      EXPECT_EQ(Load(f, "D"), std::string(20, 'd')) << c.what;
    }
    files::CloseRecordFile(f);
    for (const auto& x : e) EXPECT_EQ(x.capacity, x.used) << c.what << NameOf(x);
    std::int32_t gap = 0;
    for (const auto& x : old) gap += x.capacity - x.used;
    EXPECT_EQ(before - after, static_cast<std::size_t>(gap) + (c.reuse ? 0 : 28)) << c.what;
    EXPECT_EQ(e.size(), c.reuse ? 3u : 2u) << c.what;
  }
}

// A file without free space, free entries or spare capacity: the compaction leaves it and
// its index as they are, and the node array that a search built stays in step.
TEST_F(RepairTest, CompactionOfAFileWithNothingToMoveKeepsItsIndex) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("k.dsp")), V(""));
  for (const char* name : {"C", "A", "B"}) ASSERT_TRUE(Store(f, name, std::string(30, name[0])));
  files::CloseRecordFile(f);
  const std::string before = Bytes("k.dsp");
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("k.dsp"))));
  EXPECT_EQ(Load(f, "B"), std::string(30, 'B'));
  const auto entries = Entries(f);
  const platform::Address first = lists::FirstNode(f->index);
  files::CompactRecordFile(f);
  ASSERT_NE(f->fast, nullptr);
  EXPECT_TRUE(f->fast->Matches(f->index));
  EXPECT_EQ(lists::FirstNode(f->index), first);
  const auto after = Entries(f);
  ASSERT_EQ(after.size(), entries.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(NameOf(after[i]), NameOf(entries[i]));
    EXPECT_EQ(after[i].position, entries[i].position);
    EXPECT_EQ(after[i].capacity, entries[i].capacity);
  }
  EXPECT_EQ(Load(f, "C"), std::string(30, 'C'));
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("k.dsp"), before);
}

// An index whose entries overlap (a damaged or foreign file) must not make compaction move a
// record over one that it passed without moving.
TEST_F(RepairTest, CompactionMovesNothingOverARecordOfAnOverlappingIndex) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("o.dsp")), V(""));
  ASSERT_TRUE(Store(f, "A", std::string(40, 'a')));
  ASSERT_TRUE(Store(f, "B", std::string(60, 'b')));
  ASSERT_TRUE(Store(f, "C", std::string(40, 'c')));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("o.dsp"))));
  auto e = Entries(f);  // C, B, A
  ASSERT_EQ(NameOf(e[1]), "B");
  files::IndexEntry inside = e[1];
  inside.position = e[2].position + 4;  // B's entry points into A
  inside.used = inside.capacity = 20;
  files::ReplaceIndexEntry(f, 2, inside);
  files::CompactRecordFile(f);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("o.dsp"))));
  EXPECT_EQ(Load(f, "A"), std::string(40, 'a'));
  EXPECT_EQ(Load(f, "C"), std::string(40, 'c'));
  files::CloseRecordFile(f);
}

}  // namespace
