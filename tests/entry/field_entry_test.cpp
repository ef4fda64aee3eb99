// The field entry on a frame built from display source: numbers with their range check and the
// blank rule, strings with insert mode and the change signature, help in the middle of an entry.
#include "entry/field_entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "entry/editor.h"
#include "entry_fixture.h"
#include "fixtures/hook_guard.h"
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/fields.h"
#include "frames/frame_stack.h"
#include "frames/prompts.h"
#include "text/strings.h"

namespace entry_test {
namespace {

// The window is narrower than the message, which is wrapped.
inline constexpr char kOutOfRange[] = "Entry out of range.  Press <Enter>";

class FieldEntryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    entry::InitFieldEntry();
    frm_.name = text::Chars<20>("ENTRY");
    frm_.parentFrame = text::Chars<20>("BACK");
    frm_.nextFrame = text::Chars<20>("ON");
    frm_.root = Compile({":ENTRY", std::string(20, '='), "FIELDS:{", "() 'NAME' STRING",
                         "() 'QTY' INTEGER [1..100]", "() 'PRICE' REAL [-1.25..99.5]",
                         "() 'NOTES' EDITOR 2 LINES", "() 'COUNT' INTEGER [0..9] REQUIRED",
                         "}", std::string(20, '-'), "Name:  #     #", "Qty:   #     #",
                         "Price: #      #", "Notes: #          #", "Count: #     #", ""});
    frames::FetchChildLists(frm_);
    frm_.left = 0;
    frm_.top = 0;
    frm_.right = 79;
    frm_.bottom = 22;
    frm_.kind = format::FrameKind::kInput;
    frm_.colours[2 * frames::kPointerBar] = 14;     // YELLOW
    frm_.colours[2 * frames::kPointerBar + 1] = 1;  // on BLUE
    frm_.colours[2 * frames::kNormalText] = 7;
    // One file per process: ctest runs the tests of this program side by side.
    dump_ = ::testing::TempDir() + "entry_snapshots." + std::to_string(::getpid()) + ".txt";
    std::remove(dump_.c_str());
    ::setenv("VB_SCREEN_DUMP", dump_.c_str(), 1);
    platform::SetTerminalSink([](const char*, std::size_t) {}, 80, 25);
    ::unsetenv("VB_SCREEN_DUMP");
    frames::ShowFrame(frm_, 0, 0, 0, 0);
  }
  void TearDown() override {
    platform::SetTerminalSink([](const char*, std::size_t) {}, 80, 25);
    std::remove(dump_.c_str());
    lists::DisposeList(frm_.root);
    EntryTest::TearDown();
  }

