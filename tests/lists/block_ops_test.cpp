// FindInList's directions and ends; SortList on plain lists and on lists built from a block.
#include "lists/block_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lists/block_notation.h"
#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Dump;
using listtest::Strings;

class BlockOps : public listtest::ListTest {};

// Compares the bytes that both names have and lets the length decide when these agree, so the
// shorter name comes first. The result is reduced to -1, 0 or 1, as memcmp promises only the sign.
std::int16_t CompareNames(platform::Address a, std::uint16_t aSize, platform::Address b, std::uint16_t bSize) {
  const int c = std::memcmp(platform::Ptr(a), platform::Ptr(b), aSize < bSize ? aSize : bSize);
  if (c != 0) return c > 0 ? 1 : -1;
  return aSize == bSize ? 0 : (aSize > bSize ? 1 : -1);
}

TEST_F(BlockOps, FindInListSearchesEitherWay) {
  List l = Strings({"one", "a key", "two", "three", "the key", "six"});
  // A from above to searches backwards. The end is held to the list: 200 becomes 6 and 0 becomes
  // 1. found counts from 1 and offset from 0, so "a key" has the pattern at 2. The cursor stays at
  // the last element looked at: a search of 3..4 that finds nothing leaves it at 4.
  struct Case {
    const char* pattern;
    std::uint16_t from, to, found, offset, cursor;
  } cases[] = {
      {"key", 6, 1, 5, 4, 5}, {"key", 1, 6, 2, 2, 2}, {"key", 3, 4, 0, 0, 4},
      {"key", 5, 5, 5, 4, 5}, {"six", 1, 200, 6, 0, 6}, {"none", 1, 200, 0, 0, 6},
      {"none", 4, 0, 0, 0, 1}, {"ee", 6, 1, 4, 3, 4},
  };
  for (const Case& c : cases) {
    std::uint16_t offset = 0;
    EXPECT_EQ(FindInList(text::CharsView(c.pattern, std::strlen(c.pattern)), l, c.from, c.to, offset), c.found)
        << c.pattern << " " << c.from << ".." << c.to;
    if (c.found != 0) {
      EXPECT_EQ(offset, c.offset);
    }
    EXPECT_EQ(CurrentIndex(l), c.cursor) << c.pattern << " " << c.from << ".." << c.to;
    EXPECT_EQ(ListStatus, kListOk);
  }
  std::uint16_t offset = 0;
  // The start has to exist: 9 in a list of six gives kListPastEnd, whereas an empty list just
  // finds nothing.
  EXPECT_EQ(FindInList("key", l, 9, 1, offset), 0);
  EXPECT_EQ(ListStatus, kListPastEnd);
  List empty = Strings({});
  EXPECT_EQ(FindInList("key", empty, 1, 9, offset), 0);
  EXPECT_EQ(ListStatus, kListOk);
  DisposeList(empty);
  DisposeList(l);
}

TEST_F(BlockOps, SortListOrdersAndKeepsTheCursorPosition) {
  struct Case {
    std::initializer_list<const char*> names;
    const char* sorted;
  } cases[] = {
      {{"mike", "alpha", "zulu", "bravo", "alpha"}, "[alpha, alpha, bravo, mike, zulu]"},
      {{"a", "b", "c"}, "[a, b, c]"},
      {{"c", "b", "a"}, "[a, b, c]"},
      {{"ab", "a", "abc"}, "[a, ab, abc]"},
      {{"x"}, "[x]"},
      {{}, "[]"},
  };
  for (const Case& c : cases) {
    List l = Strings(c.names);
    // The position is kept, not the element: after the sort the same index may hold another name.
    const std::uint16_t cursor = CurrentIndex(l);
    SortList(l, CompareNames);
    EXPECT_EQ(CurrentIndex(l), cursor);
    EXPECT_EQ(Dump(l), c.sorted);
    DisposeList(l);
  }
}

// Elements built in a block and elements with storage of their own change places; each must
// still be released the way it was taken.
TEST_F(BlockOps, SortingAMixedListFreesEverythingRightly) {
  const std::uint32_t before = platform::FreeTotal();
  const std::string lines = "delta\r\nalpha\r\ncharlie\r\n";
  platform::Address block = 0;
  storage::DosAlloc(block, static_cast<std::uint16_t>(lines.size()));
  std::memcpy(platform::Ptr(block), lines.data(), lines.size());
  List l = 0;
  ListFromBlock(block, static_cast<std::uint16_t>(lines.size()), "\r\n", "\r\n", 0, kString, l);
  Replace("bravo, now longer", kString, l, 3);  // gets a node of its own
  // The list is now echo, delta, alpha, bravo: two elements in the block and two with storage of
  // their own, which the sort has to mix.
  Insert("echo", kString, l, 1);
  SortList(l, CompareNames);
  EXPECT_EQ(Dump(l), "[alpha, bravo, now longer, delta, echo]");
  DisposeList(l);
  EXPECT_EQ(platform::FreeTotal(), before);
}

TEST_F(BlockOps, SortingLargeSortedInputStaysFast) {
  List l = 0;
  NewList(l);
  char name[8];
  for (int i = 0; i < 20000; ++i) {
    // Five digits with leading zeros make byte order equal number order, so the input is already
    // sorted.
    std::snprintf(name, sizeof name, "%05d", i);
    Insert(name, kString, l, 65535);
  }
  SortList(l, CompareNames);  // a first-element pivot would take 200 million comparisons here
  std::int16_t kind = 0;
  GetElmt(l, 20000, name, kind);
  EXPECT_STREQ(name, "19999");
  DisposeList(l);
}

}  // namespace
