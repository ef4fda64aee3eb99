// The editor in an EDITOR field: the parameters made from the field and given back to it, the
// keys that leave the field, and coming back to the same text and cursor.
#include "entry/editor_fixture.h"
#include "fixtures/hook_guard.h"
#include "frames/accessors.h"
#include "frames/fields.h"

namespace editor_test {
namespace {

using namespace key;

// A boxed frame at screen (3, 2); the NOTES field is 20 columns wide and 3 lines high on the
// frame's text row 3 from column 9.
const TextLines kNotesFrame = {
    ":NOTE",
    "====================",
    "WINDOW:{",
    "  POSITION: (3, 2, 60, 12)",
    "  SINGLE BOX",
    "}",
    "COLORS:{",
    "  POINTERBAR = (BLACK, CYAN) REVERSEVIDEO",
    "}",
    "PARENTFRAME: MAIN  NORMALNEXT: DONE",
    "FIELDS:{",
    "  () 'NAME' STRING",
    "  () 'NOTES' EDITOR 3 LINES MAXLINES 5",
    "}",
    "--------------------",
    " Name:  #__________#",
    "",
    " Notes: #____________________#",
};
constexpr std::uint16_t kNotes = 2;

class EditorField : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    frm = CompileFrame(kNotesFrame);
    ASSERT_NE(frm, nullptr);
    frm->currentField = kNotes;
  }
  void TearDown() override {
    frames::DisposeFrame(frm);
    EditorTest::TearDown();
  }

  lists::List Notes(std::uint16_t field = kNotes) {
    lists::List l = 0;
    frames::EditorList(*frm, field, l);
    return l;
  }
  // One entry of the field as the field entry runs it: parameters from the field, the editor
  // on its text, everything given back.
  entry::EditParams Enter(const std::string& keys, bool insertMode = true) {
    entry::EditParams p;
    entry::EditParamsFromField(*frm, kNotes, p, insertMode);
    lists::List text = Notes();
    Keys(keys);
    entry::Edit(text, p);
    entry::EditParamsToField(p, text, *frm, kNotes);
    return p;
  }

  frames::Frame frm = nullptr;
};

TEST_F(EditorField, ParametersComeFromTheFieldAndItsFrame) {
  entry::EditParams p;
  entry::EditParamsFromField(*frm, kNotes, p, false);
  const std::uint16_t col = frames::FieldScreenColumn(*frm, kNotes);
  const std::uint16_t row = frames::FieldScreenRow(*frm, kNotes);
  EXPECT_EQ(p.left, col);
  EXPECT_EQ(p.top, row);
  EXPECT_EQ(p.right, col + 19);
  EXPECT_EQ(p.bottom, row + 2);
  EXPECT_EQ(p.topLine, 0);  // the compiler's first state word; the editor clamps it to 1
  EXPECT_EQ(p.cursorColumn, 1);
  EXPECT_EQ(p.cursorRow, 1);
  EXPECT_EQ(p.maxLines, 5);
  EXPECT_FALSE(p.readOnly);
  EXPECT_EQ(p.frame, frm);
  EXPECT_EQ(p.entryBox, entry::kNoBox);
  EXPECT_EQ(p.exitBox, entry::kNoBox);
  EXPECT_FALSE(p.statusLine);
  EXPECT_TRUE(p.overwrite);  // NOT insert mode
  EXPECT_EQ(p.textForeground, frm->colours[0]);
  EXPECT_EQ(p.textBackground, frm->colours[1]);
  frames::TextSegment segment;
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm, kNotes, record);
  frames::GetSegment(*frm, record.Segment(), segment);
  EXPECT_EQ(p.exitTextForeground, segment.foreground);
  EXPECT_EQ(p.exitTextBackground, segment.background);
}

