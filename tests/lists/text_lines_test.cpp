// Line measurements, in-line editing, tab expansion, line copying and paragraph reflow.
#include "lists/text_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/block_notation.h"
#include "lists/text_reflow.h"
#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Dump;
using listtest::reports;
using listtest::Strings;
using Strs = std::vector<std::string>;

class TextLines : public listtest::ListTest {};

TEST_F(TextLines, Measurements) {
  List l = Strings({"   x", "", "ab", "  "});
  listtest::Append(l, 4, "raw");
  struct Case {
    std::uint16_t i, length;
    std::int16_t lead, kind;
  } cases[] = {{1, 4, 3, kString}, {2, 0, -1, kString}, {3, 2, 0, kString}, {4, 2, 2, kString}, {5, 3, 0, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(LineLength(l, c.i), c.length) << c.i;
    EXPECT_EQ(LeadingBlanks(l, c.i), c.lead) << c.i;
    EXPECT_EQ(ElmtKind(l, c.i), c.kind) << c.i;
  }
  EXPECT_EQ(MaxLineLength(l), 4);
  EXPECT_EQ(TextSize(l, 1, 3), 6);
  EXPECT_EQ(TextSize(l, 3, 900), 7);
  EXPECT_TRUE(reports.empty());
  List empty = Strings({});
  EXPECT_EQ(MaxLineLength(empty), 0);
  DisposeList(empty);
  DisposeList(l);
}

TEST_F(TextLines, InsertAndOverwriteText) {
  struct Case {
    bool overwrite;
    const char* line;
    const char* text;
    std::uint16_t pos;
    const char* after;
  } cases[] = {
      {false, "abcde", "XY", 99, "abcdeXY"},  // position cut to the line length
      {false, "abcde", "XY", 0, "XYabcde"},
      {false, "abcde", "XY", 2, "abXYcde"},
      {false, "", "XY", 0, "XY"},
      {true, "abcde", "XYZ", 4, "abcdXYZ"},   // 5 + 3 - 1: seven characters
      {true, "abcde", "XY", 1, "aXYde"},      // in place
      {true, "abc", "XY", 5, "abc  XY"},      // the gap is blanks
  };
  for (const Case& c : cases) {
    List l = Strings({"before", c.line, "after"});
    const auto n = static_cast<std::uint16_t>(std::strlen(c.text));
    if (c.overwrite) OverwriteText(l, 2, c.text, n, c.pos); else InsertText(l, 2, c.text, n, c.pos);
    EXPECT_EQ(Dump(l), std::string("[before, ") + c.after + ", after]") << c.line << " " << c.pos;
    DisposeList(l);
  }
  // Text taken from the line itself, as when an editor shifts characters left.
  List self = Strings({"abcde"});
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  GetElmtAddr(self, 1, a, size, kind);
  OverwriteText(self, 1, platform::PtrAs<const char>(a) + 1, 3, 0);
  EXPECT_EQ(Dump(self), "[bcdde]");
  DisposeList(self);
  EXPECT_TRUE(reports.empty());
  List l = 0;
  NewList(l);
  listtest::Append(l, 3, "raw");
  InsertText(l, 1, "!", 1, 0);
  EXPECT_EQ(reports, Strs{"Not a string"});
  EXPECT_EQ(Dump(l), "[!raw]");
  char s[8];
  reports.clear();
  listtest::Append(l, 3, "k");
  GetTextLine(l, 2, s);
  EXPECT_EQ(reports, Strs{"Not a string"});
  DisposeList(l);
}

TEST_F(TextLines, BlankTexts) {
  const std::string farRight = std::string(200, ' ') + "text";
  struct Case {
    std::vector<std::string> lines;
    bool blank;
  } cases[] = {
      {{}, true}, {{"", "   "}, true}, {{"", " x"}, false}, {{farRight}, false}, {{std::string(300, ' ')}, true},
  };
  for (const Case& c : cases) {
    List l = 0;
    NewList(l);
    for (const std::string& s : c.lines) listtest::Append(l, kString, s);
    EXPECT_EQ(IsBlankText(l), c.blank);
    DisposeList(l);
  }
  EXPECT_TRUE(IsBlankText(0));
  List l = 0;
  NewList(l);
  listtest::Append(l, 5, "  ");
  EXPECT_FALSE(IsBlankText(l));
  DisposeList(l);
  EXPECT_TRUE(reports.empty());
}

TEST_F(TextLines, AByteOrderMarkIsDroppedFromTheFirstLineOnly) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    Strs lines;
    bool dropped;
    std::string after;
  } cases[] = {
      {{bom + ":MAIN", bom + "x"}, true, "[:MAIN, " + bom + "x]"},
      {{bom}, true, "[]"},
      {{bom + "ab"}, true, "[ab]"},
      {{":MAIN"}, false, "[:MAIN]"},
      {{"\xEF\xBB"}, false, "[\xEF\xBB]"},
  };
  for (const Case& c : cases) {
    // As a file's lines are read: without a 0 byte of their own.
    List l = 0;
    NewList(l);
    for (const std::string& line : c.lines) listtest::Append(l, kString, line);
    EXPECT_EQ(DropByteOrderMark(l), c.dropped) << c.after;
    EXPECT_EQ(Dump(l), c.after);
    DisposeList(l);
  }
  List empty = 0;
  NewList(empty);
  EXPECT_FALSE(DropByteOrderMark(empty));
  DisposeList(empty);
  EXPECT_TRUE(reports.empty());
}

