// String operations: truncation, ordering, blank handling, justification.
#include "text/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::CharsRef;
using text::CharsView;

// A string of capacity cap holding s (cut), with the bytes behind it marked so that a
// missing or misplaced terminator shows.
struct Buf {
  // Capacities must stay below 64 to leave marker bytes behind the string; the constructor does
  // not check this.
  char b[64];
  std::size_t cap;
  Buf(const std::string& s, std::size_t c) : cap(c) {
    // The marker is not 0, so a lost terminator lets the string run on into visible '#'
    // characters.
    std::memset(b, '#', sizeof b);
    std::memcpy(b, s.data(), s.size() < c ? s.size() : c);
    // A string that fills the capacity gets no terminator: "ABC" with capacity 3 is ended by the
    // capacity alone.
    if (s.size() < c) b[s.size()] = 0;
  }
  CharsRef Ref() { return CharsRef(b, cap); }
  std::string Str() const { return std::string(b, CharsView(b, cap).Len()); }
  bool Untouched() const {  // nothing written past the capacity
    for (std::size_t i = cap; i < sizeof b; ++i)
      if (b[i] != '#') return false;
    return true;
  }
};

// The view excludes the terminator, so its end is given by the size of s.
CharsView V(const std::string& s) { return CharsView(s.data(), s.size()); }

TEST(Strings, AssignCutsAtTheCapacity) {
  char four[4];
  text::Assign("ABCDEF", four);
  // The full array has no terminator, so the length must be given; building the string from the
  // bare pointer would read past it.
  EXPECT_EQ(std::string(four, 4), "ABCD");
  EXPECT_EQ(text::Length(four), 4u);

  Buf big("", 10);
  text::Assign("AB", big.Ref());
  EXPECT_EQ(big.Str(), "AB");
  // Starts filled with x, so the copy must write its own terminator; otherwise the result would
  // read "ABCxxxxx".
  Buf cut("xxxxxxxx", 8);
  text::AssignCut(V("ABC"), cut.Ref());  // a smaller array without terminator
  EXPECT_EQ(cut.Str(), "ABC");
  Buf small("", 3);
  text::AssignCut(V("ABCDE"), small.Ref());
  EXPECT_EQ(small.Str(), "ABC");
  EXPECT_TRUE(small.Untouched());
}

