// The record file writer and reader: the bytes on disk, rewrites, deletes, names, the
// structure definition, and the checks made when a file is opened.
#include "files/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/compact.h"
#include "files/record_check.h"
#include "files/record_codec.h"
#include "files/record_file.h"
#include "files/record_index.h"
#include "files/record_fixture.h"
#include "fixtures/hook_guard.h"
#include "platform/dos_files_faults.h"

namespace {

using namespace recordtest;
using files::RecordFile;

std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
    out += ' ';
  }
  return out;
}

std::string Le32(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

using RecordFileTest = RecordTest;

TEST_F(RecordFileTest, ExampleFileIsByteForByte) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("ex.dsp")), V(""));
  ASSERT_NE(f, nullptr);
  const std::string header = std::string("\x17\x00", 2) + "\xFD\x42\xFF\xFF\xFD\x42\xFE\xFF" +
                             "GSTRUCTURE" + std::string(1, '\0') + "\xFD\x45\xFD\x45";
  // An open file is what the DOS services say it is; as on DOS, the host's copy is the same
  // once it is committed (until then it may run on with zeros written ahead).
  support::CommitFile(f->handle);
  EXPECT_EQ(Hex(Bytes("ex.dsp")), Hex(header + "\xFD\x58" + Le32(25)));

  ASSERT_TRUE(Store(f, "RepVers", "1.5a", -2));
  files::CloseRecordFile(f);
  EXPECT_EQ(f, nullptr);
  std::string expected = header;
  expected[10] = 'O';
  expected += std::string("\xFD\x42\xFF\xFF\xFD\x42\xFE\xFF") + "ORepVers" + std::string(1, '\0') +
              "\xFD\x45" + "\xFD\x42\xFE\xFF" + "1.5a" + std::string(1, '\0') + "\xFD\x45" +
              "\xFD\x45" + "\xFD\x58" + "RepVers" + std::string(13, '\0') + Le32(25) +
              std::string("\x20\x00\x20\x00", 4) + Le32(57);
  ASSERT_EQ(expected.size(), 91u);
  EXPECT_EQ(Hex(Bytes("ex.dsp")), Hex(expected));
  EXPECT_TRUE(Seen().messages.empty());
  EXPECT_TRUE(Seen().reports.empty());
}

TEST_F(RecordFileTest, ValuesRoundTripThroughEscapes) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("esc.dsp")), V(""));
  const std::string values[] = {"plain", std::string("\xFD", 1), std::string("a\xFD\x45\xFD\x42z"),
                                std::string("\xFD\x58\x00\xFD", 4), std::string(3000, '\xFD')};
  for (std::size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(Store(f, "v" + std::to_string(i), values[i]));
  // Escaped, a value may outgrow the largest block: it is refused and nothing is written.
  const std::string before = Bytes("esc.dsp");
  EXPECT_FALSE(Store(f, "big", std::string(40000, '\xFD')));
  EXPECT_EQ(Seen().reports, std::vector<std::string>{"big: record too long to be stored"});
  EXPECT_EQ(Bytes("esc.dsp"), before);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("esc.dsp"))));
  EXPECT_EQ(Load(f, "big"), "<missing>");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(Load(f, "v" + std::to_string(i)), values[i]) << i;
    std::string n = "v" + std::to_string(i);
    char key[21] = {};
    n.copy(key, 20);
    std::int32_t pos = 0;
    std::uint16_t used = 0, cap = 0;
    ASSERT_TRUE(files::FindRecord(f, key, pos, used, cap));
    std::size_t marks = std::count(values[i].begin(), values[i].end(), '\xFD');
    EXPECT_EQ(used, 6u + (6 + 1 + n.size() + 1) + 6 + values[i].size() + marks) << i;
  }
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("esc.dsp").find(std::string("\xFD\x52", 2)) != std::string::npos, true);
}

