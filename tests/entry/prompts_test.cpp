// Prompts: a field's own prompt line, and the default of each kind with the arrows decoded and
// the range put in.
#include "frames/prompts.h"

#include "entry_fixture.h"
#include "frames/display.h"

namespace entry_test {
namespace {

// Compiles one form with a field of each kind and asks for prompts by field number.
class PromptsTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    frames::InitPrompts();
    // Numbers follow the order of the descriptions from 1, and the GROUP line takes none: GO is 1,
    // ONE is 2, and so on to OWN at 8. The line after PROMPT is the text for OWN, so moving or
    // adding a description shifts the numbers used in the tests.
    frm_.root = Compile({":PROMPTS", std::string(20, '='), "FIELDS:{",
                         "(G) 'GO' GOTO NEXT", "() 'G' GROUP 1", "(c) 'ONE' CHOICE",
                         "() 'NAME' STRING", "() 'NOTES' EDITOR 2 LINES",
                         "() 'QTY' INTEGER [1..100]", "() 'PRICE' REAL [-1.25..99.5]",
                         "() 'SHOWN' DISPLAY", "() 'OWN' STRING PROMPT", "Type your own.",
                         "}", std::string(20, '-'),
                         "#Go#  #( ) one#", "#_____#", "#          #", "", "#   #  #      #",
                         "#shown#  #own#"});
    // Works on the compiled tree, so the root has to be set first.
    frames::FetchChildLists(frm_);
  }
  void TearDown() override {
    // The fixture owns the compiled list and releases it before the base tear-down.
    lists::DisposeList(frm_.root);
    EntryTest::TearDown();
  }
  frames::FrameRecord frm_;
};

// Field 7, the display field, is left out because it has no prompt. The limits come out as the
// form wrote them: [-1.25..99.5] gives "between -1.25 and 99.5".
TEST_F(PromptsTest, EachKindHasItsPrompt) {
  struct Case {
    std::uint16_t field;
    std::string want;
  } cases[] = {
      {1, "Enter selects the highlighted choice.  Use \x18 or \x19 to move to another choice."},
      {2, "Use \x11\xc4 or \xc4\x10 to change the highlighted choice, or \x18\x19 to move to "
          "another field."},
      {3, "Fill in the blank and press \x18 or \x19 to change fields, or F10 if finished."},
      {4, "Alt-D deletes lines; Alt-U undeletes; Shift-F7 toggles wrapping."},
      {5, "Enter a number between 1 and 100."},
      {6, "Enter a number between -1.25 and 99.5."},
      {8, "Type your own."},
  };
  for (const auto& c : cases) {
    char text[81] = {};
    frames::GetPrompt(frm_, c.field, text::CharsRef(text, 80));
    EXPECT_EQ(std::string(text), c.want) << c.field;
  }
  // None of these kinds may report an error; a field without a prompt reports BadFld.
  EXPECT_TRUE(frames_test::messages.empty());
}

TEST_F(PromptsTest, TheGotoPromptShowsTheArrowsOnTheStatusLine) {
  // Gives the frame the full width and puts its bottom at row 24, the row read back below.
  frm_.right = 79;
  frm_.bottom = 24;
  char text[81] = {};
  frames::GetPrompt(frm_, 1, text::CharsRef(text, 80));
  frames::StatusLineMessage(frm_, text::CharsRef(text, 80));
  const std::string line = Cells(1, 24, 80);
  const std::size_t use = line.find("Use ");
  // Fatal, because substr would throw if the text were not found.
  ASSERT_NE(use, std::string::npos) << line;
  // Ten cells: "Use " is four, each arrow one and " or " four.
  EXPECT_EQ(line.substr(use, 10), "Use \x18 or \x19");
}

TEST_F(PromptsTest, ADisplayFieldHasNone) {
  char text[81] = "as it was";
  // The refusal must leave the caller's buffer as it was, so the text is filled beforehand.
  frames::GetPrompt(frm_, 7, text::CharsRef(text, 80));
  EXPECT_STREQ(text, "as it was");
  EXPECT_EQ(frames_test::messages, (std::vector<std::string>{"BadFld"}));
}

}  // namespace
}  // namespace entry_test
