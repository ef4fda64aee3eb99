// Damaged files, one per kind of damage: each is written into through the record writer
// (new records, a record rewritten in place and one that grows, a delete, compaction), and
// then checked entry by entry: every record intact before the run reads back, nothing is
// invented, and the file ends without a structural fault (it opens clean, and a repair of it
// changes nothing).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/compact.h"
#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_fixture.h"
#include "fixtures/hook_guard.h"

namespace {

using namespace recordtest;
using files::RecordFile;

// A record's values in the element notation: what it holds, byte for byte.
std::string Snapshot(RecordFile& f, const std::string& name) {
  if (!files::GetRecord(f, V(name))) return "<missing>";
  std::vector<std::uint8_t> out(files::EncodedLength(f->currentRecord));
  files::EncodeBlock(f->currentRecord, out.data());
  return std::string(out.begin(), out.end());
}

lists::List Strings(const std::vector<std::string>& items) {
  lists::List l = 0;
  lists::NewList(l);
  for (const std::string& s : items) lists::Insert(V(s), lists::kString, l, 0xFFFF);
  return l;
}

// A record holding "n1", two links whose lists begin with the strings "ORDER" and "GONE",
// and "n2".
bool StoreNested(RecordFile& f, const std::string& name) {
  lists::List l = Strings({"n1"});
  for (const char* link : {"ORDER", "GONE"}) {
    lists::List child = Strings({link, "to"});
    lists::InsertBlock(&child, 4, lists::kSubList, l, 0xFFFF);
  }
  lists::Insert(V("n2"), lists::kString, l, 0xFFFF);
  return files::PutField(f, V(name), V("RECORD"), lists::kSubList, &l, sizeof l) &&
         files::WriteRecord(f, V(name));
}

std::uint32_t Le(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

void PutLe(std::string& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Offset of the index entry named name in a file's bytes.
std::size_t EntryAt(const std::string& b, const std::string& name) {
  std::size_t dataEnd = Le(b, b.size() - 4, 4);
  for (std::size_t at = dataEnd + 2; at + 28 <= b.size() - 4; at += 28)
    if (std::string(b.c_str() + at, strnlen(b.c_str() + at, 20)) == name) return at;
  ADD_FAILURE() << "no entry " << name;
  return 0;
}

std::size_t BlockAt(const std::string& b, const std::string& name) {
  return Le(b, EntryAt(b, name) + 20, 4);
}

const std::string kFdName("Z\xFDZ", 3);
const std::string kFdEndName("Y\xFD\x58Y", 4);

class DamagedFilesTest : public RecordTest {
 protected:
  // The file before the damage: records A to F, a record "CXY" whose name the legacy cases
  // change, the nested record "N", and the free block of a deleted record "DEL" right behind C.
  std::string Base() {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("d.dsp")), V(""));
    for (const char* name : {"A", "B", "C", "DEL", "CXY", "D", "N", "E", "F"}) {
      if (std::string(name) == "N") {
        EXPECT_TRUE(StoreNested(f, name));
        continue;
      }
      std::string value = std::string(name) + std::string(40 + 10 * name[0] % 50, name[0]);
      value[3] = '\xFD';  // every value holds an escaped byte
      EXPECT_TRUE(Store(f, name, value));
    }
    EXPECT_TRUE(files::DeleteRecord(f, V("DEL")));
    files::CloseRecordFile(f);
    std::string bytes = Bytes("d.dsp");
    before.clear();
    dir.Put("d.dsp", bytes);
    EXPECT_TRUE(files::OpenRecordFile(f, V(Path("d.dsp"))));
    for (const char* name : {"A", "B", "C", "CXY", "D", "N", "E", "F"}) before[name] = Snapshot(f, name);
    f->dirty = false;
    files::CloseRecordFile(f);
    return bytes;
  }

  // The run: a new record (it goes into the free block behind C), C rewritten in place, B
  // grown (it moves), E deleted, two records whose names hold 0FDh, compaction, close.
  // repairedAtOpen tells whether the open already handed the file to the repair.
  void Run(std::map<std::string, std::string>& expect, bool& repairedAtOpen) {
    RecordFile f = nullptr;
    Seen().reports.clear();
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("d.dsp"))));
    repairedAtOpen = Repairs() > 0;
    const std::vector<std::pair<std::string, std::string>> stores = {
        {"NEW", std::string(30, 'w')},
        {"C", std::string(before["C"].size() - 20, 'c')},
        {"B", std::string(300, 'b')},
        {kFdName, "fd in the name"},
        {kFdEndName, "fd 58 in the name"},
    };
    for (const auto& [name, value] : stores) {
      ASSERT_TRUE(Store(f, name, value)) << name;
      expect[name] = Snapshot(f, name);
    }
    ASSERT_TRUE(files::DeleteRecord(f, V("E")));
    expect.erase("E");
    files::CompactRecordFile(f);
    files::CloseRecordFile(f);
  }

  // Entry by entry: what the run left must be exactly expect.
  std::vector<std::string> Check(const std::map<std::string, std::string>& expect) {
    std::vector<std::string> problems;
    int damage = 0;
    static int* counter;
    counter = &damage;
    vbtest::HookGuard keepFileDamage(files::FileDamage, [](RecordFile&) { ++*counter; });
    RecordFile f = nullptr;
    if (!files::OpenRecordFile(f, V(Path("d.dsp")))) return {"the file does not open"};
    std::set<std::string> indexed;
    for (const auto& e : Entries(f)) {
      std::string name = NameOf(e);
      if (name.empty()) continue;
      indexed.insert(name);
      if (expect.count(name) == 0) problems.push_back("invented record " + name);
    }
    for (const auto& [name, value] : expect) {
      if (indexed.count(name) == 0) problems.push_back("lost record " + name);
      else if (Snapshot(f, name) != value) problems.push_back(name + " reads other bytes");
    }
    if (damage != 0) problems.push_back("the index does not check out");
    // No end-of-data marker stands inside the data area: a record's block never holds one.
    std::string bytes = Bytes("d.dsp");
    std::size_t dataEnd = Le(bytes, bytes.size() - 4, 4);
    if (bytes.find("\xFD\x58") != dataEnd) problems.push_back("an end-of-data marker inside a block");
    if (bytes[10] != 'O') problems.push_back("the file is not marked clean");
    files::InitRepair();
    files::RepairClock = FixedClock;
    files::RepairRecordFile(f);
    files::CloseRecordFile(f);
    if (Bytes("d.dsp") != bytes) problems.push_back("a repair changes the file");
    return problems;
  }

  static int Repairs() {
    int n = 0;
    for (const std::string& r : Seen().reports) n += r == "Damaged file. Will attempt to rebuild it";
    return n;
  }

  std::map<std::string, std::string> before;
};

