// GenList core: seeking, copy-out rules, insertion, replacement, deletion, disposal, joining,
// copying, cycle checks and the behaviour when memory runs out.
#include "lists/gen_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/list_layout.h"
#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Numbered;
using listtest::Dump;
using listtest::reports;
using listtest::Strings;
using Strs = std::vector<std::string>;

// SetUp of the base fixture runs before each test, so a test starts on a newly set up heap with
// reports empty. Within a test reports keeps growing, so an expectation either follows a clear or
// names the messages gathered so far.
class GenList : public listtest::ListTest {};

// With ten elements a target is target - 1 steps from the first, 10 - target from the last and the
// plain difference from the cursor. For 9 to 7 that is 6, 3 and 2, so the cursor wins; for 4 to 7
// it is 6, 3 and 3, and the tie goes to the last.
TEST_F(GenList, SeekStartsFromTheNearestOfFirstLastAndCursor) {
  using layout::SeekStart;
  struct Case {
    std::uint16_t cursor, target;
    SeekStart start;
  } cases[] = {
      {9, 7, SeekStart::kCursor},  // 2 back from the cursor beats 3 from the last
      {5, 7, SeekStart::kCursor},  // 2 forward from the cursor
      {4, 7, SeekStart::kLast},    // 3 from the cursor ties with the last: the last wins
      {9, 2, SeekStart::kFirst},   // first at least as near as the last
      {2, 3, SeekStart::kCursor},
      {3, 2, SeekStart::kFirst},   // 1 from the cursor ties with the first: the first wins
      {1, 10, SeekStart::kLast},
  };
  List l = Numbered(10);
  for (const Case& c : cases) {
    char buf[8];
    std::int16_t kind = 0;
    // This read puts the cursor at the row's starting place; the read after it is the seek being
    // judged, and it overwrites lastSeekStart.
    GetElmt(l, c.cursor, buf, kind);
    GetElmt(l, c.target, buf, kind);
    EXPECT_EQ(layout::lastSeekStart, c.start) << c.cursor << " -> " << c.target;
    // Numbered stores each position as text, so the value shows that the walk ended on the right
    // node and not merely that the index was set.
    EXPECT_EQ(std::stoi(buf), c.target);
    EXPECT_EQ(CurrentIndex(l), c.target);
  }
  DisposeList(l);
}

// The rows build up one list, so a row's expected text depends on the rows before it and they
// can't be reordered. Position 65535 appends, and so does length + 1: "e" goes in at 3 when the
// list holds two elements.
TEST_F(GenList, NewListIsEmptyAndInsertPositionsWork) {
  List l = 0;
  NewList(l);
  EXPECT_EQ(ListLength(l), 0);
  EXPECT_EQ(CurrentIndex(l), 0);
  struct Case {
    const char* text;
    std::uint16_t pos;
    const char* after;
    std::uint16_t cursor;
  } cases[] = {
      {"b", 1, "[b]", 1},
      {"d", 65535, "[b, d]", 2},
      {"e", 3, "[b, d, e]", 3},
      {"a", 1, "[a, b, d, e]", 1},
      {"c", 3, "[a, b, c, d, e]", 3},
  };
  for (const Case& c : cases) {
    Insert(text::CharsView(c.text, std::strlen(c.text)), kString, l, c.pos);
    EXPECT_EQ(ListStatus, kListOk);
    // The cursor must sit on the element just inserted. It is read before Dump, which goes through
    // the list by position itself.
    EXPECT_EQ(CurrentIndex(l), c.cursor) << c.text;
    EXPECT_EQ(Dump(l), c.after);
  }
  EXPECT_TRUE(reports.empty());
  // Positions count from 1. Position 0 is refused with a report and a status, and the length stays
  // 5.
  Insert("x", kString, l, 0);
  EXPECT_EQ(reports, Strs{"GenList ref. out of range"});
  EXPECT_EQ(ListStatus, kListPosZero);
  EXPECT_EQ(ListLength(l), 5);
  DisposeList(l);
}