TEST(Strings, CompareIsBytewiseWithPrefixFirst) {
  struct Case {
    std::string a, b;
    // The sign is checked as exactly -1, 0 or 1. For "\x80" against "z", signed bytes would
    // compare -128 with 122 and turn the order round.
    int want;
  } cases[] = {
      {"AB", "ABC", -1}, {"b", "B", 1}, {"", "", 0}, {"ABC", "ABC", 0},
      {"\x80", "z", 1},  // unsigned bytes
      {"ABD", "ABC", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Compare(V(c.a), V(c.b)), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(text::Equal(V(c.a), V(c.b)), c.want == 0);
  }
}

// A string fills its array or ends at its first 0, whichever comes first, in either argument.
TEST(Strings, EqualEndsAtTheArrayOrTheFirstZero) {
  struct Case {
    const char* a;
    std::size_t capA;
    const char* b;
    // May be 0, in which case no byte of b belongs to the string; it still equals a string whose
    // first byte is 0.
    std::size_t capB;
    bool want;
  } cases[] = {
      {"ABC", 3, "ABC", 4, true},     // full array against a terminated string
      {"ABCD", 3, "ABC", 4, true},    // the array ends before the D
      {"ABCD", 4, "ABC", 4, false},   // here the D counts
      {"AB\0X", 4, "AB", 2, true},    // bytes after the end do not count
      {"AB\0X", 4, "AB\0Y", 4, true},
      {"AB", 2, "ABC", 3, false},
      {"", 1, "", 0, true},
      {"A", 1, "", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Equal(CharsView(c.a, c.capA), CharsView(c.b, c.capB)), c.want)
        << c.a << "/" << c.capA << " vs " << c.b << "/" << c.capB;
    EXPECT_EQ(text::Equal(CharsView(c.b, c.capB), CharsView(c.a, c.capA)), c.want);
    // Equal and Compare must agree on where a string ends, or lookups by one and ordering by the
    // other would differ.
    EXPECT_EQ(text::Compare(CharsView(c.a, c.capA), CharsView(c.b, c.capB)) == 0, c.want);
  }
}

// Operations of one string argument and a result, in a table.
TEST(Strings, EditingOperations) {
  using Op = void (*)(CharsRef);
  // Each operation edits the buffer in place, and some rows pass the same string as source and
  // result. Concat of "ABCD" and "xyz" into the latter must save "xyz" from being overwritten
  // first; with capacity 6 it gives "ABCDxy".
  struct Case {
    const char* name;
    // The slice rows begin with "zz" to show that old content is replaced, even when the slice is
    // empty.
    std::string in;
    // Overflow is lost at the right end: inserting "xyz" at 2 into "ABCD" with capacity 5 gives
    // "ABxyz". RightJustify is different: for a narrower field it drops trailing blanks and then
    // cuts the front, so "ABCDE  " in 3 becomes "CDE".
    std::size_t cap;
    // Positions count from 0. Inserting at the length appends, while a position behind the
    // terminator or at the capacity of a shorter string leaves the string alone. A capture-free
    // lambda converts to this plain function pointer.
    Op op;
    // Two results need tracing. A tab in column 3 gives five blanks, up to column 8, but in column
    // 7 it gives nine, up to column 16, not a single one. Growing "AB" by SetLength replaces the
    // terminator with a copy of the character before it, so the marker behind becomes part of the
    // string: "ABB#".
    std::string want;
  } cases[] = {
      {"concat", "xyz", 6, [](CharsRef s) { text::Concat("ABCD", s, s); }, "ABCDxy"},
      {"concat self first", "ab", 8, [](CharsRef s) { text::Concat(s, "!", s); }, "ab!"},
      {"append cut", "ABC", 5, [](CharsRef s) { text::Append(s, "DEFG"); }, "ABCDE"},
      {"append self", "ab", 8, [](CharsRef s) { text::Append(s, s); }, "abab"},
      {"insert middle", "ACD", 8, [](CharsRef s) { text::Insert("B", s, 1); }, "ABCD"},
      {"insert cut", "ABCD", 5, [](CharsRef s) { text::Insert("xyz", s, 2); }, "ABxyz"},
      {"insert tail cut", "ABCD", 6, [](CharsRef s) { text::Insert("xy", s, 1); }, "AxyBCD"},
      {"insert at end", "AB", 5, [](CharsRef s) { text::Insert("C", s, 2); }, "ABC"},
      {"insert past cap", "AB", 5, [](CharsRef s) { text::Insert("C", s, 5); }, "AB"},
      {"insert behind terminator", "AB", 8, [](CharsRef s) { text::Insert("C", s, 4); }, "AB"},
      {"insert self", "AB", 8, [](CharsRef s) { text::Insert(s, s, 1); }, "AABB"},
      {"delete", "ABCDE", 8, [](CharsRef s) { text::Delete(s, 1, 2); }, "ADE"},
      {"delete too many", "ABCDE", 5, [](CharsRef s) { text::Delete(s, 3, 9); }, "ABC"},
      {"delete past end", "ABC", 5, [](CharsRef s) { text::Delete(s, 3, 1); }, "ABC"},
      {"slice", "", 3, [](CharsRef s) { text::Slice("ABCDEF", 1, 4, s); }, "BCD"},
      {"slice short", "zz", 8, [](CharsRef s) { text::Slice("ABC", 2, 4, s); }, "C"},
      {"slice empty", "zz", 8, [](CharsRef s) { text::Slice("ABC", 3, 1, s); }, ""},
      {"set length cut", "ABCDE", 8, [](CharsRef s) { text::SetLength(s, 2); }, "AB"},
      {"set length grow", "AB", 4, [](CharsRef s) { text::SetLength(s, 9); }, "ABB#"},
      {"set length cap 1", "", 1, [](CharsRef s) { text::SetLength(s, 1); }, " "},
      {"set length full", "ABC", 3, [](CharsRef s) { text::SetLength(s, 5); }, "ABC"},
      {"caps", "aZ{\x81", 8, [](CharsRef s) { text::Caps(s); }, "AZ{\x81"},
      {"strip leading", "xxAxx", 8, [](CharsRef s) { text::StripLeading('x', s); }, "Axx"},
      {"strip trailing", "xxAxx", 8, [](CharsRef s) { text::StripTrailing('x', s); }, "xxA"},
      {"strip all", "xxx", 3, [](CharsRef s) { text::StripTrailing('x', s); }, ""},
      {"remove char", "a.b.c.", 8, [](CharsRef s) { text::RemoveChar('.', s); }, "abc"},
      {"remove char first", ".ab..c", 8, [](CharsRef s) { text::RemoveChar('.', s); }, "abc"},
      {"remove char full", "ab.c", 4, [](CharsRef s) { text::RemoveChar('.', s); }, "abc"},
      {"remove char none", "abc", 8, [](CharsRef s) { text::RemoveChar('.', s); }, "abc"},
      {"tab at 0", "\tA", 12, [](CharsRef s) { text::ExpandTabs(s); }, "        A"},
      {"tab at 7", "1234567\tA", 20, [](CharsRef s) { text::ExpandTabs(s); },
       "1234567         A"},
      {"tab at 3", "abc\td\te", 20, [](CharsRef s) { text::ExpandTabs(s); },
       "abc     d       e"},
      {"tab cut", "ab\tc", 5, [](CharsRef s) { text::ExpandTabs(s); }, "ab   "},
      {"compress", "  A   B ", 10, [](CharsRef s) { text::CompressBlanks(s); }, "A B"},
      {"compress tabs", "\tA\t\tB\t", 40, [](CharsRef s) { text::CompressBlanks(s); }, "A B"},
      {"compress blank", "    ", 4, [](CharsRef s) { text::CompressBlanks(s); }, ""},
      {"insert chars", "AB", 8, [](CharsRef s) { text::InsertChars('-', s, 1, 3); }, "A---B"},
      {"insert chars cut", "AB", 3, [](CharsRef s) { text::InsertChars('-', s, 1, 5); }, "A--"},
      {"center", "AB", 10, [](CharsRef s) { text::Center(s, 7); }, "  AB   "},
      {"center strips", "  AB ", 10, [](CharsRef s) { text::Center(s, 6); }, "  AB  "},
      {"center cuts", "ABCDEF", 10, [](CharsRef s) { text::Center(s, 3); }, "ABC"},
      {"right", "MENU", 21, [](CharsRef s) { text::RightJustify(s, 20); },
       "                MENU"},
      {"right cuts front", "ABCDE  ", 21, [](CharsRef s) { text::RightJustify(s, 3); }, "CDE"},
      {"right wider than cap", "AB", 4, [](CharsRef s) { text::RightJustify(s, 9); }, "  AB"},
      {"right blank", "  ", 8, [](CharsRef s) { text::RightJustify(s, 4); }, "    "},
      {"left", "  AB", 10, [](CharsRef s) { text::LeftJustify(s, 4); }, "AB  "},
      {"left cuts", "ABCDE", 10, [](CharsRef s) { text::LeftJustify(s, 2); }, "AB"},
      {"shift in", "ABCDE", 8, [](CharsRef s) { text::ShiftIn("XY", s, 2); }, "XYCDE"},
      {"shift in appends", "ABC", 8, [](CharsRef s) { text::ShiftIn("XY", s, 7); }, "CXY"},
      {"shift in long src", "AB", 8, [](CharsRef s) { text::ShiftIn("XYZ", s, 2); }, "XY"},
      {"blank shift", "ABCDE", 8, [](CharsRef s) { text::BlankShift(s, 1, 2); }, "  ADE"},
      {"replace", "a-b-c", 10, [](CharsRef s) { text::ReplaceAll("-", "+", s); }, "a+b+c"},
      {"replace longer", "a-b", 10, [](CharsRef s) { text::ReplaceAll("-", "--", s); },
       "a--b"},
      {"replace rescans", "aaab", 10, [](CharsRef s) { text::ReplaceAll("ab", "b", s); }, "b"},
      {"replace empty old", "ab", 10, [](CharsRef s) { text::ReplaceAll("", "x", s); }, "ab"},
      {"replace cut", "a-b-c", 5, [](CharsRef s) { text::ReplaceAll("-", "==", s); }, "a==b="},
  };
  // ShiftIn inserts at the position and drops as many characters from the front: "ABCDE" becomes
  // "ABXYCDE", then "XYCDE". ReplaceAll lets new text join the characters before it in a further
  // match, so "aaab" shrinks to "aab", "ab" and "b"; yet the new text alone is not matched again,
  // so replacing "-" by "--" ends.
  for (auto& c : cases) {
    Buf b(c.in, c.cap);
    c.op(b.Ref());
    // When the expected text fills the capacity, all its bytes are compared, so a stray 0 shows
    // up. Otherwise the length comes from the terminator that the operation left.
    std::string got(b.b, c.want.size() == c.cap ? c.cap : CharsView(b.b, c.cap).Len());
    EXPECT_EQ(got, c.want) << c.name;
    // The text above covers only the bytes within the capacity; an overrun is noticed here alone.
    EXPECT_TRUE(b.Untouched()) << c.name;
  }
}

TEST(Strings, IsBlank) {
  EXPECT_TRUE(text::IsBlank(""));
  EXPECT_TRUE(text::IsBlank("   "));
  EXPECT_FALSE(text::IsBlank(" a "));
  // Only the space character counts as blank here, unlike in CompressBlanks, which also squeezes
  // and trims tabs.
  EXPECT_FALSE(text::IsBlank("\t"));
}

}  // namespace
