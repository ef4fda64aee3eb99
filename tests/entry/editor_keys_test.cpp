// The editor's keys on free-standing texts: each case starts from lines and a cursor, types
// keys and ends with Esc, then compares the lines, the cursor, the beeps and the modified flag.
#include "entry/editor_fixture.h"

namespace editor_test {
namespace {

struct KeyCase {
  const char* name;
  TextLines before;
  std::uint16_t line, column;  // the cursor at the start: line from 1, column from 0
  std::string keys;            // Esc is added
  TextLines after;
  std::uint32_t endLine, endColumn;
  std::uint32_t beeps = 0;
  // Tells that an edit took place, not that the lines differ: AltUBeyondMaxLinesBeeps ends with
  // its starting lines and still expects true. Cases that only move the cursor must say false.
  bool modified = true;
  bool overwrite = false, readOnly = false, wrap = false;
  // With 0 in maxLines the text may grow, as in EnterSplitsAtTheCursor, and with 0 in width the
  // default window stays.
  std::uint16_t maxLines = 0, width = 0;  // width: a window that many columns wide, no box
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// a failure then shows the name instead of the raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// Returns a string so that special keys and typed text can be joined in one case, as in Ks({kIns})
// + "X".
std::string Ks(std::initializer_list<std::uint16_t> keys) {
  std::string s;
  for (std::uint16_t k : keys) s += K(k);
  return s;
}

using namespace key;

// clang-format off
const KeyCase kCases[] = {
    {"TypingPastTheEndPadsWithBlanks", {"abcd"}, 1, 9, "X", {"abcd     X"}, 1, 10},
    {"InsertModeInserts", {"abcd"}, 1, 2, "XY", {"abXYcd"}, 1, 4},
    {"OverwriteModeReplaces", {"abcd"}, 1, 1, "XYZW", {"aXYZW"}, 1, 5, 0, true, true},
    {"EnterSplitsAtTheCursor", {"abcdef", "z"}, 1, 3, Ks({kEnter}), {"abc", "def", "z"}, 2, 0},
    {"EnterPastTheEndAddsAnEmptyLine", {"ab"}, 1, 5, Ks({kEnter}), {"ab", ""}, 2, 0},
    {"EnterAtMaxLinesBeepsAndChangesNothing", {"a", "b", "c"}, 2, 1, Ks({kEnter}), {"a", "b", "c"},
     2, 1, 1, false, false, false, false, 3},
    {"EnterBelowMaxLinesAddsALine", {"a", "b"}, 2, 1, Ks({kEnter}), {"a", "b", ""}, 3, 0, 0, true,
     false, false, false, 3},
    {"BackspaceDeletesBeforeTheCursor", {"abcd"}, 1, 2, Ks({kBackspace}), {"acd"}, 1, 1},
    {"BackspaceAtColumnZeroJoins", {"ab", "cd"}, 2, 0, Ks({kBackspace}), {"abcd"}, 1, 2},
    {"BackspaceOnTheFirstLineStartDoesNothing", {"ab"}, 1, 0, Ks({kBackspace}), {"ab"}, 1, 0, 0,
     false},
    {"DelDeletesAtTheCursor", {"abcd"}, 1, 1, Ks({kDel}), {"acd"}, 1, 1},
    {"DelAtTheEndJoinsTheNextLine", {"ab", "cd", "ef"}, 1, 2, Ks({kDel}), {"abcd", "ef"}, 1, 2},
    {"DelPastTheEndJoinsAtTheCursor", {"ab", "cd"}, 1, 4, Ks({kDel}), {"ab  cd"}, 1, 4},
    {"AltDThreeTimesThenAltUTwiceInsertsTheBlockTwice",
     {"1", "2", "3", "4", "5", "6"}, 2, 0, Ks({kAltD, kAltD, kAltD, kDown, kAltU, kAltU}),
     {"1", "5", "2", "3", "4", "2", "3", "4", "6"}, 3, 0},
    {"AltDAtAnotherLineStartsANewBlock", {"1", "2", "3", "4"}, 1, 0,
     Ks({kAltD, kDown, kAltD, kCtrlPgDn, kAltI}), {"2", "3", "4"}, 2, 1},
    {"AltDOnTheOnlyLineLeavesOneEmptyLine", {"only"}, 1, 2, Ks({kAltD}), {""}, 1, 2},
    {"AltDOnTheLastLineMovesUp", {"1", "2"}, 2, 0, Ks({kAltD}), {"1"}, 1, 0},
    {"AltUBeyondMaxLinesBeeps", {"1", "2", "3"}, 1, 0, Ks({kAltD, kAltU, kAltU}), {"1", "2", "3"},
     1, 0, 1, true, false, false, false, 3},
    {"ReadOnlyIgnoresEveryChange", {"ab", "cd"}, 1, 1,
     "x" + Ks({kEnter, kBackspace, kDel, kAltD, kAltU, kIns, kF7, kShiftF7}) + "y",
     {"ab", "cd"}, 1, 1, 0, false, false, true},
    {"ReadOnlyStillMoves", {"ab", "cd"}, 1, 0, Ks({kDown, kEnd}), {"ab", "cd"}, 2, 2, 0, false,
     false, true},
    {"InsTogglesOverwrite", {"abcd"}, 1, 0, Ks({kIns}) + "X", {"Xbcd"}, 1, 1},
    {"WrapMovesTheLastWordOnPastTheWidth", {"aaaa bbbb cccc dddd"}, 1, 19, "ef",
     {"aaaa bbbb cccc ", "ddddef"}, 2, 6, 0, true, false, false, true, 0, 20},
    {"WrapFollowsTheCursorIntoTheNextParagraphLine", {"aaaa bbbb cccc dddd", "eeee"}, 1, 4, "XX",
     {"aaaaXX bbbb cccc ", "dddd eeee"}, 1, 6, 0, true, false, false, true, 0, 20},
    {"ShiftF7TurnsWrapOnAndReflows", {"aaa bbb", "ccc ddd"}, 1, 0, Ks({kShiftF7}),
     {"aaa bbb ", "ccc ddd"}, 1, 0, 0, true, false, false, false, 0, 10},
    {"F7WithoutWrapDoesNothing", {"aaa bbb", "ccc ddd"}, 1, 0, Ks({kF7}), {"aaa bbb", "ccc ddd"}, 1,
     0, 0, false, false, false, false, 0, 10},
    {"F7ReflowsAnAlreadyWrappedParagraphWithoutChange", {"aaa bbb ", "ccc ddd"}, 2, 0, Ks({kF7}),
     {"aaa bbb ", "ccc ddd"}, 2, 0, 0, false, false, false, true, 0, 10},
    {"HomeAndEnd", {"abcdef"}, 1, 3, Ks({kEnd, kLeft, kHome, kRight}), {"abcdef"}, 1, 1, 0, false},
    {"RightAtTheEndGoesToTheNextLine", {"ab", "cd"}, 1, 2, Ks({kRight}), {"ab", "cd"}, 2, 0, 0,
     false},
    {"LeftAtColumnZeroGoesToThePreviousLineEnd", {"ab", "cd"}, 2, 0, Ks({kLeft}), {"ab", "cd"}, 1,
     2, 0, false},
    {"NextWordOverTheWordAndItsBlanks", {"one  two three", "four"}, 1, 1,
     Ks({kCtrlRight, kF4, kF4, kF4}), {"one  two three", "four"}, 2, 0, 0, false},
    {"PreviousWord", {"one  two three"}, 1, 14, Ks({kCtrlLeft, kCtrlLeft, kCtrlLeft}),
     {"one  two three"}, 1, 0, 0, false},
    {"CtrlPgDnToTheEndCtrlPgUpToTheStart", {"a", "bb", "ccc"}, 2, 1, Ks({kCtrlPgDn}),
     {"a", "bb", "ccc"}, 3, 3, 0, false},
    {"CtrlPgUpToLineOne", {"a", "bb", "ccc"}, 3, 1, Ks({kCtrlPgUp}), {"a", "bb", "ccc"}, 1, 0, 0,
     false},
    {"UpOnLineOneAndDownOnTheLastStay", {"a", "b"}, 1, 0, Ks({kUp, kDown, kDown, kDown}), {"a", "b"},
     2, 0, 0, false},
    {"ControlCharactersAreTyped", {""}, 1, 0, "\x01", {"\x01"}, 1, 1},
};
// clang-format on

class EditorKeys : public EditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, Case) {
  const KeyCase& c = GetParam();
  FreeMovement();
  lists::List text = MakeText(c.before);
  entry::EditParams p;
  // Sets the defaults, so the case's own values have to be assigned after it.
  entry::InitEditParams(p);
  p.cursorRow = c.line;
  // The table counts columns from 0 and the editor from 1, so column 9 becomes 10.
  p.cursorColumn = static_cast<std::uint16_t>(c.column + 1);
  p.overwrite = c.overwrite;
  p.readOnly = c.readOnly;
  p.wrap = c.wrap;
  p.maxLines = c.maxLines;
  if (c.width != 0) {
    // A box would take a column on each side; without one, columns 1 to c.width all hold text,
    // which the wrap cases count on.
    p.entryBox = p.exitBox = entry::kNoBox;
    p.left = 1;
    p.right = c.width;
  }
  // The keys must be waiting before Edit starts, and the final Esc is what makes it return.
  Keys(c.keys + K(kEsc));
  entry::Edit(text, p);
  // EXPECT rather than ASSERT lets the remaining checks and DisposeList run after a mismatch.
  EXPECT_EQ(ReadText(text), c.after);
  EXPECT_EQ(CursorLine(p), c.endLine);
  EXPECT_EQ(CursorColumn(p), c.endColumn);
  // The count is exact. In AltUBeyondMaxLinesBeeps, Alt-D leaves two lines, the first Alt-U makes
  // three again, and the second would make four with maxLines 3, so one beep is due.
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_EQ(p.modified, c.modified);
  // Shows that the added Esc ended the edit and no earlier key did.
  EXPECT_EQ(p.key, kEsc);
  lists::DisposeList(text);
}

// The row's name becomes the last part of the test name, as in
// Keys/EditorKeys.Case/InsertModeInserts, so names must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, EditorKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