TEST_F(GenList, StringsAreStoredWithTheirZeroAndCopiedOutByTheBufferRules) {
  char held[80] = "abc";
  List l = 0;
  NewList(l);
  // What is stored ends with the text and not with the array: three characters and their zero make
  // the size 4 expected below, though held has 80 bytes.
  Insert(held, kString, l, 1);
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  GetElmtAddr(l, 1, a, size, kind);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(kind, kString);

  struct Case {
    bool next;  // NextElmt with step 0 instead of GetElmt
    std::uint16_t cap;
    std::uint8_t status;
    const char* report;
    // Built with an explicit length where zeros matter, so that the zeros inside it count in the
    // comparison.
    std::string bytes;
  } cases[] = {
      {false, 3, kListOk, nullptr, std::string("abc", 3)},  // the stored 0 alone does not fit
      {true, 3, kListLonger, "Overflow in NextElmt", std::string("abc", 3)},
      {false, 2, kListLonger, "GetElmt Overflow", std::string("ab", 2)},
      {false, 4, kListOk, nullptr, std::string("abc\0", 4)},
      {true, 10, kListShorter, nullptr, std::string("abc\0\0", 5)},
  };
  for (const Case& c : cases) {
    reports.clear();
    char buf[16];
    // The fill makes unwritten bytes visible. With room for 10, the four stored bytes and one
    // extra zero arrive and buf[5] is still 'x', so the rest of the buffer is not cleared.
    std::memset(buf, 'x', sizeof buf);
    // Reset so that kString must come from this call and not from the row before.
    kind = 0;
    // Step 0 reads the element under the cursor again, which in this list of one is element 1. The
    // two calls differ at a capacity of 3: GetElmt accepts losing the final zero, NextElmt reports
    // an overflow.
    if (c.next) NextElmt(l, 0, buf, c.cap, kind); else GetElmt(l, 1, buf, c.cap, kind);
    EXPECT_EQ(ListStatus, c.status) << c.cap;
    EXPECT_EQ(kind, kString);
    EXPECT_EQ(std::string(buf, c.bytes.size()), c.bytes) << c.cap;
    EXPECT_EQ(buf[c.bytes.size()], 'x');
    EXPECT_EQ(reports, c.report ? Strs{c.report} : Strs{});
  }
  DisposeList(l);
}

// Each row moves on from where the row before left the cursor, starting at 4. From 2 a step of -5
// stops at 1, then 3 leads to 4, where a step of 100 stays. Reading at an end delivers that end's
// element again, so a caller has to watch the index to notice it.
TEST_F(GenList, NextElmtStopsAtTheEndsWithoutReport) {
  List l = Numbered(4);
  struct Case {
    std::int16_t step;
    std::uint16_t index;
  } cases[] = {{0, 4}, {-2, 2}, {-5, 1}, {3, 4}, {100, 4}, {-1, 3}};
  char buf[4];
  std::int16_t kind = 0;
  GetElmt(l, 4, buf, kind);
  for (const Case& c : cases) {
    NextElmt(l, c.step, buf, kind);
    EXPECT_EQ(CurrentIndex(l), c.index) << c.step;
    EXPECT_EQ(std::stoi(buf), c.index);
  }
  EXPECT_TRUE(reports.empty());
  DisposeList(l);
}

TEST_F(GenList, FailedSeeksReportAndKeepTheirStatus) {
  List l = Strings({"a", "b", "c"});
  char buf[4];
  std::int16_t kind = 0;
  GetElmt(l, 2, buf, kind);
  // A seek past the end still moves the cursor to the last element and copies it out, so the
  // buffer looks valid and the status is what tells the caller otherwise.
  GetElmt(l, 9, buf, kind);
  EXPECT_EQ(reports, Strs{"Can't move to list spot 9"});
  EXPECT_EQ(ListStatus, kListPastEnd);  // the caller must not read "c" as element 9
  EXPECT_STREQ(buf, "c");
  EXPECT_EQ(CurrentIndex(l), 3);
  reports.clear();
  GetElmt(l, 0, buf, kind);
  EXPECT_EQ(reports, Strs{"Can't move to list spot 0"});
  EXPECT_EQ(ListStatus, kListPosZero);
  List empty = 0;
  NewList(empty);
  // With no last element to fall back on, an empty list must leave the buffer as it was; the
  // marker "zz" shows that.
  std::memcpy(buf, "zz", 3);
  GetElmt(empty, 1, buf, kind);
  EXPECT_STREQ(buf, "zz");
  EXPECT_EQ(ListStatus, kListPastEnd);
  DisposeList(empty);
  DisposeList(l);
}