TEST_F(DamagedFilesTest, EveryIntactRecordSurvivesARunOverTheDamage) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<std::string> lost;  // records the damage itself destroyed
    bool atOpen = true;             // the open finds it; otherwise the first access does
  };
  const std::vector<Case> cases = {
      {"no damage", [](std::string&) {}, {}, false},
      {"capacity FFFF", [](std::string& b) { PutLe(b, EntryAt(b, "C") + 26, 0xFFFF, 2); }, {}},
      {"used size 1", [](std::string& b) { PutLe(b, EntryAt(b, "D") + 24, 1, 2); }, {}},
      {"position into the header", [](std::string& b) { PutLe(b, EntryAt(b, "C") + 20, 4, 4); }, {}},
      {"header length one bit short", [](std::string& b) { b[0] ^= 1; }, {}},
      {"header length one bit long", [](std::string& b) { b[0] ^= 0x20; }, {}},
      {"header length past the end", [](std::string& b) { b[1] ^= 0x40; }, {}},
      {"entry running into free space",
       [](std::string& b) {
         std::size_t c = EntryAt(b, "C");
         PutLe(b, c + 26, Le(b, c + 26, 2) + 8, 2);
       },
       {}},
      {"entries overlapping a record",
       [](std::string& b) { PutLe(b, EntryAt(b, "F") + 20, BlockAt(b, "E") + 6, 4); }, {}},
      {"entries out of order",
       [](std::string& b) {
         std::size_t d = EntryAt(b, "D"), e = EntryAt(b, "E");
         std::string t = b.substr(d, 28);
         b.replace(d, 28, b.substr(e, 28));
         b.replace(e, 28, t);
       },
       {}},
      {"free entry before a named one",
       [](std::string& b) {
         std::size_t a = EntryAt(b, "A"), free = a + 28;
         std::string t = b.substr(a, 28);
         b.replace(a, 28, b.substr(free, 28));
         b.replace(free, 28, t);
       },
       {}},
      {"block of another name at the position",
       [](std::string& b) {
         std::size_t c = EntryAt(b, "C"), x = EntryAt(b, "CXY");
         std::string t = b.substr(c + 20, 8);
         b.replace(c + 20, 8, b.substr(x + 20, 8));
         b.replace(x + 20, 8, t);
       },
       {},
       false},
      {"used size short of the block",
       [](std::string& b) {
         std::size_t a = EntryAt(b, "A");
         PutLe(b, a + 24, Le(b, a + 24, 2) - 10, 2);
       },
       {},
       false},
      // Files of a writer that did not escape names: the block with such a name is damaged
      // and becomes free space; the records behind it stay.
      {"stored name holding FD",
       [](std::string& b) {
         b[BlockAt(b, "CXY") + 10] = '\xFD';
         b[10] = 'G';
       },
       {"CXY"}},
      {"stored name holding FD 58",
       [](std::string& b) {
         std::size_t at = BlockAt(b, "CXY");
         b[at + 10] = '\xFD';
         b[at + 11] = 'X';
         b[10] = 'G';
       },
       {"CXY"}},
      {"bytes between the elements of a record",
       [](std::string& b) {
         b[BlockAt(b, "D") + 13] = '\0';  // the value's begin marker loses its 0FDh
         b[10] = 'G';
       },
       {"D"}},
      // The record found behind a damaged one is followed by a record whose opening is
      // damaged too: it stays a record start.
      {"record between two damaged ones",
       [](std::string& b) {
         std::size_t d = BlockAt(b, "D");
         b[d + Le(b, EntryAt(b, "D") + 24, 2) - 1] = 'D';  // D never closes
         b[BlockAt(b, "F") + 4] = '\x06';                  // F's name element loses its opening
         b[10] = 'G';
       },
       {"D", "F"}},
      {"nested lists starting with O and G, damaged record",
       [](std::string& b) {
         std::size_t at = b.find("n1", BlockAt(b, "N"));
         b[at] = '\xFD';
         b[10] = 'G';
       },
       {"N"}},
      {"nested lists starting with O and G, record that never closes",
       [](std::string& b) {
         std::size_t at = BlockAt(b, "N") + Le(b, EntryAt(b, "N") + 24, 2) - 1;
         b[at] = 'D';  // its last end marker becomes FD 44
         b[10] = 'G';
       },
       {"N"}},
      // The file's edges: cut inside the index, inside the trailer, inside the last record;
      // a trailer that points past the file or at offset 0.
      {"index cut inside an entry",
       [](std::string& b) { b.resize(EntryAt(b, "C") + 10); }, {}},
      {"trailer cut short", [](std::string& b) { b.resize(b.size() - 2); }, {}},
      {"cut inside the last record",
       [](std::string& b) { b.resize(BlockAt(b, "F") + 20); }, {"F"}},
      {"data end past the file",
       [](std::string& b) { PutLe(b, b.size() - 4, static_cast<std::uint32_t>(b.size()), 4); }, {}},
      {"data end 0", [](std::string& b) { PutLe(b, b.size() - 4, 0, 4); }, {}},
      {"a record's last end marker changed, in a file closed cleanly",
       [](std::string& b) {
         b[BlockAt(b, "D") + Le(b, EntryAt(b, "D") + 24, 2) - 1] = 'D';  // FD 44
       },
       {"D"},
       false},
  };
  const std::string base = Base();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = base;
    c.damage(bytes);
    dir.Put("d.dsp", bytes);
    files::InitRepair();
    files::RepairClock = FixedClock;
    std::map<std::string, std::string> expect = before;
    for (const std::string& name : c.lost) expect.erase(name);
    bool repairedAtOpen = false;
    Run(expect, repairedAtOpen);
    EXPECT_EQ(repairedAtOpen, c.atOpen);
    if (std::string(c.what) != "no damage") {
      EXPECT_EQ(Repairs(), 1);  // once, at the open or at the first access
    }
    for (const std::string& problem : Check(expect)) ADD_FAILURE() << problem;
  }
}

