// Block notation: fixed-size records, CR LF lines, the record-file notation with nested
// sub-lists both ways, damaged blocks, and measuring.
#include "lists/block_notation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Dump;
using listtest::reports;
using listtest::Strings;
using Strs = std::vector<std::string>;

// Opens an element of the record notation. Its kind follows as two bytes, low byte first: FE FF
// for a string, FF FF for a sub-list.
const char kOpen[] = "\xFD\x42";
// Closes an element. A sub-list has one as well, behind the closing pairs of its own elements.
const char kClose[] = "\xFD\x45";
const char kCrLf[] = "\r\n";

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string B(const char (&s)[N]) {
  // N counts the terminating zero, so it is taken off. The pointer alone would end the string at
  // the first zero byte.
  return std::string(s, N - 1);
}

class BlockNotation : public listtest::ListTest {
 protected:
  // A DOS block holding bytes, as the callers of ListFromBlock pass it.
  static platform::Address Block(const std::string& bytes) {
    // Goes straight on to ListFromBlock. Once a list has been made from it, disposing of that list
    // releases the block.
    platform::Address a = 0;
    storage::DosAlloc(a, static_cast<std::uint16_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(platform::Ptr(a), bytes.data(), bytes.size());
    return a;
  }
};

TEST_F(BlockNotation, FlatNotations) {
  // Two equal delimiters mean lines, each ended by one of them. A recSize above 0 means fixed-size
  // records and excludes delimiters. Ten bytes in records of four give two elements, with the last
  // two bytes dropped and the status kListShorter. A last line without its CR LF is dropped too.
  // Kind 0 lets each element start with its own kind: 05 00 before the a gives 5.
  struct Case {
    std::string bytes;
    text::CharsView d1;
    text::CharsView d2;
    std::uint16_t recSize;
    std::int16_t kind;
    const char* tree;
    std::uint8_t status;
    const char* report;
  } cases[] = {
      {"abcdefghij", "", "", 4, 7, "[7:abcd, 7:efgh]", kListShorter, "Bad Recsize"},
      {"abcdefgh", "", "", 4, -3, "[-3:abcd, -3:efgh]", kListOk, nullptr},
      {"abcdefgh", "", kCrLf, 4, 7, "[]", kListOk, "Delim-RecSize conflict"},
      {"a\r\nbb\r\nccc\r\n", kCrLf, kCrLf, 0, kString, "[a, bb, ccc]", kListOk, nullptr},
      {"a\r\nbb\r\nccc", kCrLf, kCrLf, 0, kString, "[a, bb]", kListOk, nullptr},
      {"\r\n\r\nx\r\n", kCrLf, kCrLf, 0, kString, "[, , x]", kListOk, nullptr},
      {"", kCrLf, kCrLf, 0, kString, "[]", kListOk, nullptr},
      {"no line end", kCrLf, kCrLf, 0, kString, "[]", kListOk, nullptr},
      // Kinds stored without the nesting notation: a stored -1 is damage and ends the list.
      {B("\x05\x00" "a\r\n\xFF\xFF" "bcd\r\n"), kCrLf, kCrLf, 0, 0, "[5:a]", kListOk, nullptr},
      // A given kind of -1: no element may pose as a sub-list, with or without delimiters.
      {"abcdefgh", "", "", 4, kSubList, "[]", kListOk, nullptr},
      {"a\r\nbb\r\n", kCrLf, kCrLf, 0, kSubList, "[]", kListOk, nullptr},
  };
  for (const Case& c : cases) {
    reports.clear();
    // Taken before the block is allocated in the call below, so the comparison after DisposeList
    // covers the block as well.
    const std::uint32_t before = platform::FreeTotal();
    List l = 0;
    ListFromBlock(Block(c.bytes), static_cast<std::uint16_t>(c.bytes.size()), c.d1, c.d2, c.recSize,
                  c.kind, l);
    EXPECT_EQ(ListStatus, c.status) << c.tree;
    EXPECT_EQ(reports, c.report ? Strs{c.report} : Strs{});
    EXPECT_EQ(Dump(l), c.tree);
    DisposeList(l);  // the list owns the block in every case
    EXPECT_EQ(platform::FreeTotal(), before) << c.tree;
  }
}

TEST_F(BlockNotation, LinesKeepTheirExactBytes) {
  List l = 0;
  ListFromBlock(Block("one\r\ntwo\r\n"), 10, kCrLf, kCrLf, 0, kString, l);
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  // A string put in by Insert counts its zero in the size. A line cut from a block has just the
  // bytes between the delimiters.
  GetElmtAddr(l, 2, a, size, kind);
  EXPECT_EQ(size, 3);  // no 0 byte of its own
  EXPECT_EQ(kind, kString);
  char line[8];
  GetElmt(l, 2, line, kind);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(ListStatus, kListShorter);
  DisposeList(l);
}

// The record-file notation: the whole tree goes out and comes back element for element.
TEST_F(BlockNotation, RecordNotationRoundTrip) {
  struct Case {
    const char* name;
    List (*make)();
  } cases[] = {
      {"string and a sub-list of two",
       [] {
         List l = Strings({"name"});
         listtest::AppendList(l, Strings({"x", "yy"}));
         return l;
       }},
      {"nested, empty and trailing sub-lists",
       [] {
         List l = 0;
         NewList(l);
         List inner = Strings({"deep"});
         listtest::AppendList(inner, Strings({}));
         List mid = Strings({"m"});
         listtest::AppendList(mid, inner);
         listtest::AppendList(l, mid);
         listtest::Append(l, 12, B("\x00\x01\xFF"));
         listtest::AppendList(l, Strings({}));
         return l;
       }},
      {"empty list", [] { return Strings({}); }},
      {"raw element of zero bytes", [] {
         List l = 0;
         NewList(l);
         listtest::Append(l, 3, "");
         listtest::Append(l, -2, "");
         return l;
       }},
  };
  for (const Case& c : cases) {
    List src = c.make();
    platform::Address block = 0;
    std::uint16_t size = 0;
    std::uint16_t recSize = 99;
    ListToBlock(src, kOpen, kClose, block, size, recSize);
    ASSERT_EQ(ListStatus, kListOk) << c.name;
    List back = 0;
    // With recSize 0 and kind 0 the delimiters set the bounds and the stored kinds are used. From
    // here back owns the block.
    ListFromBlock(block, size, kOpen, kClose, 0, 0, back);
    EXPECT_EQ(ListStatus, kListOk) << c.name;
    EXPECT_EQ(Dump(back), Dump(src)) << c.name;
    EXPECT_TRUE(reports.empty()) << c.name;
    DisposeList(back);
    DisposeList(src);
  }
}

TEST_F(BlockNotation, ListToBlockLayoutAndRecordSize) {
  List empty = Strings({});
  platform::Address block = 0;
  std::uint16_t size = 1;
  std::uint16_t recSize = 1;
  ListToBlock(empty, kOpen, kClose, block, size, recSize);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(recSize, 0);
  storage::DosDealloc(block, size);

  List l = Strings({"ab", "cd"});
  // Plain lines store no kinds. The string's own zero is kept, so each line takes 3 + 2 = 5 bytes,
  // and recSize gives this common length.
  ListToBlock(l, kCrLf, kCrLf, block, size, recSize);
  EXPECT_EQ(std::string(platform::PtrAs<char>(block), size), B("ab\0\r\ncd\0\r\n"));
  EXPECT_EQ(recSize, 5);
  storage::DosDealloc(block, size);
  // In the record notation the strings take 2 + 2 + 3 + 2 = 9 bytes each, the sub-list 4 + 8 + 2 =
  // 14. There is no common length, so recSize is 0.
  listtest::AppendList(l, Strings({"e"}));
  ListToBlock(l, kOpen, kClose, block, size, recSize);
  EXPECT_EQ(std::string(platform::PtrAs<char>(block), size),
            B("\xFD\x42\xFE\xFF" "ab\0\xFD\x45" "\xFD\x42\xFE\xFF" "cd\0\xFD\x45"
              "\xFD\x42\xFF\xFF" "\xFD\x42\xFE\xFF" "e\0\xFD\x45" "\xFD\x45"));
  EXPECT_EQ(recSize, 0);
  storage::DosDealloc(block, size);
  DisposeList(l);
  DisposeList(empty);
}

TEST_F(BlockNotation, ListToBlockRefusesWhatExceeds65535Bytes) {
  List l = 0;
  NewList(l);
  const std::string chunk(30000, 'x');
  listtest::Append(l, 1, chunk);
  listtest::Append(l, 1, chunk);
  platform::Address block = 0;
  std::uint16_t size = 0;
  std::uint16_t recSize = 0;
  // Each element costs six bytes beyond its data: two pairs and a kind. The two chunks need 60000
  // + 12 = 60012 bytes; with the 5600 added below it is 65600 + 18 = 65618, more than a 16-bit
  // size can give.
  ListToBlock(l, kOpen, kClose, block, size, recSize);
  EXPECT_EQ(ListStatus, kListOk);
  storage::DosDealloc(block, size);
  listtest::Append(l, 1, std::string(5600, 'y'));
  const std::uint32_t before = platform::FreeTotal();
  ListToBlock(l, kOpen, kClose, block, size, recSize);  // data fits, delimiters do not
  EXPECT_EQ(ListStatus, kListNoMemory);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(platform::FreeTotal(), before);
  DisposeList(l);
}

// Damaged record blocks: whatever the bytes, parsing stays inside the block and the list it
// gives can be walked and disposed.
TEST_F(BlockNotation, DamagedBlocksGiveWhatCanBeRead) {
  // An opening pair inside an element that is not a sub-list is plain data, so FD 42 01 00 FD 42
  // FD 45 is one element of two bytes. A closing pair with no element open ends the whole list,
  // which is why the z in the last case is not read.
  struct Case {
    std::string bytes;
    const char* tree;
  } cases[] = {
      {B("\xFD\x42\x05\x00" "ab\xFD\x45"), "[5:ab]"},
      {B("\xFD\x42\x05\x00" "ab"), "[]"},                                   // no closing marker
      {B("\xFD\x42\xFF\xFF" "\xFD\x42\x05\x00" "ab\xFD\x45"), "[[]]"},  // one marker, one node
      {B("\xFD\x42\xFF\xFF"), "[]"},
      {B("\xFD\x42\xFF"), "[]"},                                            // ends inside a kind
      {B("\xFD\x45\xFD\x45\xFD\x45"), "[]"},
      {B("\xFD\x42\xFD\x45"), "[]"},                                        // no room for a kind
      {B("\xFD\x42\x01\x00\xFD\x42\xFD\x45"), "[1:\xFD\x42]"},
      {B("\xFF\xFF\xFD\x45\xFD\x45"), "[]"},
      {B("x\xFF\xFF\xFD\x45"), "[]"},
      {B("\xFD\x42\xFF\xFF\xFD\x42\xFF\xFF\xFD\x42\xFF\xFF\xFD\x45\xFD\x45\xFD\x45"), "[[[[]]]]"},
      {B("\xFD\x42\x07\x00\xFD\x45\xFD\x45\xFD\x42\x08\x00z\xFD\x45"), "[7:]"},       // the list ends early
  };
  for (const Case& c : cases) {
    const std::uint32_t before = platform::FreeTotal();
    List l = 0;
    ListFromBlock(Block(c.bytes), static_cast<std::uint16_t>(c.bytes.size()), kOpen, kClose, 0, 0, l);
    EXPECT_EQ(Dump(l), c.tree);
    DisposeList(l);
    EXPECT_EQ(platform::FreeTotal(), before) << c.tree;
  }
}

TEST_F(BlockNotation, TooManyRecordsGiveAnEmptyListThatOwnsTheBlock) {
  // Each LF ends an empty line, so this block asks for 7712 elements and is refused; the 3855
  // further down are accepted.
  const std::string bytes(3856 * 2, '\n');
  const std::uint32_t before = platform::FreeTotal();
  List l = 0;
  ListFromBlock(Block(bytes), static_cast<std::uint16_t>(bytes.size()), "\n", "\n", 0, kString, l);
  EXPECT_EQ(reports, Strs{"RecSize too small"});
  EXPECT_EQ(Dump(l), "[]");
  DisposeList(l);
  EXPECT_EQ(platform::FreeTotal(), before);
  ListFromBlock(Block(bytes.substr(0, 3855)), 3855, "\n", "\n", 0, kString, l);
  EXPECT_EQ(ListLength(l), 3855);
  DisposeList(l);
}

TEST_F(BlockNotation, WithoutMemoryNothingIsTakenAndTheBlockStaysTheCallers) {
  const std::string bytes = B("\xFD\x42\xFF\xFF\xFD\x42\x05\x00" "ab\xFD\x45\xFD\x45\xFD\x42\xFF\xFF\xFD\x45");
  // Each round leaves 16 bytes more free than the last, so memory can run out at different points
  // of building the tree.
  for (std::uint32_t spare = 0; spare <= 512; spare += 16) {
    // A fresh heap, since the block, filler and list of the round before are not disposed of.
    Reset(64);
    const platform::Address block = Block(bytes);
    platform::Address filler = 0;
    ASSERT_TRUE(platform::DosAlloc(filler, platform::FreeTotal() - spare));
    const std::uint32_t before = platform::FreeTotal();
    List l = 0;
    ListFromBlock(block, static_cast<std::uint16_t>(bytes.size()), kOpen, kClose, 0, 0, l);
    // A failure must be complete: the variable is null and what was allocated on the way has gone
    // back. Otherwise the tree must be whole.
    if (ListStatus == kListNoMemory) {
      EXPECT_EQ(l, 0u);
      EXPECT_EQ(platform::FreeTotal(), before) << spare;
    } else {
      EXPECT_EQ(Dump(l), "[[5:ab], []]") << spare;
    }
  }
}

TEST_F(BlockNotation, MeasureCountsTheWholeTree) {
  List l = Strings({"ab", "c"});
  List child = Strings({"def"});
  listtest::AppendList(child, Strings({}));
  listtest::AppendList(l, child);
  std::int32_t nElems = 0;
  std::uint16_t nLists = 0;
  std::int32_t memBytes = 0;
  // The result adds up the string bytes at both levels with their zeros. Of the 5 elements three
  // are in l and two in child. The 2 lists are child and the empty one inside it; l itself is not
  // counted.
  EXPECT_EQ(MeasureList(l, nElems, nLists, memBytes), 3 + 2 + 4);
  EXPECT_EQ(nElems, 5);
  EXPECT_EQ(nLists, 2);
  EXPECT_EQ(memBytes, 9 + 3 * 26);
  EXPECT_EQ(MeasureList(0, nElems, nLists, memBytes), 0);
  EXPECT_EQ(nElems, 0);
  DisposeList(l);
}

}  // namespace