// A block of exactly the largest length is stored, one byte more is refused; a mark counts
// with its escape. Record "edge" takes 24 bytes around its value's escaped bytes.
TEST_F(RecordFileTest, TheLargestBlockIsStoredAndOneByteMoreIsRefused) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("edge.dsp")), V(""));
  struct Case {
    std::size_t size;
    bool marked;  // its last byte is 0FDh
    bool stored;
  } cases[] = {
      {65511, false, true}, {65512, false, false}, {65510, true, true}, {65511, true, false}};
  for (const Case& c : cases) {
    Seen().reports.clear();
    std::string value(c.size, 'v');
    if (c.marked) value.back() = '\xFD';
    EXPECT_EQ(Store(f, "edge", value), c.stored) << c.size;
    EXPECT_EQ(Seen().reports.empty(), c.stored) << c.size;
    char key[21] = "edge";
    std::int32_t pos = 0;
    std::uint16_t used = 0, cap = 0;
    ASSERT_EQ(files::FindRecord(f, key, pos, used, cap), c.stored) << c.size;
    if (c.stored) {
      EXPECT_EQ(used, 65535u);
      EXPECT_TRUE(Load(f, "edge") == value) << c.size;
      EXPECT_TRUE(files::DeleteRecord(f, V("edge")));
    }
  }
  files::CloseRecordFile(f);
}

// A block encoded within a limit takes exactly its length when that is within the limit,
// and writes no byte past the limit when it is not.
TEST_F(RecordFileTest, EncodingWithinALimitWritesNothingPastIt) {
  lists::List l = 0;
  lists::NewList(l);
  const std::string marks(100, '\xFD');  // 200 bytes once escaped
  lists::InsertBlock(marks.data(), 100, 7, l, 1);
  constexpr std::uint32_t kLength = 4 + 4 + 200 + 2 + 2;
  for (std::uint32_t limit = kLength - 12; limit <= kLength + 2; ++limit) {
    std::vector<std::uint8_t> out(kLength + 16, 0xAA);
    std::uint32_t n = files::EncodeBlockWithin(l, out.data(), limit, 0, V(""));
    EXPECT_EQ(n, limit >= kLength ? kLength : limit + 1) << limit;
    for (std::size_t i = std::min(limit, kLength); i < out.size(); ++i)
      ASSERT_EQ(out[i], 0xAA) << limit << " " << i;
    if (limit >= kLength) {
      std::vector<std::uint8_t> whole(files::EncodedLength(l));
      files::EncodeBlock(l, whole.data());
      EXPECT_TRUE(std::equal(whole.begin(), whole.end(), out.begin())) << limit;
    }
  }
  lists::DisposeList(l);
}

// A whole record given as one value replaces a blank record when the template is not longer
// than one element more; the current record is then that value alone.
TEST_F(RecordFileTest, AWholeRecordOfOneValueReplacesTheTemplateAlone) {
  struct Case {
    const char* definition;
    std::uint16_t templateLength;
    bool taken;
  } cases[] = {{"", 0, true}, {"name", 1, true}, {"name, phone", 2, true},
               {"name, address{street,city}, phone", 3, false}};
  for (const Case& c : cases) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("whole.dsp")), V(c.definition));
    ASSERT_NE(f, nullptr);
    const std::string value = "one value";
    EXPECT_EQ(files::PutField(f, V("Ann"), V("record"), 7, value.data(),
                              static_cast<std::uint16_t>(value.size())),
              c.taken)
        << c.definition;
    // Without a structure the value waits as bytes until the record is asked for as a list.
    ASSERT_TRUE(files::GetRecord(f, V("Ann"))) << c.definition;
    ASSERT_EQ(lists::ListLength(f->currentRecord), c.taken ? 1 : c.templateLength) << c.definition;
    if (c.taken) {
      platform::Address a = 0;
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
      EXPECT_EQ(std::string(static_cast<const char*>(platform::Ptr(a)), size), value);
      EXPECT_EQ(kind, 7);
      ASSERT_TRUE(files::WriteRecord(f, V("Ann")));
      EXPECT_FALSE(lists::IsList(f->currentRecord));
      EXPECT_EQ(Load(f, "Ann"), value);
    }
    files::CloseRecordFile(f);
  }
}

