// Frame text into segments: columns, blank runs, field marks, replace mode, colour codes,
// comment lines, and the extents learnt by field records and the window record.
#include "compiler_fixture.h"

namespace compiler_test {
namespace {

using namespace compiler;
using namespace frames;

// Compiles frame text and compares the segments it is split into. Seg is a comparable, printable
// copy of a segment's place, field number and text; Segs makes these copies so that whole lists
// can be checked at once. Colours are left out of Seg and are read from the compiled segments
// themselves. The last test follows the same positions into the field records and the window
// record.
struct Seg {
  // Row and column count from 1. Field 0 is plain text; other values number the fields from 1.
  std::uint16_t row, column, field;
  std::string text;
  bool operator==(const Seg&) const = default;
};

// Lets a failed comparison print its segments in readable form.
std::ostream& operator<<(std::ostream& o, const Seg& s) {
  return o << "(" << s.row << "," << s.column << ",f" << s.field << ",'" << s.text << "')";
}

std::vector<Seg> Segs(const Compiled& c) {
  std::vector<Seg> out;
  for (const auto& s : c.Segments()) out.push_back({s.row, s.column, s.field, s.text});
  return out;
}

class FrameTextTest : public CompilerTest {};

// Leaves the section open, so a case can add kField2 before its closing "}".
const std::string kField = "FIELDS:{ () 'A' STRING";
const std::string kField2 = "() 'B' STRING";

// Field marks take no column: after the six characters of "Name: " the field starts at 7. With
// REPLACE each mark becomes a blank, which moves the field to 8. A run of five blanks splits the
// text, while two stay inside it; a colour code keeps even three. Lines touched by a comment take
// no row, but empty lines do.
TEST_F(FrameTextTest, Segments) {
  struct Case {
    std::vector<std::string> commands;
    std::vector<std::string> text;
    std::vector<Seg> expected;
  } cases[] = {
      {{kField, "}"}, {"Name: #__________#"}, {{1, 1, 0, "Name: "}, {1, 7, 1, "__________"}}},
      {{"REPLACE", kField, "}"},
       {"Name: #__________#"},
       {{1, 1, 0, "Name:  "}, {1, 8, 1, "__________"}, {1, 18, 0, " "}}},
      {{}, {"Total     123"}, {{1, 1, 0, "Total"}, {1, 11, 0, "123"}}},
      {{}, {"   indented  two"}, {{1, 4, 0, "indented  two"}}},
      {{}, {"a", "      ", "", "b"}, {{1, 1, 0, "a"}, {4, 1, 0, "b"}}},
      {{}, {"a", "x (* dropped *) y", "(* open", "still comment", "closed *)", "b"},
       {{1, 1, 0, "a"}, {2, 1, 0, "b"}}},
      {{kField, kField2, "}"}, {"#one##two#"}, {{1, 1, 1, "one"}, {1, 4, 2, "two"}}},
      {{}, {"\xEA" "in   code\xEA" "   out"}, {{1, 1, 0, "in   code"}, {1, 10, 0, ""}, {1, 13, 0, "out"}}},
      {{}, {"\ttab", "\fform"}, {{1, 9, 0, "tab"}, {2, 1, 0, "form"}}},
      {{"FIELDMARK: ^", kField, "}"}, {"x ^val^"}, {{1, 1, 0, "x "}, {1, 3, 1, "val"}}},
  };
  for (const Case& c : cases) {
    // A field mark set by one case would otherwise still apply in the next.
    InitCompiler();
    Compiled got = CompileFrame(c.commands, c.text);
    ASSERT_EQ(got.error, "") << c.text[0];
    EXPECT_EQ(Segs(got), c.expected) << c.text[0];
  }
}

TEST_F(FrameTextTest, ColourCodesSetSegmentColours) {
  // The literal is split after \xE1 because the b of bold is a hex digit and would be read as part
  // of the escape.
  Compiled got = CompileFrame({"COLORS:{", "~ = (15, 4)", "}"}, {"plain ~bright~ \xE1" "bold\xE1"});
  ASSERT_EQ(got.error, "");
  std::vector<frames::TextSegment> s = got.Segments();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(std::string(s[0].text), "plain ");
  EXPECT_EQ(s[0].foreground, 7);
  EXPECT_EQ(s[0].background, 1);
  EXPECT_EQ(std::string(s[1].text), "bright");
  EXPECT_EQ(s[1].foreground, 15);
  EXPECT_EQ(s[1].background, 4);
  EXPECT_EQ(s[1].attribute, 0);  // a new code starts with the NORMALTEXT attribute
  EXPECT_EQ(std::string(s[2].text), " ");
  // Closing the code brings back the base colour, even for a single blank.
  EXPECT_EQ(s[2].foreground, 7);
  EXPECT_EQ(std::string(s[3].text), "bold");
  EXPECT_EQ(s[3].foreground, 15);
  EXPECT_EQ(s[3].background, 0);
  EXPECT_EQ(s[3].attribute, 1);
}

// Field 1 opens before the code and closes after it. Its text is split by the code into a and b,
// both still field 1.
TEST_F(FrameTextTest, NestedCodeInsideAFieldOpensAnotherField) {
  Compiled got = CompileFrame({kField, kField2, "}"}, {"#a\xEA" "b#c#\xEA" "#"});
  ASSERT_EQ(got.error, "");
  std::vector<Seg> s = Segs(got);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].field, 1);
  EXPECT_EQ(got.Segments()[1].foreground, 0);  // the reverse-video code
  EXPECT_EQ(s[2].field, 2);  // the second mark opened field 2 inside the colour code
  EXPECT_EQ(s[2].text, "c");
}

TEST_F(FrameTextTest, FieldRecordsAndExtents) {
  Compiled got = CompileFrame({"FIELDS:{ () 'A' STRING", "() 'NOTES' EDITOR 3 LINES", "}"},
                              {"Title", "", "Note: #__________#", "   #____#"});
  ASSERT_EQ(got.error, "");
  // Segments count from 1 over the whole frame: "Title", "Note: ", then the first field as 3.
  EXPECT_EQ(Word(got.Field(1), field::kSegment), 3);
  EXPECT_EQ(Word(got.Field(2), field::kSegment), 4);
  // The editor's three lines from row 4 reach row 6; its right edge is its last column.
  EXPECT_EQ(Word(got.Field(2), field::kLines), 6);
  EXPECT_EQ(Word(got.Field(2), field::kRightCol), 7);
  std::vector<unsigned char> w = got.Window();
  // "Note: " and ten underscores make 16; the marks are not counted.
  EXPECT_EQ(Word(w, window::kTextWidth), 16);
  // The text ends on row 4, but the editor's lines extend the height to 6.
  EXPECT_EQ(Word(w, window::kTextHeight), 6);
}

}  // namespace
}  // namespace compiler_test
