// Field declarations and the 65-byte records, prompt lines and editor lists they produce.
#include "compiler_fixture.h"

namespace compiler_test {
namespace {

using namespace compiler;
using namespace frames;

// Compiles field declarations and reads the resulting records back byte by byte. Declare wraps the
// declarations in one FIELDS section and draws the given number of fields on a single text line;
// the compiled frame is then read through Field, which counts from 1. Prompt texts and editor
// texts live in lists of their own, and a record refers to them by position. The tests cover the
// field types, choice groups, real ranges and declarations spread over several sections.
class FieldsTest : public CompilerTest {
 protected:
  // Compiles the declarations with one field on screen per record.
  Compiled Declare(const std::vector<std::string>& declarations, std::size_t onScreen) {
    // The braces get lines of their own, so each declaration starts at the beginning of a line.
    std::vector<std::string> commands = {"FIELDS:{"};
    commands.insert(commands.end(), declarations.begin(), declarations.end());
    commands.push_back("}");
    std::string line;
    // onScreen has to equal the number of records, or the compile fails with more or fewer fields
    // than on screen. GROUP lines and prompt texts make no record and are not counted.
    for (std::size_t i = 0; i < onScreen; ++i) line += "#ab# ";
    return CompileFrame(commands, {line});
  }
};

// Nine strings give eight records, because "Enter the price" is the prompt text of the field above
// it.
TEST_F(FieldsTest, RecordsByType) {
  Compiled got = Declare({"(N) 'Name' STRING REQUIRED HELP NH",
                          "(27) 'First name is long enough' GOTO M2",
                          "(5) 'QTY' INTEGER [-5..100]",
                          "() 'PRICE' REAL [0.5..9.5] PROMPT",
                          "Enter the price",
                          "() '' DISPLAYONLY",
                          "(x) 'NOTES' EDITOR 5 LINES READONLY MAXLINES 50",
                          "(y) 'S2' STRING READONLY MAXLINES 3",
                          "(z) 'BIG' REAL [-1.25E2..2]"},
                         8);
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.Fields(), 8);
  auto f = [&](std::uint16_t n) { return got.Field(n); };

  // Text parts are stored whole: nothing of an earlier, longer token behind the terminator.
  auto padded = [](std::string s, std::size_t n) { return s + std::string(n - s.size(), '\0'); };
  // Returns the bytes with their zeros, so leftovers behind a terminator are seen. The record is
  // held in r because both iterators must come from the same vector.
  auto raw = [&](std::uint16_t n, std::size_t at, std::size_t len) {
    std::vector<unsigned char> r = f(n);
    return std::string(r.begin() + at, r.begin() + at + len);
  };
  // Names are stored in upper case: Name becomes NAME followed by twelve zero bytes.
  EXPECT_EQ(raw(1, field::kName, 16), padded("NAME", 16));
  EXPECT_EQ(f(1)[field::kType], 'S');
  EXPECT_EQ(f(1)[field::kRequired], 1);
  EXPECT_EQ(raw(1, field::kHelpFrame, 20), padded("NH", 20));

  // The name is cut after 16 characters, and then fills its part with no terminator.
  EXPECT_EQ(Text(f(2), field::kName, 16), "FIRST NAME IS LO");
  EXPECT_EQ(f(2)[field::kType], 'J');
  // A selector of digits is stored as the number, so 27 passes although (ab) is refused for having
  // two characters.
  EXPECT_EQ(Word(f(2), field::kSelector), 27);
  EXPECT_EQ(raw(2, field::kTarget, 20), padded("M2", 20));

  EXPECT_EQ(f(3)[field::kType], 'I');
  EXPECT_EQ(Long(f(3), field::kIntMin), -5);
  EXPECT_EQ(Long(f(3), field::kIntMax), 100);

  EXPECT_EQ(f(4)[field::kType], 'R');
  EXPECT_EQ(Real(f(4), field::kRealMin), 0.5);
  EXPECT_EQ(Real(f(4), field::kRealMax), 9.5);
  // Counts from 1 into the prompt list, so the first prompt is 1.
  EXPECT_EQ(Word(f(4), field::kPrompt), 1);
  EXPECT_EQ(Strings(got.Child(kPromptElement)), std::vector<std::string>{"Enter the price"});

  EXPECT_EQ(Text(f(5), field::kName, 16), "");
  EXPECT_EQ(f(5)[field::kType], 'D');