// In a file without a structure a whole record of one value waits as its bytes and is
// written from them. Every kind of such value, put again before it is written, dropped for
// another record, stored over an older copy, or with the file flushed, compacted or another
// record read before it is written, gives the file the bytes of the same values written from
// the record's list (which GetRecord makes of them), with the same answers.
TEST_F(RecordFileTest, AValueHeldAsBytesIsWrittenAsFromItsList) {
  enum Between { kNothing, kFlush, kDeleteIt, kCompact, kReadOther };
  struct Put {
    const char* name;
    std::int16_t kind;
    std::string value;
    bool write;  // WriteRecord follows
    Between between = kNothing;
    std::size_t unseen = 0;  // the last bytes of value lie behind the size given
  };
  const std::string marked = std::string("a\xFD") + std::string(700, 'b') + "\xFD";
  const std::vector<Put> puts = {
      {"plain", 7, std::string(3000, 'p'), true},
      {"marks", 7, marked, true},
      {"\xFDname", -5, "x", true},
      {"empty", 7, "", true},
      {"string", lists::kString, std::string("abc\0def", 7), true},
      {"nozero", lists::kString, "ghi", true},
      {"cut", lists::kString, "jklX", true, kNothing, 1},  // no 0 byte behind its characters
      {"nothing", lists::kString, "", true},
      {"twice", 7, "first", false},
      {"twice", 7, "second, longer", true},
      {"dropped", 7, "never written", false},
      {"plain", 7, "shorter now", true},   // over its stored copy, in place
      {"marks", 7, marked + marked, true}, // longer: moves
      {"flushed", 7, "after a flush", true, kFlush},
      {"deleted", 7, "not stored yet", true, kDeleteIt},
      {"compacted", 7, std::string(900, 'c'), true, kCompact},
      {"forgotten", 7, "another record read", true, kReadOther},
      {"huge", 7, std::string(65512, 'h'), true},  // one byte too long to be stored
  };
  for (bool asList : {false, true}) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path(asList ? "list.dsp" : "held.dsp")), V(""));
    ASSERT_NE(f, nullptr);
    for (const Put& p : puts) {
      SCOPED_TRACE(testing::Message() << p.name << (asList ? " from the list" : " held"));
      Seen().reports.clear();
      ASSERT_TRUE(files::PutField(f, V(p.name), V("RECORD"), p.kind, p.value.data(),
                                  static_cast<std::uint16_t>(p.value.size() - p.unseen)));
      if (asList) {
        ASSERT_TRUE(files::GetRecord(f, V(p.name)));
        ASSERT_EQ(lists::ListLength(f->currentRecord), 1);
      }
      if (p.between == kFlush) {
        files::FlushRecordFile(f);
      } else if (p.between == kDeleteIt) {
        EXPECT_FALSE(files::DeleteRecord(f, V(p.name)));
      } else if (p.between == kCompact) {
        files::CompactRecordFile(f);
      } else if (p.between == kReadOther) {
        EXPECT_EQ(Load(f, "nozero"), std::string("ghi", 4));
      }
      if (p.write) {
        const bool stored = files::WriteRecord(f, V(p.name));
        EXPECT_EQ(stored, p.value.size() < 65512 && p.between != kReadOther);
        if (p.between != kReadOther) {
          EXPECT_EQ(Seen().reports.empty(), stored);
        }
      }
    }
    EXPECT_EQ(Load(f, "string"), std::string("abc", 4));  // with its 0 byte
    EXPECT_EQ(Load(f, "cut"), std::string("jkl", 4));
    EXPECT_EQ(Load(f, "twice"), "second, longer");
    EXPECT_EQ(Load(f, "dropped"), "<missing>");
    EXPECT_EQ(Load(f, "compacted"), std::string(900, 'c'));
    EXPECT_EQ(Load(f, "forgotten"), "<missing>");
    files::CloseRecordFile(f);
  }
  EXPECT_EQ(Hex(dir.Take("held.dsp")), Hex(dir.Take("list.dsp")));
}

TEST_F(RecordFileTest, RewritesStayInPlaceWhenTheyFitAndMoveOtherwise) {
  struct Case {
    std::size_t first, second;
    bool samePosition;
  } cases[] = {{100, 40, true}, {100, 100, true}, {40, 100, false}};
  for (const Case& c : cases) {
    std::string name = "r" + std::to_string(c.first) + "-" + std::to_string(c.second) + ".dsp";
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path(name)), V(""));
    ASSERT_TRUE(Store(f, "A", std::string(c.first, 'a')));
    ASSERT_TRUE(Store(f, "B", "neighbour"));
    auto before = Entries(f);
    ASSERT_TRUE(Store(f, "A", std::string(c.second, 'b')));
    auto after = Entries(f);
    files::CloseRecordFile(f);
    std::string bytes = Bytes(name);
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path(name))));
    EXPECT_EQ(Load(f, "A"), std::string(c.second, 'b'));
    EXPECT_EQ(Load(f, "B"), "neighbour");
    files::CloseRecordFile(f);
    const files::IndexEntry& oldA = before[1];  // "B" > "A": A is second
    ASSERT_EQ(NameOf(after[1]), "A");
    if (c.samePosition) {
      EXPECT_EQ(after[1].position, oldA.position);
      EXPECT_EQ(after[1].capacity, after[1].used);
      EXPECT_EQ(after.size(), 2u);
      // The bytes up to the old capacity are zeros.
      EXPECT_EQ(bytes.substr(oldA.position + after[1].used, oldA.capacity - after[1].used),
                std::string(oldA.capacity - after[1].used, '\0'));
    } else {
      EXPECT_GT(after[1].position, before[0].position);
      ASSERT_EQ(after.size(), 3u);
      EXPECT_EQ(NameOf(after[2]), "");
      EXPECT_EQ(after[2].position, oldA.position);
      EXPECT_EQ(after[2].capacity, oldA.capacity);
      EXPECT_EQ(bytes[oldA.position + 8], 'G');
    }
  }
}