TEST_F(TextLines, DetabExpandsEveryLineWithATab) {
  const std::string longLine = std::string(300, 'x') + "\ty";
  List l = Strings({"a\tb", "plain", "\t\tc  ", ""});
  listtest::Append(l, kString, longLine);
  bool changed = false;
  DetabText(l, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Dump(l), "[a       b, plain,                 c, , " + std::string(300, 'x') + "    y]");
  DetabText(l, changed);
  EXPECT_FALSE(changed);
  DisposeList(l);

  // Lines read from a file keep every byte: a tab after a 0 byte is past the string's end
  // and stays where it is, and the search goes on past that line.
  const char bytes[] = "a\0\tb\r\nx\ty\r\n";
  platform::Address block = 0;
  storage::DosAlloc(block, sizeof bytes - 1);
  std::memcpy(platform::Ptr(block), bytes, sizeof bytes - 1);
  ListFromBlock(block, sizeof bytes - 1, "\r\n", "\r\n", 0, kString, l);
  DetabText(l, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Dump(l), "[a, x       y]");
  DisposeList(l);
}

TEST_F(TextLines, CopyLinesCountsAndPlaces) {
  struct Case {
    std::uint16_t from, count, at;
    const char* after;
  } cases[] = {
      {2, 2, 1, "[b, c, X, Y]"}, {3, 9, 2, "[X, c, d, Y]"}, {1, 1, 3, "[X, Y, a]"},
      {4, 1, 65000, "[X, Y, d]"}, {5, 1, 1, "[X, Y]"},
  };
  for (const Case& c : cases) {
    List src = Strings({"a", "b", "c", "d"});
    List dst = Strings({"X", "Y"});
    CopyLines(src, c.from, c.count, dst, c.at);
    EXPECT_EQ(Dump(dst), c.after) << c.from << " " << c.count << " " << c.at;
    EXPECT_EQ(Dump(src), "[a, b, c, d]");
    DisposeList(src);
    DisposeList(dst);
  }
  List self = Strings({"a", "b"});
  CopyLines(self, 1, 2, self, 2);
  EXPECT_EQ(Dump(self), "[a, a, b, b]");
  List child = Strings({"deep"});
  listtest::AppendList(self, child);
  List other = Strings({});
  CopyLines(self, 5, 1, other, 1);
  DisposeList(self);  // the copy holds a tree of its own
  EXPECT_EQ(Dump(other), "[[deep]]");
  DisposeList(other);
}