TEST_F(GenList, ChildListsAndKinds) {
  List l = Strings({"a"});
  List child = Strings({"b"});
  listtest::AppendList(l, child);
  List got = 0;
  GetChildList(l, 2, got);
  EXPECT_EQ(got, child);
  EXPECT_EQ(ListStatus, kListOk);
  // A marker value: when the element is not a sub-list, the output variable must keep what it
  // held.
  List untouched = 77;
  GetChildList(l, 1, untouched);
  EXPECT_EQ(ListStatus, kListNotSubList);
  EXPECT_EQ(untouched, 77u);
  EXPECT_EQ(reports, Strs{"Non-list passed to GetChildList"});
  // Changing the kind leaves the bytes alone. Dump cuts only strings at their zero, so under kind
  // 42 the stored zero of "a" shows up in the text.
  SetElmtKind(l, 1, 42);
  EXPECT_EQ(Dump(l), "[42:a" + std::string(1, '\0') + ", [b]]");
  DisposeList(l);
}

TEST_F(GenList, ReplaceKeepsOrGrowsStringsAndSwapsSubLists) {
  List l = 0;
  NewList(l);
  Insert("123456789", kString, l, 1);  // 10 bytes
  // Three bytes fit in the ten already there, so the element keeps its size of 10.
  Replace("ab", kString, l, 1);
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  GetElmtAddr(l, 1, a, size, kind);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(ListStatus, kListOk);
  // The same replacement again, this time with the status read directly after it; above,
  // GetElmtAddr ran in between.
  Replace("ab", kString, l, 1);
  EXPECT_EQ(ListStatus, kListShorter);
  // Twenty letters and their zero need 21 bytes, more than the 10 held, so the element has to
  // grow.
  Replace("abcdefghijklmnopqrst", kString, l, 1);
  GetElmtAddr(l, 1, a, size, kind);
  EXPECT_EQ(size, 21);
  EXPECT_EQ(Dump(l), "[abcdefghijklmnopqrst]");
  // New bytes taken from the element itself, in a size that needs new storage.
  GetElmtAddr(l, 1, a, size, kind);
  // The source points into the element being replaced: offset 2 of "abcdef..." gives "cde". The
  // bytes have to be taken before the old storage is given up.
  ReplaceBlock(platform::PtrAs<char>(a) + 2, 3, 7, l, 1);
  EXPECT_EQ(Dump(l), "[7:cde]");
  // Puts the 21-byte string back before free memory is measured. The test ends with the same
  // string in place, so the two totals can be compared.
  Replace("abcdefghijklmnopqrst", kString, l, 1);

  // A sub-list replaced by another is disposed with everything below it.
  const std::uint32_t before = platform::FreeTotal();
  List child = Strings({"x"});
  List grandchild = Strings({"y", "z"});
  listtest::AppendList(child, grandchild);
  // A sub-list element holds the 4-byte list reference itself, so the address of the variable is
  // passed. From here the parent owns child and, through it, grandchild.
  ReplaceBlock(&child, 4, kSubList, l, 1);
  EXPECT_EQ(Dump(l), "[[x, [y, z]]]");
  List other = Strings({"w"});
  ReplaceBlock(&other, 4, kSubList, l, 1);
  EXPECT_EQ(Dump(l), "[[w]]");
  // Writing a string over a sub-list disposes of that list too. Equal totals then show that child,
  // grandchild and other are all gone.
  Replace("abcdefghijklmnopqrst", kString, l, 1);
  EXPECT_EQ(platform::FreeTotal(), before);
  EXPECT_TRUE(reports.empty());
  DisposeList(l);
}

