// Every compiler message with the error text and line it is reported with.
#include "compiler_fixture.h"

namespace compiler_test {
namespace {

// Feeds wrong and extreme sources to the compiler and checks the error text, the line number and
// the state of the other outputs. Mistakes in a source come back in error and line, while lack of
// memory shows up in reports and rows that cannot be encoded show up in messages. Source mistakes
// are driven by a table, and compiler state is reset after each case because settings and open
// colour codes pass from one frame to the next. The other tests look at what a failed, empty,
// oversized or very tall source does to the outputs.
class ErrorsTest : public CompilerTest {};

const std::string kSep(20, '=');
// Ends the commands; what follows it is frame text.
const std::string kEnd(20, '-');

// An expected text is the offending line, then " : " and the message. Blanks around words already
// read may be gone from the quoted line: FRAME BELOW comes back as FRAMEBELOW, and BORDER = (16,
// 1) as BORDER= (16, 1). A mismatch between declared and shown fields quotes no line at all.
TEST_F(ErrorsTest, FrameErrorsQuoteTheLineAndGiveItsNumber) {
  struct Case {
    // One string per source line. Several cases stop early to test the end of input, such as
    // DATA:{ followed by a single line and no closing brace.
    std::vector<std::string> source;
    // Compared whole, quoted line included. A parent frame name of 19 letters is an error here,
    // whereas an overlong name in the header is cut.
    std::string error;
    std::uint16_t line;
  } cases[] = {
      {{"no header here", "text"}, "no header here : Frame must start with either ==== or frame name", 1},
      {{":MENU extra", kSep, kEnd},
       ":MENU extra : Frame name incorrect or missing; must have ':' in col 0", 1},
      {{kSep, kEnd}, "Frame name incorrect or missing; must have ':' in col 0", 2},
      {{":F", kSep, "PARENTFRAME"}, "PARENTFRAME : Bad Parent Frame", 3},
      {{":F", kSep, "PARENTFRAME: ABCDEFGHIJKLMNOPQRS"},
       "PARENTFRAME: ABCDEFGHIJKLMNOPQRS : Bad Parent Frame", 3},
      {{":F", kSep, "NORMALNEXT"}, "NORMALNEXT : normal next frame name is missing", 3},
      {{":F", kSep, "FRAME BELOW"},
       "FRAMEBELOW : Invalid designation of Frame Above, Below, Left, or Right", 3},
      {{":F", kSep, "FIELDMARK: XY"}, "FIELDMARK: XY : Bad FieldMark", 3},
      {{":F", kSep, "FIELDMARK:"}, "FIELDMARK: : Bad FieldMark", 3},
      {{":F", kSep, "DATA"}, "DATA : data list is missing or format is invalid", 3},
      {{":F", kSep, "HELP: INDEX"}, "HELP:INDEX : help list is missing or format is invalid", 3},
      {{":F", kSep, "DATA:{", "one line"}, "one line : Command sections must end with \"}\"", 4},
      {{":F", kSep, "BOGUS"}, "BOGUS : unrecognized command", 3},
      {{":F", kSep}, kSep + " : unrecognized command", 2},
      {{":F", kSep, "WINDOW NOBOX"}, "WINDOWNOBOX : unrecognized command", 3},
      {{":F", kSep, "WINDOW:", "NOBOX"}, "NOBOX : Command sections must start with \":{\"", 4},
      {{":F", kSep, "WINDOW:{ NOBOX", kEnd}, kEnd + " : Command sections must end with \"}\"", 4},
      // The end of the source stays the end: a read after it does not start the line again.
      {{":F", kSep, "WINDOW:{", "CAPTION:"}, "CAPTION: : Command sections must end with \"}\"", 4},
      {{":F", kSep, "WINDOW:{ POSITION (1,1,2,2) }"},
       "WINDOW:{POSITION(1,1,2,2) } : colon after position or heading key word is missing", 3},
      {{":F", kSep, "WINDOW:{ POSITION: (0, 1, 2, 3) }"},
       "WINDOW:{POSITION: (0, 1, 2, 3) } : Either numbers or separators are invalid, check format", 3},
      {{":F", kSep, "WINDOW:{ POSITION: (10, 1, 5, 25) }"},
       "WINDOW:{POSITION: (10, 1, 5, 25) } : Upper left corner is not above and left of the lower right",
       3},
      {{":F", kSep, "WINDOW:{ HEADING (2) }"},
       "WINDOW:{HEADING(2) } : colon after position or heading key word is missing", 3},
      {{":F", kSep, "WINDOW:{ HEADING: two }"},
       "WINDOW:{HEADING: two } : Either numbers or separators are invalid, check format", 3},
      {{":F", kSep, "WINDOW:{ SHADOW }"},
       "WINDOW:{SHADOW} : Invalid keyword in windows subsection command", 3},
      {{":F", kSep, "COLORS:{", "BORDER (1, 2)"}, "BORDER(1, 2) : Designate colors with \"=\"", 4},
      {{":F", kSep, "COLORS:{", "BORDER = (1, 2)"},
       "BORDER= (1, 2) : Command sections must end with \"}\"", 4},
      {{":F", kSep, "COLORS:{", "BORDER = 1, 2"},
       "BORDER= 1, 2 : Color statements must be of form := (number, number) attribute", 4},
      {{":F", kSep, "COLORS:{", "BORDER = (1, 2) SHINY"},
       "BORDER= (1, 2) SHINY : Color statements must be of form := (number, number) attribute", 4},
      {{":F", kSep, "COLORS:{", "FRAME = (1, 2)"},
       "FRAME= (1, 2) : Color statements must be of form := (number, number) attribute", 4},
      {{":F", kSep, "COLORS:{", "BORDER = (16, 1)"},
       "BORDER= (16, 1) : Colors must be valid name or number < 16:", 4},
      // A word's first run of digits is its number.
      {{":F", kSep, "COLORS:{", "BORDER = (A19, 1)"},
       "BORDER= (A19, 1) : Colors must be valid name or number < 16:", 4},
      {{":F", kSep, "COLORS:{", "BORDER = (1, PURPLE)"},
       "BORDER= (1, PURPLE) : Colors must be valid name or number < 16:", 4},
      {{":F", kSep, "FIELDS:{", "'X' STRING"},
       "'X' STRING : Field subcommands must start with \"(\"", 4},
      {{":F", kSep, "FIELDS:{", "(ab) 'X' STRING"},
       "(ab) 'X' STRING : field selector must be a single character", 4},
      {{":F", kSep, "FIELDS:{", "(a) \"X\" STRING"},
       "(a) \"X\" STRING : field name (may be null) in quotes must be supplied", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' WIDGET"},
       "(a) 'X' WIDGET : invalid field type or keyword", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' CHOICE"},
       "(a) 'X' CHOICE : Choice fields must be inside groups", 4},
      {{":F", kSep, "FIELDS:{", "() '' GROUP 0"},
       "() '' GROUP 0 : Either numbers or separators are invalid, check format", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' INTEGER 5"},
       "(a) 'X' INTEGER 5 : Max and min acceptable values in brackets are missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' INTEGER [1..]"},
       "(a) 'X' INTEGER [1..] : Max and min acceptable values in brackets are missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' INTEGER [1.5..3]"},
       "(a) 'X' INTEGER [1.5..3] : Either numbers or separators are invalid, check format", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' REAL [1..x]"},
       "(a) 'X' REAL [1..x] : Either numbers or separators are invalid, check format", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' EDITOR LINES"},
       "(a) 'X' EDITOR LINES : number of lines for the editor field is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' EDITOR 5 ROWS"},
       "(a) 'X' EDITOR 5 ROWS : number of lines for the editor field is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' EDITOR 5 LINES MAXLINES"},
       "(a) 'X' EDITOR 5 LINES MAXLINES : number of lines for the editor field is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' STRING HELP"},
       "(a) 'X' STRING HELP : frame name for help is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' STRING PROMPT }"},
       "(a) 'X' STRING PROMPT } : prompt text is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' STRING PROMPT", kEnd},
       "(a) 'X' STRING PROMPT : prompt text is missing", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' STRING"}, "(a) 'X' STRING : Command sections must end with \"}\"", 4},
      {{":F", kSep, "FIELDS:{", "(a) 'X' STRING", "(b) 'Y' STRING", "}", kEnd, "#x#"},
       "More fields in command section than on screen", 8},
      {{":F", kSep, kEnd, "#x# #y#"}, "Fewer fields in command section than on screen", 4},
      {{":F", kSep, "FIELDMARK: ' '", kEnd, "a b"}, "a b : Improper nesting of color codes", 5},
  };
  for (const Case& c : cases) {
    Compiled got = Compile(c.source);
    // EXPECT, not ASSERT, so that one wrong case does not hide those after it; the last source
    // line tells which case it was.
    EXPECT_EQ(got.error, c.error) << c.source.back();
    EXPECT_EQ(got.line, c.line) << c.error;
    // A failed compile must still return a list with its full number of elements, since readers
    // pick elements by position.
    EXPECT_EQ(lists::ListLength(got.result), frames::kFrameElementCount) << c.error;
    compiler::InitCompiler();  // a failed frame may leave the field mark or colours changed
    // A colour code left open by this case would otherwise still be open when the next source is
    // compiled.
    compiler::ReleaseColourNesting();
  }
  // Mistakes in a source belong in error and line alone; a report here would mean that some case
  // ran into a different kind of failure.
  EXPECT_TRUE(reports.empty());
}