TEST_F(EditorField, AFieldPastTheWindowIsEditedInsideIt) {
  frames::DisposeFrame(frm);
  frm = CompileFrame({":SMALL", "====================", "WINDOW:{", "  POSITION: (1, 1, 20, 5)",
                      "  SINGLE BOX", "}", "FIELDS:{", "  () 'NOTES' EDITOR 6 LINES", "}",
                      "--------------------", " #______________________________#"});
  ASSERT_NE(frm, nullptr);
  entry::EditParams p;
  entry::EditParamsFromField(*frm, 1, p, true);
  // The window's inner rectangle runs from column 2 to 19 and from row 2 to 4.
  EXPECT_EQ(p.right, 19);
  EXPECT_EQ(p.bottom, 4);
  // Stand-ins for the box's right side and bottom.
  for (std::uint16_t row = 2; row <= 5; ++row)
    screen::ScreenInterface.write(nullptr, 20, row, "|", 1);
  screen::ScreenInterface.write(nullptr, 2, 5, "------------------", 18);
  lists::List text = Notes(1);
  Keys(std::string(30, 'x') + K(kEnter) + "y" + K(kEnter) + "z" + K(kEnter) + "w" + K(kEsc));
  entry::Edit(text, p);
  for (std::uint16_t row = 2; row <= 5; ++row) EXPECT_EQ(VideoText(20, row, 1), "|") << row;
  EXPECT_EQ(VideoText(2, 5, 18), "------------------");
  EXPECT_EQ(ReadText(text), (TextLines{std::string(30, 'x'), "y", "z", "w"}));
}

TEST_F(EditorField, AnotherKindOfFieldIsRefused) {
  entry::EditParams p;
  entry::EditParamsFromField(*frm, 1, p, false);
  EXPECT_EQ(Messages(), std::vector<std::string>{"BadFld"});
  EXPECT_EQ(p.frame, nullptr);
}

struct LeaveCase {
  const char* name;
  std::string keys;   // after the field's text was set to two lines "ab" and "cd"
  std::uint16_t key;  // the key that left
  const char* command;
  std::uint32_t line, column;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

const LeaveCase kLeaveCases[] = {
    {"UpOnTheFirstLine", K(kUp), kUp, "CONTINUE", 1, 0},
    {"DownOnTheLastLine", K(kDown) + K(kDown), kDown, "CONTINUE", 2, 0},
    {"TabInTheMiddleOfALine", K(kRight) + K(kTab), kTab, "CONTINUE", 1, 1},
    {"ShiftTab", K(kShiftTab), kShiftTab, "CONTINUE", 1, 0},
    {"LeftAtColumnZero", K(kDown) + K(kLeft), kLeft, "CONTINUE", 2, 0},
    {"RightAtTheEnd", K(kEnd) + K(kRight), kRight, "CONTINUE", 1, 2},
    {"PgUpOnLineOne", K(kPgUp), kPgUp, "CONTINUE", 1, 0},
    {"PgDnOnTheLastLine", K(kDown) + K(kPgDn), kPgDn, "CONTINUE", 2, 0},
    {"EscGoesToTheParent", K(kEsc), kEsc, "MAIN", 1, 0},
    {"F10GoesToTheNextFrame", K(kDown) + K(kF10), kF10, "DONE", 2, 0},
};

class EditorLeaves : public EditorField, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(EditorLeaves, Case) {
  const LeaveCase& c = GetParam();
  lists::List text = Notes();
  lists::InsertBlock("ab", 2, lists::kString, text, 1);
  lists::InsertBlock("cd", 2, lists::kString, text, 2);
  const entry::EditParams p = Enter(c.keys);
  EXPECT_EQ(p.key, c.key);
  EXPECT_STREQ(p.command.s, c.command);
  EXPECT_EQ(CursorLine(p), c.line);
  EXPECT_EQ(CursorColumn(p), c.column);
  EXPECT_EQ(ReadText(Notes()), (TextLines{"ab", "cd"}));
  EXPECT_FALSE(p.modified);
}

INSTANTIATE_TEST_SUITE_P(Field, EditorLeaves, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorField, AnEmptyFieldOpensWithOneLineAndTheCursorAtOneOne) {
  const entry::EditParams p = Enter(K(kEsc));
  EXPECT_EQ(ReadText(Notes()), TextLines{""});
  EXPECT_EQ(p.topLine, 1);
  EXPECT_EQ(p.cursorColumn, 1);
  EXPECT_EQ(p.cursorRow, 1);
}

TEST_F(EditorField, LeavingAndComingBackFindsTheSameTextAndCursor) {
  Enter("first" + K(kEnter) + "second" + K(kEnter) + "third" + K(kEnter) + "fourth" + K(kTab));
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm, kNotes, record);
  EXPECT_TRUE(record.Changed());
  // Four lines in a window of three: the first line scrolled out, the cursor on the bottom row.
  EXPECT_EQ(record.Word(frames::field::kEditorState), 2);
  EXPECT_EQ(record.Word(frames::field::kEditorState + 2), 7);
  EXPECT_EQ(record.Word(frames::field::kEditorState + 4), 3);