// A name holding 0FDh is stored escaped in its block, so the block stays valid; a file
// without such names is written exactly as before.
TEST_F(DamagedFilesTest, NamesAreEscapedInTheirBlocks) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("n.dsp")), V(""));
  ASSERT_TRUE(Store(f, kFdEndName, "v", -2));
  files::CloseRecordFile(f);
  std::string bytes = Bytes("n.dsp");
  EXPECT_NE(bytes.find(std::string("OY\xFD\x52\x58Y\0", 7)), std::string::npos);
  EXPECT_EQ(bytes.find("\xFD\x58"), Le(bytes, bytes.size() - 4, 4));
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("n.dsp"))));
  EXPECT_EQ(Load(f, kFdEndName), std::string("v\0", 2));
  files::RepairRecordFile(f);
  EXPECT_EQ(Load(f, kFdEndName), std::string("v\0", 2));
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("n.dsp"), bytes);
  EXPECT_TRUE(Seen().reports.empty());
}

// Compaction of a file whose last record's used length is short of its block, with no record
// read before: the record stands, and the data end is not put inside its block.
TEST_F(DamagedFilesTest, CompactionChecksTheLastRecordBeforeTheDataEndMovesOverIt) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("s.dsp")), V(""));
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(Store(f, name, std::string(50, name[0])));
  files::CloseRecordFile(f);
  std::string bytes = Bytes("s.dsp");
  std::size_t entry = EntryAt(bytes, "C");
  PutLe(bytes, entry + 24, Le(bytes, entry + 24, 2) - 2, 2);
  dir.Put("s.dsp", bytes);
  files::InitRepair();
  files::RepairClock = FixedClock;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("s.dsp"))));
  files::CompactRecordFile(f);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("s.dsp"))));
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(Load(f, name), std::string(50, name[0])) << name;
  f->dirty = false;
  files::CloseRecordFile(f);
}