struct Reflow {
  std::vector<std::string> lines;
  std::uint16_t indent, width, line, cursorLine, cursorCol;
  std::int32_t cursorOffset;
  std::vector<std::string> after;
  std::uint16_t lineAfter, cursorLineAfter, cursorColAfter;
  std::int32_t lineDelta, charDelta, cursorOffsetAfter;
};

TEST_F(TextLines, ReflowParagraph) {
  const Reflow cases[] = {
      // Joined, then cut after the second blank.
      {{"aaa bbb", "ccc ddd"}, 0, 10, 1, 2, 1, 0, {"aaa bbb ", "ccc ddd"}, 3, 2, 1, 0, 1 - 2 + 2, 0},
      // A word without break characters is cut after width characters.
      {{"abcdefghijklmno"}, 0, 10, 1, 1, 12, 0, {"abcdefghij", "klmno"}, 3, 2, 2, 1, 2, 0},
      // Each line takes in one following line per call.
      {{"a", "b", "c"}, 0, 80, 1, 3, 0, 0, {"a b", "c"}, 3, 2, 0, -1, 1 - 2, 0},
      // The next line is not indented like the paragraph: nothing to join.
      {{"  one", "two"}, 2, 80, 1, 1, 0, 0, {"  one", "two"}, 2, 1, 0, 0, 0, 0},
      // A cursor on the joined line moves onto line i; the offset is recomputed.
      {{"ab", "cd", "ef"}, 0, 80, 1, 2, 1, 5, {"ab cd", "ef"}, 3, 1, 4, -1, -1, 4},
      // Continuation lines get the indentation; the cut never falls inside it.
      {{"  abcdefghijkl"}, 2, 6, 1, 1, 0, 0, {"  abcd", "  efgh", "  ijkl"}, 4, 1, 0, 2, 8, 0},
      // A paragraph ends at a blank line, which stays where it is, however often it is reflowed.
      {{"aaa bbb", "ccc", "", "ddd"}, 0, 80, 1, 1, 0, 0, {"aaa bbb ccc", "", "ddd"},
       2, 1, 0, -1, 1 - 2, 0},
      {{"aaa", "bbb", "ccc", "", "ddd"}, 0, 80, 1, 1, 0, 0, {"aaa bbb", "ccc", "", "ddd"},
       3, 1, 0, -1, 1 - 2, 0},
      {{"  aaa", "  bbb", "  ", "  ddd"}, 2, 80, 1, 1, 0, 0, {"  aaa bbb", "  ", "  ddd"},
       2, 1, 0, -1, 1 - 4, 0},
      // Indentation as wide as the line: no cut could make progress.
      {{"    xxxxxxxx"}, 4, 4, 1, 1, 0, 0, {"    xxxxxxxx"}, 2, 1, 0, 0, 0, 0},
  };
  for (const Reflow& c : cases) {
    List l = 0;
    NewList(l);
    for (const std::string& s : c.lines) listtest::Append(l, kString, s);
    std::uint16_t line = c.line, cursorLine = c.cursorLine, cursorCol = c.cursorCol;
    std::int32_t lineDelta = 99, charDelta = 99, cursorOffset = c.cursorOffset;
    ReflowParagraph(l, c.indent, c.width, line, cursorLine, cursorCol, lineDelta, charDelta, cursorOffset);
    std::string expected = "[";
    for (const std::string& s : c.after) expected += (expected.size() > 1 ? ", " : "") + s;
    EXPECT_EQ(Dump(l), expected + "]") << c.lines[0];
    EXPECT_EQ(line, c.lineAfter) << c.lines[0];
    EXPECT_EQ(cursorLine, c.cursorLineAfter) << c.lines[0];
    EXPECT_EQ(cursorCol, c.cursorColAfter) << c.lines[0];
    EXPECT_EQ(lineDelta, c.lineDelta) << c.lines[0];
    EXPECT_EQ(charDelta, c.charDelta) << c.lines[0];
    EXPECT_EQ(cursorOffset, c.cursorOffsetAfter) << c.lines[0];
    DisposeList(l);
  }
  EXPECT_TRUE(reports.empty());
}

}  // namespace