TEST_F(RecordFileTest, DeletedSpaceIsReusedWhenItFits) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("del.dsp")), V(""));
  ASSERT_TRUE(Store(f, "only", std::string(50, 'x')));
  std::int32_t firstPosition = Entries(f)[0].position;
  EXPECT_FALSE(files::DeleteRecord(f, V("missing")));
  ASSERT_TRUE(files::DeleteRecord(f, V("only")));
  auto e = Entries(f);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(NameOf(e[0]), "");
  EXPECT_EQ(e[0].used, 0);
  EXPECT_EQ(Load(f, "only"), "<missing>");
  ASSERT_TRUE(Store(f, "next", std::string(20, 'y')));
  e = Entries(f);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(NameOf(e[0]), "next");
  EXPECT_EQ(e[0].position, firstPosition);
  EXPECT_GT(e[0].capacity, e[0].used);
  // The freed block holds 74 bytes: a block one byte longer goes to the end, one of exactly
  // that length takes it.
  const std::uint16_t freed = e[0].capacity;
  ASSERT_EQ(freed, 74);
  ASSERT_TRUE(files::DeleteRecord(f, V("next")));
  ASSERT_TRUE(Store(f, "nexu", std::string(51, 'u')));
  e = Entries(f);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(NameOf(e[0]), "nexu");
  EXPECT_NE(e[0].position, firstPosition);
  EXPECT_EQ(NameOf(e[1]), "");
  EXPECT_EQ(e[1].capacity, freed);
  ASSERT_TRUE(Store(f, "nexv", std::string(50, 'v')));
  e = Entries(f);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(NameOf(e[0]), "nexv");
  EXPECT_EQ(e[0].position, firstPosition);
  EXPECT_EQ(e[0].used, freed);
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("del.dsp"))));
  EXPECT_EQ(Load(f, "nexu"), std::string(51, 'u'));
  EXPECT_EQ(Load(f, "nexv"), std::string(50, 'v'));
  EXPECT_EQ(Load(f, "next"), "<missing>");
  files::CloseRecordFile(f);
}

TEST_F(RecordFileTest, NamesAreNormalisedCutAndCaseSensitive) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("names.dsp")), V(""));
  ASSERT_TRUE(Store(f, "  Main \t  Menu ", "1"));
  ASSERT_TRUE(Store(f, "ABCDEFGHIJKLMNOPQRSTU", "2"));
  ASSERT_TRUE(Store(f, "menu", "3"));
  ASSERT_TRUE(Store(f, "MENU", "4"));
  EXPECT_FALSE(Store(f, "   ", "5"));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("names.dsp"))));
  struct Case {
    std::string name, value;
  } cases[] = {{"Main Menu", "1"},    {" Main  Menu", "1"},
               {"Main\tMenu", "1"},   {"ABCDEFGHIJKLMNOPQRST", "2"},
               {"ABCDEFGHIJKLMNOPQRSTXYZ", "2"}, {"menu", "3"}, {"MENU", "4"},
               {"Menu", "<missing>"}};
  for (const Case& c : cases) EXPECT_EQ(Load(f, c.name), c.value) << c.name;
  auto e = Entries(f);
  for (std::size_t i = 1; i < e.size(); ++i)
    EXPECT_GT(text::Compare(text::CharsView(e[i - 1].name, 20), text::CharsView(e[i].name, 20)), 0);
  files::CloseRecordFile(f);
}