  // Back again: the cursor where it was, and the text as it was left.
  const entry::EditParams p = Enter("!" + K(kTab));
  EXPECT_EQ(ReadText(Notes()), (TextLines{"first", "second", "third", "fourth!"}));
  EXPECT_EQ(CursorLine(p), 4);
  EXPECT_TRUE(p.modified);
  // What the window shows after the editing: lines 2 to 4, in the segment's colours.
  const std::uint16_t col = frames::FieldScreenColumn(*frm, kNotes);
  const std::uint16_t row = frames::FieldScreenRow(*frm, kNotes);
  EXPECT_EQ(VideoText(col, row, 20), "second              ");
  EXPECT_EQ(VideoText(col, row + 2, 20), "fourth!             ");
  EXPECT_EQ(VideoAttr(col, row), p.exitTextForeground | p.exitTextBackground << 4);
}

TEST_F(EditorField, TheParametersGoBackIntoTheField) {
  entry::EditParams p;
  entry::EditParamsFromField(*frm, kNotes, p, true);
  p.topLine = 7;
  p.cursorColumn = 3;
  p.cursorRow = 2;
  p.maxLines = 9;
  p.readOnly = true;
  p.modified = true;
  lists::List other = MakeText({"replaced"});
  entry::EditParamsToField(p, other, *frm, kNotes);
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm, kNotes, record);
  EXPECT_EQ(record.Word(frames::field::kEditorState), 7);
  EXPECT_EQ(record.Word(frames::field::kEditorState + 2), 3);
  EXPECT_EQ(record.Word(frames::field::kEditorState + 4), 2);
  EXPECT_EQ(record.Word(frames::field::kMaxLines), 9);
  EXPECT_EQ(record.bytes[frames::field::kReadOnly], 1);
  EXPECT_TRUE(record.Changed());
  // Another list takes the place of the field's sub-list in the editor list.
  EXPECT_EQ(Notes(), other);
  EXPECT_EQ(ReadText(Notes()), TextLines{"replaced"});
}

TEST_F(EditorField, MaxLinesFromTheFieldStopsEnter) {
  const entry::EditParams p =
      Enter(K(kEnter) + K(kEnter) + K(kEnter) + K(kEnter) + K(kEnter) + K(kEnter) + K(kEsc));
  EXPECT_EQ(ReadText(Notes()).size(), 5u);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_TRUE(p.modified);
}

TEST_F(EditorField, AnEditThatChangesNothingKeepsAnEarlierChange) {
  Enter("x" + K(kTab));
  const entry::EditParams p = Enter(K(kTab));
  EXPECT_FALSE(p.modified);
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm, kNotes, record);
  EXPECT_TRUE(record.Changed());
}

TEST_F(EditorField, TheMemoryKeyInsideTheEditorKeepsTheText) {
  vbtest::HookGuard keepFunctionKeys(
      frames::FunctionKeys, [](frames::FrameRecord&, std::uint16_t& key, text::CharsRef command) {
        if (key == frames::MemoryKey) key = 0;
        text::Assign("CONTINUE", command);
      });
  const entry::EditParams p = Enter("ab" + K(kF3) + "c" + K(kTab));
  EXPECT_EQ(ReadText(Notes()), TextLines{"abc"});
  EXPECT_EQ(p.key, kTab);
}

}  // namespace
}  // namespace editor_test
