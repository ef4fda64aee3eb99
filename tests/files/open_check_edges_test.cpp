// The checks an index must pass when a file is opened, at both sides of every limit: each
// case breaks one rule only, by the least amount, beside the case that just keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/record_check.h"
#include "files/record_fixture.h"
#include "fixtures/hook_guard.h"

namespace {

using namespace recordtest;
using files::IndexEntry;
using files::RecordFile;

// Builds one index entry by hand, so a case can hold values the writer would not produce, such as
// a name with a leading blank.
IndexEntry Entry(const std::string& name, std::int32_t position, std::uint16_t used,
                 std::uint16_t capacity) {
  IndexEntry e;
  // The copy stops at the field's size, so a name of 20 characters fills the field with no 0 byte
  // behind it.
  std::memcpy(e.name, name.data(), std::min<std::size_t>(name.size(), sizeof e.name));
  e.position = position;
  e.used = used;
  e.capacity = capacity;
  return e;
}

// Three records of 30 bytes from the data start at 100 and a free block of 10 that ends at
// the data end, 200: every limit is met exactly.
constexpr std::int32_t kStart = 100, kEnd = 200;
// Names run downwards, C, B, A, with the free entry last, and the blocks leave no gap: 100 to 130,
// 130 to 160, 160 to 190, 190 to 200. B uses 15 bytes, the least for a name of one character: two
// begin marks of 4, the status byte, the name, its 0 byte and two end marks of 2, so 14 plus the
// name's length. A name of 20 characters needs 34.
std::vector<IndexEntry> Fitting() {
  return {Entry("C", 100, 30, 30), Entry("B", 130, 15, 30), Entry("A", 160, 30, 30),
          Entry("", 190, 0, 10)};
}

// Calls the check directly on entries in memory, without a file. To break a single rule, a case
// may have to move two fields: with position 189 and capacity 11 the last block still ends at 200,
// so only the overlap with A's block is left to fail.
TEST(OpenCheckEdges, EachRuleOfTheEntriesAtItsLimitAndOnePast) {
  files::InitRecordFile();
  struct Case {
    const char* what;
    std::function<void(std::vector<IndexEntry>&)> change;
    bool checksOut;
  } cases[] = {
      {"every limit met exactly", [](auto&) {}, true},
      {"an empty index", [](auto& e) { e.clear(); }, true},
      {"the first block one byte before the data start", [](auto& e) { e[0].position -= 1; }, false},
      {"the last block one byte past the data end", [](auto& e) { e[3].capacity += 1; }, false},
      {"a block ending one byte before the data end", [](auto& e) { e[3].capacity -= 1; }, true},
      {"used equal to the capacity", [](auto& e) { e[1].used = 30; }, true},
      {"used one past the capacity", [](auto& e) { e[1].used = 31; e[1].capacity = 30; }, false},
      {"used exactly the smallest block of its name", [](auto& e) { e[1].used = 15; }, true},
      {"used one short of the smallest block", [](auto& e) { e[1].used = 14; }, false},
      {"a name of 20 characters at its smallest block",
       [](auto& e) { e[1] = Entry("B" + std::string(19, 'x'), 130, 34, 34); e[2] = Entry("A", 164, 26, 26); }, true},
      {"a name of 20 characters one short of it",
       [](auto& e) { e[1] = Entry("B" + std::string(19, 'x'), 130, 33, 34); e[2] = Entry("A", 164, 26, 26); }, false},
      {"a blank inside a name", [](auto& e) { e[1] = Entry("B B", 130, 17, 30); }, true},
      {"a leading blank", [](auto& e) { e[1] = Entry(" B", 130, 16, 30); }, false},
      {"a trailing blank", [](auto& e) { e[1] = Entry("B ", 130, 16, 30); }, false},
      {"two blanks in a row", [](auto& e) { e[1] = Entry("B  B", 130, 18, 30); }, false},
      {"a free entry with one byte used", [](auto& e) { e[3].used = 1; }, false},
      {"a free entry before the last named one", [](auto& e) { std::swap(e[2], e[3]); }, false},
      {"the first two names equal", [](auto& e) { std::memcpy(e[1].name, "C", 2); }, false},
      {"the last two names equal", [](auto& e) { std::memcpy(e[2].name, "B", 2); }, false},
      {"the last two names in rising order", [](auto& e) { std::memcpy(e[2].name, "BA", 3); }, false},
      {"a name before the one it begins with", [](auto& e) { e[1] = Entry("BA", 130, 16, 30); e[2] = Entry("B", 160, 15, 30); }, true},
      {"a name after the one it begins with", [](auto& e) { e[1] = Entry("B", 130, 15, 30); e[2] = Entry("BA", 160, 16, 30); }, false},
      {"blocks that touch", [](auto& e) { e[1].capacity = 29; }, true},
      {"the second block one byte into the first", [](auto& e) { e[1].position -= 1; e[1].capacity += 1; }, false},
      {"the last block one byte into the one before", [](auto& e) { e[3].position -= 1; e[3].capacity += 1; }, false},
      {"a free entry of no capacity inside a block",
       [](auto& e) { e.push_back(Entry("", 110, 0, 0)); }, true},
      {"a free entry of one byte inside a block",
       [](auto& e) { e.push_back(Entry("", 110, 0, 1)); }, false},
  };
  for (const Case& c : cases) {
    // A new list for each case, because the changes count on the positions and sizes of the
    // untouched one.
    std::vector<IndexEntry> entries = Fitting();
    c.change(entries);
    EXPECT_EQ(files::EntriesCheckOut(entries, kStart, kEnd), c.checksOut) << c.what;
  }
}

// Reads four bytes, lowest first: 39 00 00 00 in hex gives 57. The cast to unsigned char keeps a
// byte of 80h or more from being sign-extended over the higher bytes.
std::uint32_t Le(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// Writes the lowest n bytes of v, lowest first. A position or the trailer takes 4, a length in an
// entry takes 2, so that its neighbour stays as it was.
void PutLe(std::string& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Both helpers work on the one file o.dsp. Closed makes it and returns its bytes, a test changes a
// copy of them, and DamagedAtOpen puts that copy in the file's place before opening it.
class OpenCheckFileEdges : public RecordTest {
 protected:
  // Opens the file and tells whether the open handed it to the file-damage handler.
  bool DamagedAtOpen(const std::string& bytes) {
    dir.Put("o.dsp", bytes);
    // Static because the handler below captures nothing. It keeps its value between calls, hence
    // the reset.
    static int calls;
    calls = 0;
    vbtest::HookGuard keepFileDamage(files::FileDamage, [](RecordFile&) { ++calls; });
    RecordFile f = nullptr;
    // Damage in the index does not make the open fail: it still returns true with a file, and only
    // the handler's count tells the two outcomes apart.
    EXPECT_TRUE(files::OpenRecordFile(f, V(Path("o.dsp"))));
    if (f != nullptr) {
      f->dirty = false;
      files::CloseRecordFile(f);
    }
    files::InitRepair();
    return calls != 0;
  }
  // The definition is empty, so the file has no structure, and each record holds its name with
  // "-value" behind it. The bytes are read only after the close, when index and trailer are
  // complete.
  std::string Closed(const std::vector<std::string>& names) {
    RecordFile f = nullptr;
    files::CreateRecordFile(f, V(Path("o.dsp")), V(""));
    for (const std::string& n : names) EXPECT_TRUE(Store(f, n, n + "-value"));
    files::CloseRecordFile(f);
    return Bytes("o.dsp");
  }
};

TEST_F(OpenCheckFileEdges, TheTrailerTheMarkerAndTheIndexLengthAtTheirLimits) {
  const std::string clean = Closed({"A", "B", "C"});
  const std::size_t length = clean.size();
  const std::uint32_t dataEnd = Le(clean, length - 4);
  // The file begins with the header block's length in two bytes, not counting those two. A length
  // of 23 puts the first record at 25.
  const std::uint32_t dataStart = 2 + (static_cast<unsigned char>(clean[0]) | static_cast<unsigned char>(clean[1]) << 8);
  // Data, marker of 2, three entries of 28, trailer of 4. The cases count their offsets back from
  // the file's end, so they mean nothing unless this holds. Here records of 28 bytes from 25 end
  // at 109, and the length is 199.
  ASSERT_EQ(length, dataEnd + 2 + 3 * 28 + 4);
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool damaged;
  } cases[] = {
      {"as closed", [](std::string&) {}, false},
      {"the data end one byte further", [&](std::string& b) { PutLe(b, length - 4, dataEnd + 1, 4); }, true},
      {"the data end one byte back", [&](std::string& b) { PutLe(b, length - 4, dataEnd - 1, 4); }, true},
      // With its marker there, a data end right before the trailer is an empty index (the
      // entries then are data); one byte further it leaves no room for the marker.
      {"the data end and its marker 6 bytes before the end, the last place they may be",
       [&](std::string& b) { PutLe(b, length - 4, static_cast<std::uint32_t>(length - 6), 4);
                             // In 199 bytes the marker takes 193 and 194 and the trailer starts at
                             // 195, which leaves 0 bytes of index.
                             b[length - 6] = '\xFD'; b[length - 5] = 'X'; }, false},
      {"the data end and its marker one byte past that",
       [&](std::string& b) { PutLe(b, length - 4, static_cast<std::uint32_t>(length - 5), 4);
                             // Only the first marker byte is put: the second would fall on the
                             // trailer's lowest byte.
                             b[length - 5] = '\xFD'; }, true},
      {"the data end past the file's end", [&](std::string& b) { PutLe(b, length - 4, static_cast<std::uint32_t>(length + 10), 4); }, true},
      {"the data end one before the data start", [&](std::string& b) { PutLe(b, length - 4, dataStart - 1, 4); }, true},
      {"the end-of-data marker's second byte changed", [&](std::string& b) { b[dataEnd + 1] = 'Y'; }, true},
      {"the end-of-data marker's first byte changed", [&](std::string& b) { b[dataEnd] = 0; }, true},
      {"one byte more in the index", [&](std::string& b) { b.insert(length - 4, 1, '\0'); }, true},
      {"one byte less in the index", [&](std::string& b) { b.erase(length - 5, 1); }, true},
      {"the last entry's used one past its capacity",
       [&](std::string& b) { PutLe(b, length - 8, Le(b, length - 10) + 1, 2); }, true},
      {"the last entry's block one byte before the data start",
       [&](std::string& b) { PutLe(b, length - 12, dataStart - 1, 4); }, true},
      {"the first entry's name made the last one's",
       [&](std::string& b) { b[dataEnd + 2] = 'A'; }, true},
  };
  for (const Case& c : cases) {
    // Starts from the clean bytes again, since length, dataEnd and dataStart were measured on
    // them.
    std::string bytes = clean;
    c.change(bytes);
    EXPECT_EQ(DamagedAtOpen(bytes), c.damaged) << c.what;
  }
}

TEST_F(OpenCheckFileEdges, AFileWithoutRecordsHasItsDataEndRightBeforeTheTrailer) {
  const std::string empty = Closed({});
  // With no entries, only the marker's 2 bytes and the trailer's 4 follow the data.
  ASSERT_EQ(Le(empty, empty.size() - 4), empty.size() - 6);
  EXPECT_FALSE(DamagedAtOpen(empty));
  RecordFile f = nullptr;
  // Must come before the next call of Closed, which makes o.dsp anew with a record in it.
  ASSERT_TRUE(files::OpenRecordFile(f, V(Path("o.dsp"))));
  EXPECT_EQ(lists::ListLength(f->index), 0u);
  files::CloseRecordFile(f);
  // One record, the first and last entry at once.
  EXPECT_FALSE(DamagedAtOpen(Closed({"ONLY"})));
}

// The index stays correct here and only a record's block is changed, so the checks of the index
// alone cannot notice it.
TEST_F(OpenCheckFileEdges, AWriterChecksTheHeadOfEveryRecordFirstToLast) {
  const std::string clean = Closed({"A", "B", "C"});
  for (const char* name : {"A", "C"}) {  // the last entry and the first
    std::string bytes = clean;
    const std::size_t dataEnd = Le(bytes, bytes.size() - 4);
    // The first entry follows the two marker bytes. The search then goes on in steps of 28, one
    // entry's size.
    std::size_t entry = dataEnd + 2;
    while (std::string(bytes.c_str() + entry) != name) entry += 28;
    // An entry's position stands behind its 20 name bytes. In the block, two marks of 4 and the
    // status byte come before the name, so a block at 25 has its name at 34.
    bytes[Le(bytes, entry + 20) + 9] = 'Q';  // the block's own name
    dir.Put("o.dsp", bytes);
    static int calls;
    calls = 0;
    vbtest::HookGuard keepFileDamage(files::FileDamage, [](RecordFile&) { ++calls; });
    RecordFile f = nullptr;
    ASSERT_TRUE(files::OpenRecordFile(f, V(Path("o.dsp"))));
    EXPECT_EQ(calls, 0) << name;  // a reader meets it at the record's first access
    // The second open has to meet the same damaged bytes, so this close must not count as the end
    // of a change.
    f->dirty = false;
    files::CloseRecordFile(f);
    ASSERT_TRUE(files::OpenRecordFileToWrite(f, V(Path("o.dsp"))));
    // The count was still 0 after the first open, so this one call comes from opening to write.
    EXPECT_EQ(calls, 1) << name;
    f->dirty = false;
    files::CloseRecordFile(f);
    files::InitRepair();
  }
}

}  // namespace