TEST_F(RecordFileTest, AnyChangeMarksTheFileBeforeItsFirstByte) {
  // Even a rewrite of the same length: a stop inside it must not leave a clean-looking file.
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("mark.dsp")), V(""));
  ASSERT_TRUE(Store(f, "A", "same"));
  files::CloseRecordFile(f);
  struct Case {
    const char* what;
    bool (*change)(RecordFile&);
  } cases[] = {
      {"same length", [](RecordFile& g) { return Store(g, "A", "SAME"); }},
      {"longer", [](RecordFile& g) { return Store(g, "A", "longer value"); }},
      {"new record", [](RecordFile& g) { return Store(g, "B", "b"); }},
      {"delete", [](RecordFile& g) { return files::DeleteRecord(g, V("B")); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("mark.dsp"))));
    EXPECT_EQ(Bytes("mark.dsp")[10], 'O') << c.what;
    ASSERT_TRUE(c.change(f)) << c.what;
    EXPECT_EQ(Bytes("mark.dsp")[10], 'G') << c.what;
    files::CloseRecordFile(f);
    EXPECT_EQ(Bytes("mark.dsp")[10], 'O') << c.what;
  }
}

TEST_F(RecordFileTest, RewritingARecordWithItsOwnBytesWritesNothing) {
  // A recompile stores every frame again, most of them unchanged: those cost no write, and
  // no stop can fall inside one.
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("same.dsp")), V(""));
  ASSERT_TRUE(Store(f, "A", "value"));
  ASSERT_TRUE(Store(f, "B", "other"));
  files::CloseRecordFile(f);
  const std::string before = Bytes("same.dsp");
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("same.dsp"))));
  const std::uint32_t writes = platform::FileOpCount(platform::FileOp::kWrite);
  EXPECT_TRUE(Store(f, "A", "value"));
  EXPECT_EQ(platform::FileOpCount(platform::FileOp::kWrite), writes);
  EXPECT_FALSE(f->dirty);
  EXPECT_EQ(Load(f, "A"), "value");
  files::CloseRecordFile(f);
  EXPECT_EQ(Bytes("same.dsp"), before);
}

TEST_F(RecordFileTest, StructuredRecordsByPath) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("st.dsp")), V("name, address{street,city}, phone"));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(lists::ListLength(f->structure), 4);
  ASSERT_EQ(lists::ListLength(f->currentRecord), 3);  // "", ("", ""), ""
  struct Put {
    const char* path;
    const char* value;
    bool ok;
  } puts[] = {{"Address.City", "Bern", true}, {"PHONE", "031", true}, {"NAME", "Ann", true},
              {"ADDRESS.ZIP", "x", false},    {"CITY", "x", false},   {"PHONE.X", "x", false}};
  for (const Put& p : puts)
    EXPECT_EQ(files::PutField(f, V("Ann"), V(p.path), -2, p.value, 8), p.ok) << p.path;
  ASSERT_TRUE(files::WriteRecord(f, V("Ann")));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("st.dsp"))));
  ASSERT_TRUE(files::GetRecord(f, V("Ann")));
  char s[16];
  std::int16_t kind = 0;
  lists::GetElmt(f->currentRecord, 1, s, kind);
  EXPECT_STREQ(s, "Ann");
  lists::List address = 0;
  lists::GetChildList(f->currentRecord, 2, address);
  lists::GetElmt(address, 1, s, kind);
  EXPECT_STREQ(s, "");
  lists::GetElmt(address, 2, s, kind);
  EXPECT_STREQ(s, "Bern");
  lists::GetElmt(f->currentRecord, 3, s, kind);
  EXPECT_STREQ(s, "031");
  // A name that is not stored leaves a blank template current under that name.
  EXPECT_FALSE(files::GetRecord(f, V("Bob")));
  EXPECT_EQ(lists::ListLength(f->currentRecord), 3);
  EXPECT_STREQ(f->currentName.s, "Bob");
  files::CloseRecordFile(f);
}

TEST_F(RecordFileTest, DefinitionErrorsAreShownByName) {
  struct Case {
    const char* definition;
    const char* message;
    std::uint16_t parsed;
  } cases[] = {{"{A}", "NoNam", 0}, {"A,,B", "NoNam", 1}, {"A{B", "NdxBrac", 2},
               {"A{B}C", "NdxCmm", 2}, {"A{B{C}}", "", 2}};
  for (const Case& c : cases) {
    Seen().messages.clear();
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("def.dsp")), V(c.definition));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lists::ListLength(f->structure), c.parsed) << c.definition;
    std::string shown = Seen().messages.empty() ? "" : Seen().messages[0];
    EXPECT_EQ(shown, c.message) << c.definition;
    files::CloseRecordFile(f);
  }
}