// The reader takes a record's block as whole only when it decodes and also ends with the end
// marker: a changed last byte is damage at the first access, every other record still reads.
TEST_F(DamagedFilesTest, ABlockWhoseLastMarkerChangedIsDamageAtTheFirstAccess) {
  std::string bytes = Base();
  bytes[BlockAt(bytes, "D") + Le(bytes, EntryAt(bytes, "D") + 24, 2) - 1] = 'D';  // FD 44
  dir.Put("d.dsp", bytes);
  static int damage;
  damage = 0;
  vbtest::HookGuard keepFileDamage(files::FileDamage, [](RecordFile&) { ++damage; });
  RecordFile f = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("d.dsp"))));
  EXPECT_EQ(Snapshot(f, "C"), before["C"]);
  EXPECT_EQ(damage, 0);
  EXPECT_FALSE(files::GetRecord(f, V("D")));
  EXPECT_EQ(damage, 1);
  f->dirty = false;
  files::CloseRecordFile(f);
}

}  // namespace

namespace {

void Poke(const std::string& path, std::size_t at, char byte) {
  std::FILE* fp = std::fopen(path.c_str(), "r+b");
  std::fseek(fp, static_cast<long>(at), SEEK_SET);
  std::fputc(byte, fp);
  std::fclose(fp);
}

// A record whose copy turns out unreadable after the index was rebuilt once: a store of it
// goes elsewhere, its old extent becomes free space, and no other record is touched.
TEST_F(DamagedFilesTest, StoreOverAnUnreadableCopyGoesElsewhere) {
  std::string bytes = Base();
  bytes[10] = 'G';  // the open rebuilds the index: the file-damage handler has run
  dir.Put("d.dsp", bytes);
  RecordFile f = nullptr;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("d.dsp"))));
  std::int32_t old = -1;
  for (const auto& e : Entries(f))
    if (NameOf(e) == "C") old = e.position;
  ASSERT_GT(old, 0);
  Poke(Path("d.dsp"), static_cast<std::size_t>(old) + 18, '\xFD');  // C's value breaks
  EXPECT_EQ(Snapshot(f, "C"), "<missing>");
  ASSERT_TRUE(Store(f, "C", "new C"));
  for (const auto& e : Entries(f)) {
    if (NameOf(e) == "C") {
      EXPECT_NE(e.position, old);
    }
    if (e.position == old) {
      EXPECT_EQ(NameOf(e), "");  // the old extent is free
    }
  }
  files::CloseRecordFile(f);
  std::map<std::string, std::string> expect = before;
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("d.dsp"))));
  expect["C"] = Snapshot(f, "C");
  EXPECT_EQ(Load(f, "C"), "new C");
  f->dirty = false;
  files::CloseRecordFile(f);
  for (const std::string& problem : Check(expect)) ADD_FAILURE() << problem;
  // The broken old copy was marked dead: the repair of the check passed over it unasked.
  EXPECT_EQ(console.Questions(), 0);
}

// The extents of a large index, in any order of their positions: touching ones check out,
// one byte of overlap anywhere does not.
TEST(LargeIndexCheck, AnyOverlapIsFound) {
  files::InitRecordFile();
  constexpr int kEntries = 3000;
  std::vector<files::IndexEntry> entries(kEntries);
  std::vector<int> slot(kEntries);  // where entry i's extent lies among the extents
  for (int i = 0; i < kEntries; ++i) slot[i] = static_cast<int>((i * 7919L) % kEntries);
  for (int i = 0; i < kEntries; ++i) {
    files::IndexEntry& e = entries[i];
    std::snprintf(e.name, sizeof e.name, "%08d", kEntries - i);  // descending
    e.capacity = 24 + slot[i] % 7;
    e.used = 22;  // the smallest block of an 8-character name
  }
  std::vector<std::int32_t> start(kEntries + 1, 100);
  std::vector<int> at(kEntries);
  for (int i = 0; i < kEntries; ++i) at[slot[i]] = i;
  for (int k = 0; k < kEntries; ++k) start[k + 1] = start[k] + entries[at[k]].capacity;
  for (int i = 0; i < kEntries; ++i) entries[i].position = start[slot[i]];
  const std::int32_t end = start[kEntries];
  EXPECT_TRUE(files::EntriesCheckOut(entries, 100, end));
  for (int k : {1, 255, 256, 1500, kEntries - 1}) {
    files::IndexEntry& e = entries[at[k]];
    e.position -= 1;  // into the extent before it
    EXPECT_FALSE(files::EntriesCheckOut(entries, 100, end)) << k;
    e.position += 1;
  }
}

}  // namespace