// A header that is found but wrong clears the name, so a caller cannot take an old name for the
// result of this compile.
TEST_F(ErrorsTest, FailedHeaderLeavesNoNameBehind) {
  Compiled bad = Compile({":MENU extra", kSep, kEnd});
  EXPECT_EQ(bad.name, "");  // not the name of the frame compiled before
  // No lines at all is neither an error nor a frame: error is empty and the name keeps the value
  // it had before the call.
  Compiled empty = Compile({});
  EXPECT_EQ(empty.name, "previous");
  EXPECT_EQ(empty.error, "");
}

TEST_F(ErrorsTest, OversizedSourceIsRefusedAndLeavesTheOutputs) {
  // 300 lines of 250 characters make 75,000 characters of source.
  std::vector<std::string> source(300, std::string(250, 'x'));
  lists::List lines = MakeLines(source);
  // The outputs start with recognisable values, so any write by the refused call shows. 12345 is
  // not a real list and must not be disposed of.
  lists::List result = 12345;
  // Room for the 20 characters a frame name may have, plus the terminator.
  char name[21] = "kept";
  char error[256] = "old";
  std::uint16_t line = 7;
  // Called directly, because the test has to choose what the outputs hold beforehand.
  compiler::CompileFrame(lines, result, name, error, line);
  EXPECT_EQ(reports, std::vector<std::string>{"Too little memory"});
  EXPECT_EQ(result, 12345u);
  EXPECT_STREQ(name, "kept");
  EXPECT_STREQ(error, "old");
  EXPECT_EQ(line, 7);
  lists::DisposeList(lines);
}

// Running out of rows does not fail the compile: error stays empty and the problem is shown as a
// message instead.
TEST_F(ErrorsTest, RowsBeyondTheEncodableRangeShowEncodErr) {
  std::vector<std::string> source = {":TALL"};
  // There is no separator after the header, so these lines are text straight away. 16385 is 2^14 +
  // 1, and that many rows must give exactly one EncodErr.
  source.insert(source.end(), 16385, "x");
  Compiled got = Compile(source);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(messages, std::vector<std::string>{"EncodErr"});
}

}  // namespace
}  // namespace compiler_test