std::vector<std::string> damageCalls;
void RecordDamage(RecordFile& f) { damageCalls.emplace_back(f->fileName.s); }

TEST_F(RecordFileTest, OpenChecksHeaderAndIndex) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("good.dsp")), V(""));
  ASSERT_TRUE(Store(f, "one", "1"));
  files::CloseRecordFile(f);
  const std::string good = Bytes("good.dsp");
  const std::size_t n = good.size();
  struct Case {
    const char* what;
    std::string bytes;
    bool opens, damage;
    std::size_t entries;
  } cases[] = {
      {"clean", good, true, false, 1},
      {"trailer past the end", good.substr(0, n - 4) + Le32(static_cast<std::uint32_t>(n + 1)),
       true, true, 0},
      {"negative trailer", good.substr(0, n - 4) + Le32(0xFFFFFFF0u), true, true, 0},
      {"index of 29 bytes", good.substr(0, n - 4) + "x" + good.substr(n - 4), true, true, 0},
      {"no end-of-data marker", good.substr(0, n - 34) + "xx" + good.substr(n - 32), true, true, 0},
      {"empty index", good.substr(0, n - 32) + Le32(static_cast<std::uint32_t>(n - 34)), true,
       false, 0},
      {"header says G", good.substr(0, 10) + "G" + good.substr(11), true, true, 0},
      {"header not a structure", good.substr(0, 11) + "X" + good.substr(12), false, false, 0},
      // The header block itself gives its length: the index does not check out.
      {"header longer than the file", std::string("\xFF\xFF", 2) + good.substr(2), true, true,
       0},
      {"header length one bit short", std::string("\x16\x00", 2) + good.substr(2), true, true,
       0},
      {"no header block", std::string("\x16\x00", 2) + good.substr(2, 18) + "xx" + good.substr(22),
       false, false, 0},
      {"empty file", "", false, false, 0},
  };
  for (const Case& c : cases) {
    dir.Put("t.dsp", c.bytes);
    damageCalls.clear();
    vbtest::HookGuard keepFileDamage(files::FileDamage, RecordDamage);
    EXPECT_EQ(files::OpenRecordFile(f, V(Path("t.dsp"))), c.opens) << c.what;
    EXPECT_EQ(!damageCalls.empty(), c.damage) << c.what;
    if (f != nullptr) {
      EXPECT_EQ(lists::ListLength(f->index), c.entries) << c.what;
      files::CloseRecordFile(f);
    }
  }
}

TEST_F(RecordFileTest, GetRecordChecksWhatItReads) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("get.dsp")), V(""));
  ASSERT_TRUE(Store(f, "live", "L"));
  ASSERT_TRUE(Store(f, "dead", "D"));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("get.dsp"))));
  auto e = Entries(f);
  files::CloseRecordFile(f);
  std::string bytes = Bytes("get.dsp");
  bytes[e[1].position + 8] = 'G';  // "live" > "dead": dead is second
  std::string broken = bytes;
  // "dead"'s entry points past the end of the file: its read fails.
  broken[bytes.size() - 4 - files::kIndexEntrySize + 22] = 0x7F;
  dir.Put("get.dsp", broken);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("get.dsp"))));
  EXPECT_FALSE(files::GetRecord(f, V("")));  // no record is current: "" is still none
  EXPECT_EQ(Load(f, "live"), "L");
  EXPECT_FALSE(files::GetRecord(f, V("dead")));
  EXPECT_EQ(Load(f, "live"), "L");  // read again: its list went with the failed read
  files::CloseRecordFile(f);
  dir.Put("get.dsp", bytes);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("get.dsp"))));
  EXPECT_EQ(Load(f, "live"), "L");
  EXPECT_EQ(Load(f, "dead"), "<missing>");  // read, but its status says it is gone
  ASSERT_TRUE(files::GetRecord(f, V("live")));
  dir.Put("get.dsp", "");  // the current record is not read again
  EXPECT_TRUE(files::GetRecord(f, V("live")));
  EXPECT_FALSE(files::GetRecord(f, V("")));
  f->dirty = false;
  files::CloseRecordFile(f);
}