  EXPECT_EQ(f(6)[field::kType], 'E');
  EXPECT_EQ(Word(f(6), field::kEditorText), 1);
  EXPECT_EQ(Word(f(6), field::kEditorState), 0);
  EXPECT_EQ(Word(f(6), field::kEditorState + 2), 1);
  EXPECT_EQ(Word(f(6), field::kEditorState + 4), 1);
  EXPECT_EQ(Word(f(6), field::kMaxLines), 50);
  EXPECT_EQ(f(6)[field::kReadOnly], 1);
  lists::List editors = got.Child(kEditorElement);
  ASSERT_EQ(lists::ListLength(editors), 1);
  // Starts at 0 so that the check below depends on the call really supplying a list.
  lists::List editorText = 0;
  lists::GetChildList(editors, 1, editorText);
  // The editor owns an empty list, which is not the same as having none.
  EXPECT_TRUE(lists::IsList(editorText));
  EXPECT_EQ(lists::ListLength(editorText), 0);

  EXPECT_EQ(f(7)[field::kReadOnly], 0);  // READONLY and MAXLINES belong to editors
  EXPECT_EQ(Word(f(7), field::kMaxLines), 0);

  // The exponent form is read in full: -1.25E2 is -125.
  EXPECT_EQ(Real(f(8), field::kRealMin), -125.0);
  EXPECT_EQ(Real(f(8), field::kRealMax), 2.0);
  for (std::uint16_t n = 1; n <= 8; ++n) EXPECT_EQ(f(n).size(), field::kSize);
}

// GROUP makes no record itself; its size goes into each of its choices, together with the choice's
// place from 1. The first choice starts out selected.
TEST_F(FieldsTest, GroupsOfChoices) {
  Compiled got = Declare({"() 'SIZE' GROUP 3", "(S) 'SMALL' CHOICE", "(M) 'MEDIUM' CHOICE",
                          "(L) 'LARGE' CHOICE"},
                         3);
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.Fields(), 3);
  for (std::uint16_t n = 1; n <= 3; ++n) {
    std::vector<unsigned char> r = got.Field(n);
    EXPECT_EQ(r[field::kType], 'C');
    // A letter selector is stored as its character code.
    EXPECT_EQ(Word(r, field::kSelector), std::string("SML")[n - 1]);
    EXPECT_EQ(Word(r, field::kGroupSize), 3);
    EXPECT_EQ(Word(r, field::kPlace), n);
    EXPECT_EQ(r[field::kSelected], n == 1 ? 1 : 0);
  }
  // The group is full after two choices, so the third counts as standing outside any group.
  Compiled fourth = Declare({"() 'SIZE' GROUP 2", "(S) 'A' CHOICE", "(M) 'B' CHOICE", "(L) 'C' CHOICE"}, 3);
  EXPECT_EQ(fourth.error, "(L) 'C' CHOICE : Choice fields must be inside groups");
}

TEST_F(FieldsTest, RangesThatCompiledBeforeKeepTheirRecord) {
  struct Case {
    std::string range;
    // The first number goes to min and the second to max without being put in order: [0.25..-0.5]
    // keeps 0.25 as min. A comma separates them as well as two dots.
    double min, max;
  } cases[] = {{"[1..10]", 1, 10}, {"[-3..-1]", -3, -1}, {"[0..0]", 0, 0}, {"[1,5]", 1, 5},
               {"[0.25..-0.5]", 0.25, -0.5}};
  for (const Case& c : cases) {
    Compiled got = Declare({"() 'R' REAL " + c.range}, 1);
    ASSERT_EQ(got.error, "") << c.range;
    EXPECT_EQ(Real(got.Field(1), field::kRealMin), c.min) << c.range;
    EXPECT_EQ(Real(got.Field(1), field::kRealMax), c.max) << c.range;
  }
}

// A second FIELDS section continues the numbering, so B is field 2. Declarations may also share a
// line with either brace.
TEST_F(FieldsTest, SeveralSectionsAppend) {
  Compiled got = CompileFrame({"FIELDS:{ (a) 'A' STRING", "}", "FIELDS:{", "(b) 'B' STRING }"},
                              {"#x# #y#"});
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.Fields(), 2);
  EXPECT_EQ(Text(got.Field(2), field::kName, 16), "B");
}

}  // namespace
}  // namespace compiler_test