// Every row starts from a new [a, b]. A count past the end is cut to what is there, so 2,100
// removes just "b". A count of 0 is accepted even at position 5, while deleting one element at
// position 3 is out of range.
TEST_F(GenList, DeleteCountsFromPositionAndDisposesSubLists) {
  struct Case {
    std::uint16_t pos, count;
    const char* after;
    std::uint16_t cursor;
    const char* report;
  } cases[] = {
      {5, 0, "[a, b]", 2, nullptr},
      {3, 1, "[a, b]", 2, "GenList ref. out of range"},
      {2, 100, "[a]", 1, nullptr},
      {1, 1, "[b]", 1, nullptr},
      {1, 2, "[]", 0, nullptr},
      {0, 1, "[a, b]", 2, "Can't move to list spot 0"},  // nothing is deleted
  };
  for (const Case& c : cases) {
    reports.clear();
    List l = Strings({"a", "b"});
    Delete(l, c.pos, c.count);
    EXPECT_EQ(Dump(l), c.after) << c.pos << "," << c.count;
    EXPECT_EQ(CurrentIndex(l), c.cursor) << c.pos << "," << c.count;
    EXPECT_EQ(reports, c.report ? Strs{c.report} : Strs{});
    DisposeList(l);
  }
  const std::uint32_t before = platform::FreeTotal();
  List l = Strings({"a"});
  List child = Strings({"b"});
  // The inner list is handed over without a variable of its own; child owns it from then on, so
  // deleting child must free it as well.
  listtest::AppendList(child, Strings({"c", "d"}));
  listtest::AppendList(l, child);
  listtest::Append(l, 5, "e");
  Delete(l, 2, 1);
  EXPECT_EQ(Dump(l), "[a, 5:e]");
  EXPECT_EQ(CurrentIndex(l), 2);
  DisposeList(l);
  EXPECT_EQ(platform::FreeTotal(), before);
}

TEST_F(GenList, DisposalClearsTheVariableAndRefusesAHeldSubList) {
  List none = 0;
  // Disposing of a null list sets a status but makes no report: the expectation further down finds
  // a single message.
  DisposeList(none);
  EXPECT_EQ(ListStatus, kListNotList);
  List l = Strings({"a"});
  List child = Strings({"b"});
  listtest::AppendList(l, child);
  // A copy is passed, so child still holds its reference for the last check, whatever the call
  // does to its argument.
  List alias = child;
  DisposeList(alias);
  EXPECT_EQ(reports, Strs{"Disposal of sublist before parent"});
  EXPECT_EQ(Dump(l), "[a, [b]]");  // the parent still owns a whole child
  DisposeList(l);
  EXPECT_EQ(l, 0u);
  EXPECT_FALSE(IsList(l));
  EXPECT_FALSE(IsList(child));  // stale references are recognised
}

// Trees of every shape around the few lists a disposal keeps in place: all their memory
// comes back, and none of their lists stays live.
TEST_F(GenList, DisposalGivesBackEveryListOfWideAndDeepTrees) {
  struct Case {
    // Widths just around 8 and a chain of 20 are covered, as is a root with no sub-lists.
    int wide, deep;  // sub-lists of the root, and how deep each chain goes
  } cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 1}, {9, 1}, {30, 1}, {1, 20}, {4, 5}};
  for (const Case& c : cases) {
    const std::uint32_t before = platform::FreeTotal();
    List l = Strings({"a"});
    std::vector<List> all;
    for (int w = 0; w < c.wide; ++w) {
      List top = Strings({"b"});
      all.push_back(top);
      for (int d = 1; d < c.deep; ++d) {
        List inner = Strings({"c"});
        all.push_back(inner);
        listtest::AppendList(top, inner);
        // Moving top down to the new list makes the next one hang below it, which gives a chain
        // and not a row of siblings.
        top = inner;
      }
      // The chain is attached to the root once it is complete, by its head, which lies deep
      // entries before the end of all. With chains of 5, the second head is at 10 - 5 = 5.
      listtest::AppendList(l, all[all.size() - static_cast<std::size_t>(c.deep)]);
    }
    DisposeList(l);
    EXPECT_EQ(platform::FreeTotal(), before) << c.wide << " x " << c.deep;
    for (List x : all) EXPECT_FALSE(IsList(x)) << c.wide << " x " << c.deep;
  }
}