// Going through a file by index position reads what GetRecord reads by name, in index order,
// and stops at the free entries.
TEST_F(RecordFileTest, RecordsAreReadByIndexPosition) {
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("at.dsp")), V(""));
  for (const char* name : {"alpha", "beta", "gamma", "delta"}) ASSERT_TRUE(Store(f, name, std::string(name) + "!"));
  ASSERT_TRUE(files::DeleteRecord(f, V("beta")));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("at.dsp"))));
  ASSERT_EQ(files::FirstFreeEntry(f), 4);
  const std::vector<std::string> order = {"gamma", "delta", "alpha"};
  auto value = [&] {
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
    return std::string(f->currentName.s) + "=" + std::string(static_cast<const char*>(platform::Ptr(a)), size);
  };
  for (std::uint16_t at = 1; at <= 3; ++at) {
    ASSERT_TRUE(files::GetRecordAt(f, at)) << at;
    EXPECT_EQ(value(), order[at - 1u] + "=" + order[at - 1u] + "!");
  }
  ASSERT_TRUE(files::GetRecordAt(f, 2));  // back again, as by name
  EXPECT_EQ(value(), "delta=delta!");
  for (std::uint16_t at : {0, 4, 5, 0xFFFF}) EXPECT_FALSE(files::GetRecordAt(f, at)) << at;
  EXPECT_EQ(value(), "delta=delta!");  // a free entry or none leaves the current record
  files::CloseRecordFile(f);

  // A block whose status says it is gone is not read by position either: the index goes to
  // the file-damage handler, as for a read by name, and holds the other two after it.
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("at.dsp"))));
  auto e = Entries(f);
  files::CloseRecordFile(f);
  std::string bytes = Bytes("at.dsp");
  bytes[e[1].position + 8] = 'G';
  dir.Put("at.dsp", bytes);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("at.dsp"))));
  EXPECT_TRUE(files::GetRecordAt(f, 1));
  EXPECT_FALSE(files::GetRecordAt(f, 2));
  EXPECT_EQ(files::FirstFreeEntry(f), 3);
  ASSERT_TRUE(files::GetRecordAt(f, 2));
  EXPECT_EQ(value(), "alpha=alpha!");
  f->dirty = false;
  files::CloseRecordFile(f);
}

// A list as text: every element's kind, size and bytes, sub-lists in braces, and each list's
// cursor after a bar.
std::string Shape(lists::List l) {
  std::string out = "{";
  const std::uint16_t n = lists::ListLength(l);
  const std::uint16_t cursor = lists::CurrentIndex(l);
  for (std::uint16_t i = 1; i <= n; ++i) {
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(l, i, a, size, kind);
    out += std::to_string(kind) + ":" + std::to_string(size);
    if (kind == lists::kSubList) {
      lists::List child = 0;
      lists::GetChildList(l, i, child);
      out += Shape(child);
    } else {
      out += "=" + std::string(static_cast<const char*>(platform::Ptr(a)), size);
    }
    out += " ";
  }
  return out + "|" + std::to_string(cursor) + "}";
}

// Records of every shape read one over the other, in every order: each comes out as written,
// with no element left behind, no string kept at a longer element's size, and every cursor on
// its list's last element, as in a list made new.
TEST_F(RecordFileTest, RecordsReadOverEachOtherComeOutAsWritten) {
  auto put = [](lists::List l, const std::string& s, std::int16_t kind) {
    lists::InsertBlock(s.c_str(), static_cast<std::uint16_t>(s.size() + (kind == lists::kString)),
                       kind, l, 0xFFFF);
  };
  auto sub = [](lists::List l) {
    lists::List child = 0;
    lists::NewList(child);
    lists::InsertBlock(&child, 4, lists::kSubList, l, 0xFFFF);
    return child;
  };
  std::vector<lists::List> records(6);
  for (lists::List& r : records) lists::NewList(r);
  put(records[0], "a long string value", lists::kString);
  put(records[0], std::string(300, '\xFD'), 7);
  put(records[1], "short", lists::kString);
  put(records[2], "short", 7);
  put(sub(records[2]), "inner", lists::kString);
  put(records[2], "after", lists::kString);
  put(sub(sub(records[3])), "deep", 9);
  sub(records[3]);
  put(records[4], "", lists::kString);
  put(records[4], "x", 3);
  put(records[4], "y", 3);
  put(records[4], "z", 3);
  sub(records[5]);
  std::vector<std::string> shapes;
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("over.dsp")), V(""));
  for (std::size_t i = 0; i < records.size(); ++i) {
    shapes.push_back(Shape(records[i]));
    const std::string name = "r" + std::to_string(i);
    ASSERT_TRUE(files::PutField(f, V(name), V("RECORD"), lists::kSubList, &records[i], 4));
    ASSERT_TRUE(files::WriteRecord(f, V(name)));
  }
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("over.dsp"))));
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (std::size_t j = 0; j < records.size(); ++j) {
      ASSERT_TRUE(files::GetRecord(f, V("r" + std::to_string(i))));
      ASSERT_TRUE(files::GetRecord(f, V("r" + std::to_string(j))));
      EXPECT_EQ(Shape(f->currentRecord), shapes[j]) << "r" << j << " read over r" << i;
    }
  }
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  files::CloseRecordFile(f);
}

