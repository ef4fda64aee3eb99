// The repair's new names for duplicates at every name length where the rule changes, and
// compaction where the only slack is at the first or the last place of the data area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/compact.h"
#include "files/record_index.h"
#include "files/repair.h"
#include "files/record_fixture.h"

namespace {

using namespace recordtest;
using files::RecordFile;

class RepairEdges : public RecordTest {
 protected:
  // A file of the given records, left marked "G" as when the program stops, in which the
  // block of the record named second then carries the name first.
  void Duplicated(const std::vector<std::string>& names, const std::string& first,
                  const std::string& second) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("r.dsp")), V(""));
    for (const std::string& n : names) ASSERT_TRUE(Store(f, n, n == second ? "second" : "value of " + n));
    std::int32_t at = -1;
    for (const auto& e : Entries(f))
      if (NameOf(e) == second) at = e.position;
    ASSERT_GE(at, 0);
    f->dirty = false;
    files::CloseRecordFile(f);
    std::string bytes = Bytes("r.dsp");
    ASSERT_EQ(first.size(), second.size());
    bytes.replace(static_cast<std::size_t>(at) + 9, first.size(), first);
    dir.Put("r.dsp", bytes);
  }
  std::vector<std::string> Names(RecordFile f) {
    std::vector<std::string> names;
    for (const auto& e : Entries(f))
      if (!NameOf(e).empty()) names.push_back(NameOf(e));
    return names;
  }
};

std::string Dup(const std::string& name) {
  return name + ": Duplicate RecName found. Will try to make it unique";
}
std::string Trying(const std::string& name) {
  return "Trying \"" + name + "\".  Please note new name";
}

TEST_F(RepairEdges, ADuplicateGetsTheClockByTheLengthOfItsName) {
  // The clock reads " 3:07:09:45p": "3070945p" without its colons and blanks.
  struct Case {
    std::string name;
    std::string renamed;
  } cases[] = {
      {"A", "A3p"},
      {std::string(17, 'n'), std::string(17, 'n') + "3p"},  // the longest that keeps its name
      {std::string(18, 'n'), "3070945p"},
      {std::string(19, 'n'), "3070945p"},
      {std::string(20, 'n'), "3070945p"},
  };
  for (const Case& c : cases) {
    std::string other = c.name;
    other.back() = 'o';
    Duplicated({c.name, other, "ZZ"}, c.name, other);
    Seen().reports.clear();
    RecordFile f = nullptr;
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("r.dsp"))));
    const std::vector<std::string> reports = {"Damaged file. Will attempt to rebuild it", Dup(c.name),
                                              Trying(c.renamed)};
    EXPECT_EQ(Seen().reports, reports) << c.name.size();
    EXPECT_EQ(Load(f, c.renamed), "second") << c.name.size();
    EXPECT_EQ(Load(f, c.name), "value of " + c.name) << c.name.size();
    EXPECT_EQ(Names(f).size(), 3u) << c.name.size();
    files::CloseRecordFile(f);
  }
}

TEST_F(RepairEdges, ANewNameThatIsTakenIsMadeUniqueOnceMore) {
  // The first try is taken by a record before it; its 19 characters are past the limit, so
  // the second try is the clock alone.
  const std::string name(17, 'n');
  std::string other = name;
  other.back() = 'o';
  Duplicated({name + "3p", name, other}, name, other);
  Seen().reports.clear();
  RecordFile f = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("r.dsp"))));
  const std::vector<std::string> reports = {"Damaged file. Will attempt to rebuild it", Dup(name),
                                            Trying(name + "3p"), Trying("3070945p")};
  EXPECT_EQ(Seen().reports, reports);
  EXPECT_EQ(Load(f, "3070945p"), "second");
  EXPECT_EQ(Load(f, name + "3p"), "value of " + name + "3p");
  files::CloseRecordFile(f);
}

TEST_F(RepairEdges, AClockThatGivesTheSameNameAgainGivesACounter) {
  // A clock text of 20 characters or more is the whole new name of a long name: for a name
  // that is that text already, a counter takes the last place, 0 first, which gives the
  // name once more, then 1.
  files::RepairClock = [](text::CharsRef t) { text::Assign(text::CharsView("12:34:56:78:90:12:34:56:78:90x"), t); };
  const std::string clock = "12345678901234567890";  // the text cut to 20
  std::string other = clock;
  other.back() = 'o';
  Duplicated({clock, other}, clock, other);
  Seen().reports.clear();
  RecordFile f = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("r.dsp"))));
  const std::string counted = clock.substr(0, 19) + "1";
  const std::vector<std::string> reports = {"Damaged file. Will attempt to rebuild it", Dup(clock),
                                            Trying(counted)};
  EXPECT_EQ(Seen().reports, reports);
  EXPECT_EQ(Load(f, counted), "second");
  files::CloseRecordFile(f);
}