// Positions 0 and 1 both splice in front, unlike Insert, which refuses 0. Length + 1 and 65535
// both append. The emptied list's variable is cleared and the cursor goes to the first element.
TEST_F(GenList, JoinSplicesAtEveryPlaceAndMovesOwnership) {
  struct Case {
    std::uint16_t pos;
    const char* after;
  } cases[] = {{0, "[x, y, a, b, c]"}, {1, "[x, y, a, b, c]"}, {2, "[a, x, y, b, c]"},
               {3, "[a, b, x, y, c]"}, {4, "[a, b, c, x, y]"}, {65535, "[a, b, c, x, y]"}};
  for (const Case& c : cases) {
    List into = Strings({"a", "b", "c"});
    List from = Strings({"x", "y"});
    Join(from, into, c.pos);
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(CurrentIndex(into), 1);
    EXPECT_EQ(Dump(into), c.after) << c.pos;
    DisposeList(into);
  }
  const std::uint32_t before = platform::FreeTotal();
  List into = 0;
  NewList(into);
  List from = Strings({"p"});
  List child = Strings({"q"});
  listtest::AppendList(from, child);
  // Joining into an empty list moves the elements themselves, so child stays the same list with a
  // new owner and is not copied.
  Join(from, into, 1);
  EXPECT_EQ(Dump(into), "[p, [q]]");
  List alias = child;
  DisposeList(alias);  // the child now belongs to into
  EXPECT_EQ(reports, Strs{"Disposal of sublist before parent"});
  DisposeList(into);
  EXPECT_EQ(platform::FreeTotal(), before);
}

TEST_F(GenList, JoinRefusesWhatWouldLeaveADanglingOrCyclicTree) {
  List top = Strings({"a"});
  List child = Strings({"b"});
  listtest::AppendList(top, child);
  List held = child;
  List other = Strings({"c"});
  Join(held, other, 1);  // child's header would go while top still refers to it
  EXPECT_EQ(reports, Strs{"Disposal of sublist before parent"});
  List into = child;
  List from = top;
  Join(from, into, 1);  // top's elements, child among them, would move into child
  EXPECT_EQ(ListStatus, kListCycle);
  // Set again so that the call starts from top whatever the refused Join left in from. Passing one
  // variable as both arguments must be caught as well.
  from = top;
  Join(from, from, 1);
  EXPECT_EQ(reports, (Strs{"Disposal of sublist before parent", "Can't insert a list into itself",
                           "Can't insert a list into itself"}));
  // The refusals must come before anything is moved, so both trees are still whole.
  EXPECT_EQ(Dump(top), "[a, [b]]");
  EXPECT_EQ(Dump(other), "[c]");
  DisposeList(top);
  DisposeList(other);
}

TEST_F(GenList, JoinRefusesMoreThan65535Elements) {
  // Expanded memory names at most 65535 blocks, fewer than these lists need: the lists' own
  // limit is tested over conventional memory.
  ConventionalStorage();
  List a = 0;
  List b = 0;
  NewList(a);
  NewList(b);
  // Elements without data keep the memory needed for 65535 of them small.
  for (int i = 0; i < 65535; ++i) listtest::Append(a, 0, "");
  listtest::Append(b, 0, "z");
  // 65535 + 1 elements would not fit the 16-bit count. The refusal must leave both lists as they
  // were, so b still owns its element.
  Join(b, a, 1);
  EXPECT_EQ(reports, Strs{"Join too long"});
  EXPECT_EQ(ListLength(a), 65535);
  EXPECT_EQ(Dump(b), "[0:z]");
  reports.clear();
  listtest::Append(a, 0, "");
  EXPECT_EQ(reports, Strs{"Lack Memory"});  // a count of 65536 does not exist
  DisposeList(a);
  DisposeList(b);
}