// A record read over one that holds most of the memory is made in a new list when the free
// memory could not take it beside the old one: the read succeeds without a report, as it
// would after the old record had gone.
TEST_F(RecordFileTest, ARecordReadOverABigOneInLittleMemoryStillComesIn) {
  lists::List flat = 0, nested = 0;
  lists::NewList(flat);
  lists::NewList(nested);
  lists::List inner = 0;
  lists::NewList(inner);
  lists::InsertBlock(&inner, 4, lists::kSubList, nested, 1);
  for (int i = 0; i < 3000; ++i) {
    lists::InsertBlock("f", 1, 3, flat, 0xFFFF);
    lists::InsertBlock("n", 1, 3, inner, 0xFFFF);
  }
  const std::string expected = Shape(nested);
  RecordFile f = nullptr;
  files::CreateRecordFile(f, V(Path("big.dsp")), V(""));
  ASSERT_TRUE(files::PutField(f, V("flat"), V("RECORD"), lists::kSubList, &flat, 4));
  ASSERT_TRUE(files::WriteRecord(f, V("flat")));
  ASSERT_TRUE(files::PutField(f, V("nested"), V("RECORD"), lists::kSubList, &nested, 4));
  ASSERT_TRUE(files::WriteRecord(f, V("nested")));
  files::CloseRecordFile(f);
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("big.dsp"))));
  const std::uint32_t before = platform::FreeTotal();
  ASSERT_TRUE(files::GetRecord(f, V("flat")));
  const std::uint32_t taken = before - platform::FreeTotal();
  // What is left free: half of what the flat record holds.
  platform::Address filler = 0;
  const std::uint32_t fill = platform::LargestFree() - taken / 2;
  ASSERT_TRUE(platform::DosAlloc(filler, fill));
  ASSERT_TRUE(files::GetRecord(f, V("nested")));
  EXPECT_EQ(Shape(f->currentRecord), expected);
  EXPECT_TRUE(Seen().reports.empty()) << Seen().reports.front();
  platform::DosDealloc(filler, fill);
  files::CloseRecordFile(f);
}

// The check of a record's head against the head the writer puts: every name (with 0FDh bytes
// and of every length), the head whole, cut short, and with any one byte changed.
TEST_F(RecordFileTest, TheHeadCheckAgreesWithTheHeadWritten) {
  const std::vector<std::string> names = {"a", "plain name", "\xFD", "a\xFD\xFD" "b\xFD",
                                          "ABCDEFGHIJKLMNOPQRST", "\xFD\xFD\xFD\xFD\xFD"};
  for (const std::string& written : names) {
    char name[files::kRecordNameLength] = {};
    written.copy(name, sizeof name);
    std::uint8_t head[files::kMaxRecordHead + 2] = {};
    const std::uint32_t length = files::RecordHead(V(written), head);
    for (std::uint32_t n = 0; n <= length + 2; ++n)
      EXPECT_EQ(files::HeadMatches(head, n, name), n == length + 2) << Hex(written) << n;
    for (std::uint32_t at = 0; at < length; ++at) {
      head[at] ^= 0x01;
      EXPECT_FALSE(files::HeadMatches(head, length + 2, name)) << Hex(written) << at;
      head[at] ^= 0x01;
    }
    for (const std::string& other : names) {
      char otherName[files::kRecordNameLength] = {};
      other.copy(otherName, sizeof otherName);
      EXPECT_EQ(files::HeadMatches(head, length + 2, otherName), other == written);
    }
  }
}

}  // namespace