class CompactEdges : public RecordTest {
 protected:
  std::size_t Length() { return Bytes("c.dsp").size(); }
};

TEST_F(CompactEdges, TheOnlySlackAtTheFirstOrTheLastPlaceGoesAndStaysGoneAfterReopening) {
  const std::string a(40, 'a'), b(50, 'b'), c(60, 'c');
  struct Case {
    const char* what;
    const char* deleted;    // a record deleted, or null
    const char* shrunk;     // a record rewritten in place with less bytes, or null
    std::size_t less;       // how many less
  } cases[] = {
      {"the last record holds 20 bytes less than its place", nullptr, "C", 20},
      {"the last record holds 1 byte less than its place", nullptr, "C", 1},
      {"the first record holds 20 bytes less than its place", nullptr, "A", 20},
      {"the first record holds 1 byte less than its place", nullptr, "A", 1},
      {"the last block is free", "C", nullptr, 0},
      {"the first block is free", "A", nullptr, 0},
      {"no slack at all", nullptr, nullptr, 0},
  };
  for (const Case& k : cases) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("c.dsp")), V(""));
    ASSERT_TRUE(Store(f, "A", a));
    ASSERT_TRUE(Store(f, "B", b));
    ASSERT_TRUE(Store(f, "C", c));
    // The file loses the block of a deleted record and its entry, or the bytes a record
    // rewritten in its place no longer uses.
    std::size_t saved = 0;
    for (const auto& e : Entries(f))
      if (k.deleted != nullptr && NameOf(e) == k.deleted) saved = e.capacity + 28u;
    if (k.shrunk != nullptr) saved = k.less;
    if (k.deleted != nullptr) {
      ASSERT_TRUE(files::DeleteRecord(f, V(k.deleted)));
    }
    if (k.shrunk != nullptr) {
      ASSERT_TRUE(Store(f, k.shrunk, std::string((*k.shrunk == 'A' ? 40 : 60) - k.less, *k.shrunk + 32)));
    }
    files::CloseRecordFile(f);
    const std::string before = Bytes("c.dsp");
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
    files::CompactRecordFile(f);
    files::CloseRecordFile(f);
    const std::string after = Bytes("c.dsp");
    EXPECT_EQ(before.size() - after.size(), saved) << k.what;
    if (saved == 0) {
      EXPECT_EQ(after, before) << k.what;
    }
    Seen().reports.clear();
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
    EXPECT_EQ(Seen().reports, std::vector<std::string>{}) << k.what;
    for (const auto& e : Entries(f)) {
      EXPECT_EQ(e.capacity, e.used) << k.what << " " << NameOf(e);
      EXPECT_FALSE(NameOf(e).empty()) << k.what;
    }
    auto expect = [&](const std::string& name, const std::string& value) {
      if (k.deleted != nullptr && name == k.deleted) {
        EXPECT_EQ(Load(f, name), "<missing>") << k.what;
      } else if (k.shrunk != nullptr && name == k.shrunk) {
        EXPECT_EQ(Load(f, name), std::string(value.size() - k.less, *k.shrunk + 32)) << k.what;
      } else {
        EXPECT_EQ(Load(f, name), value) << k.what << " " << name;
      }
    };
    expect("A", a);
    expect("B", b);
    expect("C", c);
    // The data end stands right behind the last record.
    std::int32_t end = 0;
    for (const auto& e : Entries(f)) end = std::max(end, e.position + e.used);
    EXPECT_EQ(f->dataEnd, end) << k.what;
    files::CloseRecordFile(f);
    EXPECT_EQ(Bytes("c.dsp"), after) << k.what << ": reopening changed the file";
  }
}

// The last record's used bytes are checked before the data end moves back over what lies
// behind them, even when that is a single byte: an entry one byte short would lose the
// record's last byte to the end-of-data marker.
TEST_F(CompactEdges, ALastEntryOneByteShortIsDamageNotAByteToGiveBack) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("c.dsp")), V(""));
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(Store(f, name, std::string(30, name[0])));
  auto e = Entries(f);  // C, B, A: C is the last block
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
  e[0].used -= 1;
  e[0].capacity -= 1;
  files::ReplaceIndexEntry(f, 1, e[0]);
  Seen().reports.clear();
  files::CompactRecordFile(f);
  EXPECT_EQ(Seen().reports, std::vector<std::string>{"Damaged file. Will attempt to rebuild it"});
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("c.dsp"))));
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(Load(f, name), std::string(30, name[0])) << name;
  files::CloseRecordFile(f);
}

}  // namespace