TEST_F(GenList, CopyMakesAnIndependentTree) {
  List src = Strings({"a"});
  List child = Strings({"b"});
  listtest::AppendList(child, Strings({"c"}));
  // A sub-list element may hold a null reference. The copy has to keep it as an element, shown by
  // Dump as "-".
  List nullChild = 0;
  listtest::AppendList(child, nullChild);
  listtest::AppendList(src, child);
  // The zero in the middle checks that a copy goes by the stored size and does not stop at a zero
  // byte.
  listtest::Append(src, 9, std::string("\x01\x00\x02", 3));
  List dst = 0;
  Copy(src, dst);
  EXPECT_EQ(ListStatus, kListOk);
  EXPECT_EQ(CurrentIndex(dst), 1);
  EXPECT_EQ(Dump(dst), Dump(src));
  // The copy is changed and then disposed of while the source is still in use; a node or sub-list
  // shared by the two would show in the source's dump.
  Replace("changed", kString, dst, 1);
  DisposeList(dst);
  EXPECT_EQ(Dump(src), "[a, [b, [c], -], 9:\x01" + std::string(1, '\0') + "\x02]");
  DisposeList(src);
  Copy(0, dst);
  EXPECT_EQ(reports, Strs{"Uninit. list in Copy"});
}

TEST_F(GenList, CycleChecksRefuseAListInsideItsOwnTree) {
  List top = Strings({"a"});
  List child = Strings({"b"});
  listtest::AppendList(top, child);
  EXPECT_TRUE(ListReaches(top, top));
  EXPECT_FALSE(ListReaches(top, child));  // without CheckCycles only identity counts
  // A list that would hold itself or its own ancestor is refused even so: nothing could
  // walk, copy or dispose of it afterwards.
  listtest::AppendList(top, top);
  listtest::AppendList(child, top);
  ReplaceBlock(&top, 4, kSubList, child, 1);
  // Strs(3, ...) is three equal messages: one each for top into itself, top into its own child,
  // and the replacement.
  EXPECT_EQ(reports, Strs(3, "Can't insert a list into itself"));
  EXPECT_EQ(ListStatus, kListCycle);
  EXPECT_EQ(Dump(top), "[a, [b]]");
  reports.clear();
  CheckCycles = true;
  EXPECT_TRUE(ListReaches(top, child));
  listtest::AppendList(child, top);
  EXPECT_EQ(reports, Strs{"Can't insert a list into itself"});
  EXPECT_EQ(ListStatus, kListCycle);
  // The check has to come before the old element is given up, or "b" would be missing from the
  // dump below.
  ReplaceBlock(&top, 4, kSubList, child, 1);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(Dump(top), "[a, [b]]");
  List other = Strings({"c"});
  EXPECT_FALSE(ListReaches(other, top));
  // An unrelated list is still accepted with the checks on. It belongs to child now, so disposing
  // of top frees all three lists.
  listtest::AppendList(child, other);
  EXPECT_EQ(Dump(top), "[a, [b, [c]]]");
  DisposeList(top);
}

TEST_F(GenList, UninitialisedListsAreReportedByName) {
  struct Case {
    // The list is passed by value, so an operation can't change the caller's reference. The Join
    // row passes one list twice and still expects the uninitialised message, so that check comes
    // before the one for joining a list to itself.
    void (*op)(List);
    const char* report;
  } cases[] = {
      {[](List l) { ListLength(l); }, "Uninit. list in ListLength"},
      {[](List l) { char b[4]; std::int16_t k; GetElmt(l, 1, b, k); }, "Uninit. list in Get"},
      {[](List l) { char b[4]; std::int16_t k; NextElmt(l, 1, b, k); }, "Uninit. list in Next"},
      {[](List l) { Insert("a", kString, l, 1); }, "Uninit. list in Insert"},
      {[](List l) { Replace("a", kString, l, 1); }, "Uninit. list in Replace"},
      {[](List l) { Delete(l, 1, 1); }, "Uninit. list in Delete"},
      {[](List l) { List from = l; List into = l; Join(from, into, 1); }, "Uninit. list in Join"},
  };
  List dead = Strings({"a"});
  // DisposeList clears just the variable it is given, so stale keeps a non-zero reference to a
  // list that is gone. It must be refused exactly as 0 is.
  List stale = dead;
  DisposeList(dead);
  for (const Case& c : cases) {
    for (List l : {List{0}, stale}) {
      reports.clear();
      c.op(l);
      EXPECT_EQ(reports, Strs{c.report});
      EXPECT_EQ(ListStatus, kListNotList);
    }
  }
}

}  // namespace