  void SetValue(const char* field, const std::string& value) {
    frames::SetFieldValue(frm_, text::CharsView(field, std::strlen(field) + 1),
                          text::CharsView(value.c_str(), value.size() + 1), false);
    frames::FieldRecord record;
    frames::GetFieldRecord(frm_, frm_.currentField, record);
    record.SetChanged(false);
    frames::PutFieldRecord(record, frm_, frm_.currentField);
  }
  std::string Value(std::uint16_t field) {
    char text[81] = {};
    frames::GetFieldText(frm_, field, text::CharsRef(text, 80));
    return text;
  }
  bool Changed(std::uint16_t field) {
    frames::FieldRecord record;
    frames::GetFieldRecord(frm_, field, record);
    return record.Changed();
  }
  // Runs the entry of field, shown at column 8 of its row, with keys.
  void Enter(std::uint16_t field, const std::string& keys) {
    frm_.currentField = field;
    key_ = 0;
    command_ = text::Chars<20>("");
    Keys(keys);
    entry::FieldEntry(frm_, 8, field, key_, command_);
  }
  // The screens seen before each key read, in order.
  std::string Snapshots() {
    std::ifstream in(dump_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Command() { return std::string(command_.s, command_.Len()); }

  frames::FrameRecord frm_;
  std::string dump_;
  std::uint16_t key_ = 0;
  text::Chars<20> command_;
};

struct NumberCase {
  const char* name;
  std::uint16_t field;  // 2 INTEGER [1..100] width 5, 3 REAL [-1.25..99.5] width 6,
                        // 5 INTEGER [0..9] REQUIRED width 5
  std::string start;
  std::string keys;
  std::string value;    // when the entry ended
  std::uint16_t key;
  std::string command;
  bool outOfRange;      // the out-of-range window was shown
  bool changed;
};

TEST_F(FieldEntryTest, NumbersAreCheckedAgainstTheirRange) {
  const NumberCase cases[] = {
      {"blank with min 1 is left blank", 2, "     ", kEnter, "     ", 13, "CONTINUE", false,
       false},
      {"a digit taken back is blank again", 2, "     ", "5" + kBackspace + kDown, "     ", 336,
       "CONTINUE", false, false},
      {"0 is refused", 2, "    0", kEnter + kEnter + kEsc, "    0", 27, "BACK", true, false},
      {"in range", 2, "     ", "42" + kTab, "   42", 9, "CONTINUE", false, true},
      {"above the range, then mended", 2, "     ", "500" + kEnter + kEnter + kBackspace + kUp,
       "   50", 328, "CONTINUE", true, true},
      {"esc leaves out of range", 2, "  500", kEsc, "  500", 27, "BACK", false, false},
      {"f2 asks and resumes without a range message", 2, "  500", kF2 + "x" + kEsc, "  500",
       27, "BACK", false, false},
      {"f10 is checked", 2, "  500", kF10 + kEnter + kEsc, "  500", 27, "BACK", true, false},
      {"retyping leaves the field unchanged", 2, "   42", kBackspace + kBackspace + "42" + kEnter,
       "   42", 13, "CONTINUE", false, false},
      {"blank real left blank", 3, "      ", kEnter, "      ", 13, "CONTINUE", false, false},
      {"real in range", 3, "      ", "4.5" + kEnter, "   4.5", 13, "CONTINUE", false, true},
      {"real below the range", 3, "      ", "-2" + kEnter + kEnter + kEsc, "  -2.0", 27, "BACK",
       true, true},
      {"a required blank field keeps its 0", 5, "     ", "0" + kEnter, "    0", 13, "CONTINUE",
       false, true},
  };
  for (const NumberCase& c : cases) {
    SetValue(c.field == 2 ? "QTY" : c.field == 3 ? "PRICE" : "COUNT", c.start);
    std::remove(dump_.c_str());
    // Keys the entry should not read: a fault then shows in the results instead of ending the
    // run at the end of the input.
    Enter(c.field, c.keys + kEnter + kEsc);
    EXPECT_EQ(Value(c.field), c.value) << c.name;
    EXPECT_EQ(key_, c.key) << c.name;
    EXPECT_EQ(Command(), c.command) << c.name;
    EXPECT_EQ(Snapshots().find(kOutOfRange) != std::string::npos, c.outOfRange) << c.name;
    EXPECT_EQ(Changed(c.field), c.changed) << c.name;
    EXPECT_EQ(Cells(8, c.field, static_cast<int>(c.value.size())), c.value) << c.name;
  }
}

TEST_F(FieldEntryTest, InsertingIntoAFullStringKeepsWhatIsPushedUntilTheEntryEnds) {
  SetValue("NAME", "abcde");
  vbtest::HookGuard keepInsertMode(entry::InsertMode, true);
  Enter(1, "X" + kLeft + kDel + "X" + kEnter);
  const std::string seen = Snapshots();
  // Before Left the field shows Xabcd, before the second X abcde again.
  const std::size_t first = seen.find("Name:  Xabcd");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(seen.find("Name:  abcde", first), std::string::npos);
  EXPECT_EQ(Value(1), "Xabcd");
  EXPECT_TRUE(Changed(1));
  EXPECT_EQ(key_, 13);
  EXPECT_EQ(Command(), "CONTINUE");
  EXPECT_TRUE(entry::InsertMode);  // kept for the next entry
  EXPECT_EQ(Cells(8, 1, 5), "Xabcd");
  EXPECT_EQ(CellAttr(8, 1), 0x1E);  // in the pointer bar's colours
}

TEST_F(FieldEntryTest, RetypingTheSameCharactersIsNoChange) {
  SetValue("NAME", "abcde");
  Enter(1, "abcde" + kDown);
  EXPECT_EQ(Value(1), "abcde");
  EXPECT_FALSE(Changed(1));
  EXPECT_EQ(key_, 336);
  Enter(1, "abcdf" + kDown);
  EXPECT_TRUE(Changed(1));
}

TEST_F(FieldEntryTest, HelpInsideAStringReturnsToTheSameCursorPosition) {
  lists::List help = frames_test::MakeLines({"Type a name."});
  lists::ReplaceBlock(&help, sizeof help, lists::kSubList, frm_.root, frames::kHelpTextElement);
  frames::FetchChildLists(frm_);
  SetValue("NAME", "     ");
  Enter(1, "ab" + kF1 + kEnter + "c" + kEnter);
  EXPECT_NE(Snapshots().find("Type a name."), std::string::npos);
  EXPECT_EQ(Value(1), "abc  ");
  EXPECT_EQ(key_, 13);
}

// What the stand-in editor saw and what it leaves.
struct EditorRun {
  bool called = false;
  bool overwrite = false;
  std::uint16_t left = 0, top = 0;
  lists::List given = 0;
  lists::List made = 0;
} editorRun;

void StandInEditor(lists::List& text, entry::EditParams& params) {
  editorRun.called = true;
  editorRun.overwrite = params.overwrite;
  editorRun.left = params.left;
  editorRun.top = params.top;
  editorRun.given = text;
  lists::Insert("typed in the editor", lists::kString, text, 1);
  editorRun.made = text;
  params.overwrite = false;  // the user pressed Ins: inserting from now on
  params.modified = true;
  params.key = 336;
  text::Assign("CONTINUE", params.command);
}

TEST_F(FieldEntryTest, AnEditorFieldRunsTheEditorOnItsLines) {
  editorRun = EditorRun();
  {
    vbtest::HookGuard keepEdit(entry::Edit, StandInEditor);
    entry::InsertMode = false;
    Enter(4, "");
  }
  ASSERT_TRUE(editorRun.called);
  EXPECT_TRUE(editorRun.overwrite);  // NOT the insert mode
  EXPECT_EQ(editorRun.left, 8);
  EXPECT_EQ(editorRun.top, 4);
  EXPECT_TRUE(entry::InsertMode);  // NOT the editor's overwrite flag
  EXPECT_EQ(key_, 336);
  EXPECT_EQ(Command(), "CONTINUE");
  EXPECT_TRUE(Changed(4));
  lists::List lines = 0;
  frames::EditorList(frm_, 4, lines);
  ASSERT_TRUE(lists::IsList(lines));
  EXPECT_EQ(lists::ListLength(lines), 1);
  char line[81] = {};
  std::int16_t kind = 0;
  lists::GetElmt(lines, 1, text::CharsRef(line, 80), kind);
  EXPECT_STREQ(line, "typed in the editor");
}

TEST_F(FieldEntryTest, WithoutAnEditorTheFieldStaysAsItIs) {
  {
    vbtest::HookGuard keepEdit(entry::Edit, nullptr);
    Enter(4, kDown);
  }
  EXPECT_NE(Snapshots().find("There is no text editor"), std::string::npos);
  EXPECT_EQ(key_, 336);
  EXPECT_EQ(Command(), "CONTINUE");
  EXPECT_FALSE(Changed(4));
}

TEST_F(FieldEntryTest, AFieldOfAnotherKindIsReported) {
  frames::FieldRecord record;
  frames::GetFieldRecord(frm_, 1, record);
  record.bytes[frames::field::kType] = 'J';
  frames::PutFieldRecord(record, frm_, 1);
  Enter(1, "");
  EXPECT_EQ(frames_test::reports,
            (std::vector<std::string>{"Unexpected field type entered"}));
  EXPECT_EQ(Command(), "CONTINUE");
}

TEST(IntegerInRange, ConvertsAndChecks) {
  struct Case {
    const char* text;
    std::int32_t min, max;
    bool want;
  } cases[] = {
      {"   42", 1, 100, true},     {"    0", 1, 100, false},  {"   -5", -5, 5, true},
      {"     ", 0, 100, false},    {"2147483647", 0, 2147483647, true},
      {"4294967297", 0, 100, false},  // wraps to 1: not a number of the range
      {"-2147483648", -2147483647 - 1, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(entry::IntegerInRange(text::CharsView(c.text, std::strlen(c.text) + 1), c.min,
                                    c.max),
              c.want)
        << c.text;
  EXPECT_TRUE(entry::RealInRange("  4.5", -1.25, 99.5));
  EXPECT_FALSE(entry::RealInRange("  -2.0", -1.25, 99.5));
  EXPECT_FALSE(entry::RealInRange("      ", -1.25, 99.5));
}

TEST(TextSignature, SeesEveryByteOfTheBuffer) {
  char a[80] = "abcde", b[80] = "abcde";
  EXPECT_EQ(entry::TextSignature(a, 80), entry::TextSignature(b, 80));
  b[70] = 'x';  // behind the end of the text
  EXPECT_NE(entry::TextSignature(a, 80), entry::TextSignature(b, 80));
  char c[80] = "abced";
  EXPECT_NE(entry::TextSignature(a, 80), entry::TextSignature(c, 80));
  // The rule worked through apart from this code, for abcde and Xabcd in 80-byte buffers.
  EXPECT_EQ(entry::TextSignature(a, 80), (entry::Signature{0x7A0F, 0x9B5A, 0xB343}));
  char d[80] = "Xabcd";
  EXPECT_EQ(entry::TextSignature(d, 80), (entry::Signature{0x844C, 0x4A79, 0x6833}));
  // The words of the empty buffer are the start values.
  EXPECT_EQ(entry::TextSignature(a, 0), (entry::Signature{0x5555, 0x9753, 0xE069}));
}

}  // namespace
}  // namespace entry_test
