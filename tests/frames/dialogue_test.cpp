// The dialogue: what ControlFrame returns for the keys of its tables, on frames compiled from
// small sources, with keys fed through a pipe as DOS key codes.
#include "frames/dialogue.h"

#include <unistd.h>

#include "fixtures/hook_guard.h"
#include "fixtures/scratch_dir.h"
#include "frames/accessors.h"
#include "frames/display.h"
#include "frames/field_kinds.h"
#include "frames/fields.h"
#include "frames/frame_builders.h"
#include "frames/frame_cache.h"
#include "frames/frame_run.h"
#include "frames/frame_stack.h"
#include "frames/prompts.h"
#include "frames_fixture.h"
#include "platform/bios_video.h"
#include "platform/keyboard.h"
#include "storage/stacks.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace frames_test {
namespace {

const std::string kSep(20, '=');
const std::string kEnd(20, '-');
const std::string kDown("\0P", 2), kUp("\0H", 2), kRight("\0M", 2), kLeft("\0K", 2);
const std::string kF1("\0;", 2), kF2("\0<", 2), kF10("\0D", 2), kPgDn("\0Q", 2);
const std::string kEsc("\x1b"), kEnter("\r"), kTab("\t");

class Dialogue : public FramesTest {
 protected:
  void TearDown() override {
    if (frm_ != nullptr) frames::DisposeFrame(frm_);
    if (file_ != nullptr) frames::CloseDisplayFile(file_);
    if (fd_ >= 0) close(fd_);
    FramesTest::TearDown();
  }

  // The keys the dialogue will read, as DOS key codes.
  void Keys(const std::string& bytes) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(p[1]);
    if (fd_ >= 0) close(fd_);
    fd_ = p[0];
    platform::InitKeyboard(fd_);
  }
  // Is the next unread key this byte? (Keys(...) always ends with a spare "~".)
  bool Unread(char c) { return platform::DosReadChar() == static_cast<std::uint8_t>(c); }

  // A frame compiled from command lines and text lines, shown, in frm_.
  void Frame(const std::vector<std::string>& commands, const std::vector<std::string>& lines) {
    std::vector<std::string> source{":F", kSep};
    source.insert(source.end(), commands.begin(), commands.end());
    source.push_back(kEnd);
    source.insert(source.end(), lines.begin(), lines.end());
    lists::List compiled = Compile(source);
    ASSERT_TRUE(lists::IsList(compiled));
    frames::NewFrame(nullptr, frm_);
    frames::AttachFrameList(*frm_, compiled);
    frames::ShowFrame(*frm_, 0, 0, 0, 0);
  }

  std::string Run(std::uint16_t startField = 0) {
    frames::Command command;
    frames::ControlFrame(*frm_, startField, "", false, command);
    return Str(command);
  }

  // The character on the screen at column, row (from 1).
  char Cell(std::uint16_t column, std::uint16_t row) {
    return static_cast<char>(
        platform::VideoMemory()[((row - 1) * platform::VideoColumns() + (column - 1)) * 2]);
  }

  bool Selected(std::uint16_t field) { return frames::FieldInfo(*frm_, field).Selected(); }

  frames::Frame frm_ = nullptr;
  files::RecordFile file_ = nullptr;
  int fd_ = -1;
};

TEST_F(Dialogue, DisplayOnlyReturnsNextFrameWithoutAKeyOrABox) {
  Frame({"DISPLAYONLY", "NORMALNEXT: AFTER", "WINDOW:{ POSITION: (10, 5, 40, 10) }"}, {" Shown."});
  screen::ScreenInterface.clear(nullptr, 1, 1, 80, 25);
  Keys("~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_TRUE(Unread('~'));
  EXPECT_EQ(Cell(10, 5), ' ');  // where an entry box would start
}

// A menu: one group of choices.
const std::vector<std::string> kMenu{"NORMALNEXT: AFTER", "FIELDS:{", "() 'PICK' GROUP 3",
                                     "(a) 'APPLE' CHOICE", "(B) 'BANANA' CHOICE",
                                     "(c) 'CHERRY' CHOICE", "}"};
const std::vector<std::string> kMenuText{" #Apple#", " #Banana#", " #Cherry#"};

TEST_F(Dialogue, AOneGroupMenuReturnsTheChoiceOnEnterAndOnItsSelector) {
  struct Case {
    std::string keys, command;
  } cases[] = {
      {kEnter, "APPLE"},         {kDown + kEnter, "BANANA"}, {kUp + kEnter, "CHERRY"},
      {"b", "BANANA"},           {"B", "BANANA"},            {"C", "CHERRY"},
      {"a", "APPLE"},            {kDown + kDown + kDown + kEnter, "APPLE"},
  };
  for (const Case& c : cases) {
    Frame(kMenu, kMenuText);
    Keys(c.keys + "~");
    EXPECT_EQ(Run(), c.command) << "keys " << testing::PrintToString(c.keys);
    EXPECT_TRUE(Unread('~'));
    frames::DisposeFrame(frm_);
  }
}

TEST_F(Dialogue, ArrowsMoveTheSelectionOfAGroupAndTabPassesIt) {
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "() 'NAME' STRING", "() 'SIZE' GROUP 3",
         "(S) 'SMALL' CHOICE", "(M) 'MEDIUM' CHOICE", "(L) 'LARGE' CHOICE", "() 'TINT' GROUP 2",
         "(R) 'RED' CHOICE", "(G) 'GREEN' CHOICE", "}"},
        {" #____#", " #Small#  #Medium#  #Large#", " #Red#  #Green#"});
  // Tab into the group lands on its selected choice; Right moves the selection; Tab leaves the
  // group with the selection where it is.
  Keys(kTab + kRight + kTab + kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_FALSE(Selected(2));
  EXPECT_TRUE(Selected(3));
  EXPECT_FALSE(Selected(4));
  EXPECT_EQ(frm_->currentField, 5);
  EXPECT_TRUE(Selected(5));
  // Right on the last choice wraps to the first; the selector of a choice picks that choice
  // from another group.
  Keys(kRight + kRight + std::string("l") + kF10 + "~");
  EXPECT_EQ(Run(5), "AFTER");
  EXPECT_TRUE(Selected(5));
  EXPECT_FALSE(Selected(6));
  EXPECT_FALSE(Selected(3));
  EXPECT_TRUE(Selected(4));
  EXPECT_EQ(frm_->currentField, 4);
  EXPECT_TRUE(Unread('~'));
}

TEST_F(Dialogue, DownOnTheLastLineFollowsTheLinkBelowOrWraps) {
  const std::vector<std::string> fields{"FIELDS:{", "() 'A' STRING", "() 'B' STRING", "}"};
  const std::vector<std::string> text{" #____#", " #____#"};
  std::vector<std::string> linked{"FRAMEBELOW: UNDER", "NORMALNEXT: AFTER"};
  linked.insert(linked.end(), fields.begin(), fields.end());
  Frame(linked, text);
  Keys(kDown + kDown + "~");
  EXPECT_EQ(Run(), "UNDER");
  EXPECT_EQ(frm_->currentField, 2);
  frames::DisposeFrame(frm_);

  std::vector<std::string> plain{"NORMALNEXT: AFTER"};
  plain.insert(plain.end(), fields.begin(), fields.end());
  Frame(plain, text);
  Keys(kDown + kDown + kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_EQ(frm_->currentField, 1);
}

TEST_F(Dialogue, EnterOnAStringFinishesAOneFieldFrameAndMovesOnOtherwise) {
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "() 'A' STRING", "}"}, {" #____#"});
  Keys(kEnter + "~");
  EXPECT_EQ(Run(), "AFTER");
  frames::DisposeFrame(frm_);
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "() 'A' STRING", "() 'B' STRING", "}"},
        {" #____#", " #____#"});
  Keys(kEnter + kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_EQ(frm_->currentField, 2);
  EXPECT_TRUE(Unread('~'));
}

TEST_F(Dialogue, EscReturnsTheParentFrameAndEmptyWithoutOne) {
  Frame({"FIELDS:{", "() 'A' STRING", "}"}, {" #____#"});
  Keys(kEsc + "~");
  EXPECT_EQ(Run(), "");
  frames::DisposeFrame(frm_);
  Frame({"PARENTFRAME: UP", "FIELDS:{", "() 'A' STRING", "}"}, {" #____#"});
  Keys(kEsc + "~");
  EXPECT_EQ(Run(), "UP");
}

TEST_F(Dialogue, ABlankRequiredStringBlocksFinishingButNotCancelling) {
  const std::vector<std::string> commands{"PARENTFRAME: UP", "NORMALNEXT: AFTER", "FIELDS:{",
                                          "() 'A' STRING", "() 'B' STRING REQUIRED", "}"};
  Frame(commands, {" #____#", " #    #"});
  // F10 shows the note (Enter closes it) and puts the pointer bar on B; Esc then leaves.
  Keys(kF10 + kEnter + kEsc + "~");
  EXPECT_EQ(Run(), "UP");
  EXPECT_EQ(frm_->currentField, 2);
  EXPECT_TRUE(Unread('~'));
  // Filled in, F10 finishes at once.
  frames::SetFieldValue(*frm_, "B", "x", false);
  Keys(kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_TRUE(Unread('~'));
}

TEST_F(Dialogue, GotoFieldsReturnTheirTargetOnEnterF10AndTheirSelector) {
  const std::vector<std::string> commands{"PARENTFRAME: UP", "NORMALNEXT: AFTER", "FIELDS:{",
                                          "(N) 'NEW' GOTO NEWONE", "(q) 'QUIT' GOTO CANCEL",
                                          "(s) 'SAVE' GOTO SUBMIT", "}"};
  const std::vector<std::string> text{" #New#", " #Quit#", " #Save#"};
  struct Case {
    std::string keys, command;
  } cases[] = {{kEnter, "NEWONE"}, {kF10, "NEWONE"}, {"n", "NEWONE"},
               {"Q", "UP"},        {"s", "AFTER"},   {kDown + kDown + kEnter, "AFTER"}};
  for (const Case& c : cases) {
    Frame(commands, text);
    Keys(c.keys + "~");
    EXPECT_EQ(Run(), c.command) << testing::PrintToString(c.keys);
    frames::DisposeFrame(frm_);
  }
}

TEST_F(Dialogue, AFrameWithoutFieldsScrollsAndEnterFinishes) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back(" line " + std::to_string(i));
  Frame({"NORMALNEXT: AFTER", "WINDOW:{ POSITION: (1, 1, 40, 12) }"}, lines);
  Keys(kDown + kDown + kUp + kPgDn + kEnter + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_EQ(frm_->viewRow, 1 + 10);  // a window of 12 rows with a box shows 10 lines
}

TEST_F(Dialogue, ScrollKeysMoveTheViewSidewaysAsFarAsTheTextGoes) {
  // Text to column 60 in a window of 40 with a box: columns 2 to 39 shown, 21 to scroll.
  Frame({"NORMALNEXT: AFTER", "WINDOW:{ POSITION: (1, 1, 40, 12) }"},
        {"", " " + std::string(59, 'x')});
  const std::string kShiftTab("\0\x0f", 2);
  struct Case {
    std::string keys;
    std::uint16_t viewCol;
  } cases[] = {{kRight, 1},         {kRight + kLeft, 0},           {kLeft, 0},
               {kTab, 8},           {kTab + kTab + kTab, 21},      {kTab + kTab + kTab + kTab, 21},
               {kTab + kShiftTab, 0}, {kTab + kRight + kShiftTab, 1}};
  for (const Case& c : cases) {
    frm_->viewCol = 0;
    Keys(c.keys + kEnter + "~");
    EXPECT_EQ(Run(), "AFTER");
    EXPECT_EQ(frm_->viewCol, c.viewCol) << testing::PrintToString(c.keys);
  }
}

TEST_F(Dialogue, FindNearestFieldTakesTheNearestInTheDirection) {
  // A at (1,2), B at (20,2), C at (1,4), D at (20,4).
  Frame({"FIELDS:{", "() 'A' STRING", "() 'B' STRING", "() 'C' STRING", "() 'D' STRING", "}"},
        {"", " #__#              #__#", "", " #__#              #__#"});
  using frames::Direction;
  EXPECT_EQ(frames::FindNearestField(*frm_, 1, 0, 0, Direction::kDown), 3);
  EXPECT_EQ(frames::FindNearestField(*frm_, 2, 0, 0, Direction::kDown), 4);
  EXPECT_EQ(frames::FindNearestField(*frm_, 4, 0, 0, Direction::kUp), 2);
  EXPECT_EQ(frames::FindNearestField(*frm_, 3, 0, 0, Direction::kUp), 1);
  EXPECT_EQ(frames::FindNearestField(*frm_, 4, 0, 0, Direction::kDown), 4);  // none: itself
  EXPECT_EQ(frames::FindNearestField(*frm_, 1, 0, 0, Direction::kRight), 2);
  EXPECT_EQ(frames::FindNearestField(*frm_, 1, 0, 0, Direction::kDownRight), 4);
  EXPECT_EQ(frames::FindNearestField(*frm_, 0, 19, 1, Direction::kDown), 2);  // from a point
}

TEST_F(Dialogue, TheExitKeyTwiceEndsTheProgramWithStatus1) {
  Frame({"FIELDS:{", "() 'A' STRING", "}"}, {" #____#"});
  // Any other key after the first F2 goes back to the dialogue.
  Keys(kF2 + "x" + kEsc + "~");
  EXPECT_EQ(Run(), "");
  EXPECT_TRUE(Unread('~'));
  EXPECT_EXIT(
      {
        Keys(kF2 + kF2);
        Run();
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(Dialogue, RunFrameChainReturnsAtOnceForAFrameNotCached) {
  Frame({"FIELDS:{", "() 'A' STRING", "}"}, {" #____#"});
  lists::List cache = 0;
  lists::NewList(cache);
  text::Chars<20> name("NOWHERE"), last("BEFORE");
  char selector = 'z';
  Keys("~");
  frames::RunFrameChain(cache, *frm_, name, selector, last);
  EXPECT_EQ(Str(name), "NOWHERE");
  EXPECT_EQ(Str(last), "BEFORE");
  EXPECT_EQ(selector, 'z');
  EXPECT_TRUE(Unread('~'));
  lists::DisposeList(cache);
}

TEST_F(Dialogue, AHitAnyKeyFrameEndsOnAnyKeyAfterTheFunctionKeys) {
  struct Case {
    std::string keys, command;
  } cases[] = {{"x", "AFTER"}, {kEnter, "AFTER"}, {kEsc, "UP"}, {kF10, "AFTER"},
               {kF2 + "x" + "y", "AFTER"}};
  for (const Case& c : cases) {
    Frame({"HITANYKEY", "PARENTFRAME: UP", "NORMALNEXT: AFTER"}, {"", " Any key."});
    Keys(c.keys + "~");
    EXPECT_EQ(Run(), c.command) << testing::PrintToString(c.keys);
    EXPECT_TRUE(Unread('~'));
    frames::DisposeFrame(frm_);
  }
}

TEST_F(Dialogue, TheMemoryKeyShowsTheFreeMemoryAndTheDialogueGoesOn) {
  static std::string shown, title;
  shown.clear();
  vbtest::HookGuard keepMessage(
      screen::ScreenInterface.message,
      [](screen::Window, const char* text, const char* caption, std::uint16_t) -> std::uint16_t {
        shown = text;
        title = caption;
        return 13;
      });
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "(g) 'GO' GOTO THERE", "}"}, {"", " #Go#"});
  Keys(std::string("\0=", 2) + kEnter + "~");
  EXPECT_EQ(Run(), "THERE");
  EXPECT_EQ(shown.rfind("DOS memory now available (in bytes):  ", 0), 0u) << shown;
  EXPECT_GT(std::stol(shown.substr(39)), 0);
  EXPECT_EQ(title, "Memory Status");
}

TEST_F(Dialogue, AMessageWindowLeavesTheEntryBoxOnTheFrame) {
  // The box corner as each key reaches the function keys: F10 (the note follows), Esc.
  static std::string corners;
  corners.clear();
  vbtest::HookGuard keepFunctionKeys(
      frames::FunctionKeys,
      [](frames::FrameRecord& frm, std::uint16_t& key, text::CharsRef command) {
        if (frm.left == 9) corners += static_cast<char>(platform::VideoMemory()[(4 * 80 + 9) * 2]);
        frames::DefaultFunctionKeys(frm, key, command);
      });
  Frame({"PARENTFRAME: UP", "WINDOW:{ POSITION: (10, 5, 50, 20) }", "FIELDS:{",
         "() 'A' STRING REQUIRED", "}"},
        {"", " #    #"});
  ASSERT_NE(frm_->entryBox[0], frm_->exitBox[0]);
  Keys(kF10 + kEnter + kEsc + "~");
  EXPECT_EQ(Run(), "UP");
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0], frm_->entryBox[0]);
  EXPECT_EQ(corners[1], frm_->entryBox[0]);
  EXPECT_EQ(Cell(10, 5), frm_->exitBox[0]);
}

TEST_F(Dialogue, GotoFieldWrapsAroundAndPassesDisplayFields) {
  Frame({"FIELDS:{", "() 'SHOWN' DISPLAY", "() 'A' STRING", "() 'B' STRING", "() 'END' DISPLAY",
         "}"},
        {" #__#", " #__#", " #__#", " #__#"});
  struct Case {
    std::uint16_t current, field, result;
  } cases[] = {{0, 1, 2}, {3, 1, 2}, {2, 0, 3}, {3, 5, 2}, {2, 4, 2}, {3, 4, 2}, {0, 0, 3}, {2, 3, 3}};
  for (const Case& c : cases) {
    frm_->currentField = c.current;
    frames::GotoField(*frm_, c.field);
    EXPECT_EQ(frm_->currentField, c.result) << "from " << c.current << " to " << c.field;
  }
  EXPECT_EQ(frames::TabStops(*frm_), 4);
  EXPECT_EQ(frames::FirstInputField(*frm_), 2);
  EXPECT_EQ(frames::LastInputField(*frm_), 3);
}

TEST_F(Dialogue, ADisplayFieldThatIsRequiredNeverStopsTheFrame) {
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "() 'A' STRING", "() 'SUM' DISPLAY REQUIRED", "}"},
        {" #____#", " #    #"});
  Keys(kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
  EXPECT_TRUE(Unread('~'));
}

TEST_F(Dialogue, ARequiredEditorNeedsALineThatIsNotBlank) {
  Frame({"NORMALNEXT: AFTER", "FIELDS:{", "() 'A' STRING", "() 'NOTES' EDITOR 2 LINES REQUIRED",
         "}"},
        {" #____#", " #__________#", ""});
  vbtest::HookGuard keepFieldEntry(frames::FieldEntry,
                                   [](frames::FrameRecord& frm, std::uint16_t, std::uint16_t,
                                      std::uint16_t& key, text::CharsRef command) {
                                     key = support::ReadKey(frames::FieldExitKeys);
                                     frames::FunctionKeys(frm, key, command);
                                   });
  lists::List lines = 0;
  ASSERT_TRUE(frames::EditorTextList(*frm_, 2, lines));
  // Empty, then two blank lines: F10 shows the note (Enter closes it), Esc leaves.
  for (int round = 0; round < 2; ++round) {
    Keys(kF10 + kEnter + kEsc + "~");
    EXPECT_EQ(Run(), "") << "round " << round;
    EXPECT_EQ(frm_->currentField, 2);
    EXPECT_TRUE(Unread('~'));
    lists::Insert("", lists::kString, lines, 1);
    lists::Insert("   ", lists::kString, lines, 1);
  }
  // A line longer than a string element holds, its text far to the right, is not blank.
  const std::string far = std::string(300, ' ') + "call back";
  lists::Insert(text::CharsView(far.data(), far.size()), lists::kString, lines, 2);
  Keys(kF10 + "~");
  EXPECT_EQ(Run(), "AFTER");
}

// Help frames read from a display file.
class HelpSequence : public Dialogue {
 protected:
  void Store(const std::vector<std::vector<std::string>>& frames) {
    const std::string name = MakeDisplayFile(dir_ / "HELP.DSP", "1.5a", frames);
    ASSERT_TRUE(frames::OpenDisplayFile(file_, text::CharsView(name.c_str(), name.size() + 1)));
    frames::NewFrame(nullptr, frm_);
    frm_->file = file_;
  }
  // MAIN's F1 shows H1, whose next frame is given.
  void StoreWithHelpNext(const std::string& next) {
    Store({{":MAIN", kSep, "PARENTFRAME: UP", "HELP:{", "H1 }", "FIELDS:{", "() 'A' STRING", "}",
            kEnd, " #____#"},
           {":H1", kSep, "HITANYKEY", "NORMALNEXT: " + next, kEnd, " First help."},
           {":H2", kSep, "HITANYKEY", "NORMALNEXT: 0", kEnd, " Second help."}});
  }
  testing_files::ScratchDir dir_;
};

TEST_F(HelpSequence, EndingWithZeroComesBackWithoutAMessage) {
  StoreWithHelpNext("H2");
  text::Chars<20> name("MAIN");
  Keys(kF1 + "x" + "y" + kEsc + "~");  // F1, a key for H1, one for H2, Esc leaves MAIN
  frames::RunFrame(*frm_, name);
  EXPECT_EQ(Str(name), "UP");
  EXPECT_EQ(Str(frm_->name), "MAIN");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Unread('~'));
}

TEST_F(HelpSequence, ACircularSequenceShowsCircSeq) {
  StoreWithHelpNext("MAIN");
  text::Chars<20> name("MAIN");
  Keys(kF1 + "x" + kEsc + "~");
  frames::RunFrame(*frm_, name);
  EXPECT_EQ(Str(name), "UP");
  EXPECT_EQ(messages, (std::vector<std::string>{"CircSeq"}));
  EXPECT_TRUE(Unread('~'));
}

// DISPLAYONLY frames read no key: a sequence of them that comes back to one of them stops
// with "CircSeq" instead of going round for ever; a frame that reads a key in between starts
// the count again.
TEST_F(HelpSequence, DisplayOnlyFramesLeadingBackStopTheSequence) {
  Store({{":MAIN", kSep, "PARENTFRAME: UP", "HELP:{", "D1 }", "FIELDS:{", "() 'A' STRING", "}",
          kEnd, " #____#"},
         {":D1", kSep, "DISPLAYONLY", "NORMALNEXT: D2", kEnd, " One."},
         {":D2", kSep, "DISPLAYONLY", "NORMALNEXT: D1", kEnd, " Two."},
         {":SELF", kSep, "DISPLAYONLY", "NORMALNEXT: SELF", kEnd, " Self."},
         {":E1", kSep, "DISPLAYONLY", "NORMALNEXT: W", kEnd, " Shown."},
         {":W", kSep, "HITANYKEY", "PARENTFRAME: 0", "NORMALNEXT: E1", kEnd, " Key."}});
  struct Case {
    std::string start, keys, command;
    std::vector<std::string> messages;
  } cases[] = {{"SELF", "", "SELF", {"CircSeq"}},
               {"D1", "", "D1", {"CircSeq"}},
               {"E1", "x" + kEsc, "0", {}},
               {"MAIN", kF1 + kEsc, "UP", {"CircSeq"}}};  // the help sequence
  for (const Case& c : cases) {
    messages.clear();
    text::Chars<20> name(text::CharsView(c.start.c_str(), c.start.size() + 1));
    Keys(c.keys + "~");
    frames::RunFrameSequence(*frm_, name);
    EXPECT_EQ(Str(name), c.command) << c.start;
    EXPECT_EQ(messages, c.messages) << c.start;
    EXPECT_TRUE(Unread('~')) << c.start;
  }
  lists::List cache = 0;
  frames::PreloadFrames(file_, "D1", cache);
  frames::PreloadFrames(file_, "D2", cache);
  text::Chars<20> name("D1"), last;
  char selector = 0;
  messages.clear();
  frames::RunFrameChain(cache, *frm_, name, selector, last);
  EXPECT_EQ(Str(name), "D1");
  EXPECT_EQ(messages, (std::vector<std::string>{"CircSeq"}));
  frm_->root = 0;  // the cache's own list
  lists::DisposeList(cache);
}

// A chain of cached frames: each frame's command names the next; a frame keeps its current
// field, and what is entered after a help frame stays in the cache.
TEST_F(HelpSequence, ARunFrameChainGoesFromCachedFrameToCachedFrame) {
  Store({{":ONE", kSep, "FRAMEBELOW: TWO", "HELP:{", "H2 }", "FIELDS:{", "() 'V' STRING",
          "(g) 'GO' GOTO TWO", "}", kEnd, "", " #____#", " #Go#"},
         {":TWO", kSep, "NORMALNEXT: OUT", "FIELDS:{", "() 'W' STRING", "}", kEnd, "", " #____#"},
         {":H2", kSep, "HITANYKEY", "NORMALNEXT: 0", kEnd, "", " Help."}});
  lists::List cache = 0;
  frames::PreloadFrames(file_, "ONE", cache);
  // A field entry that puts "typed" into the field on the key v.
  vbtest::HookGuard keepFieldEntry(
      frames::FieldEntry, [](frames::FrameRecord& frm, std::uint16_t, std::uint16_t,
                             std::uint16_t& key, text::CharsRef command) {
        text::KeySet keys{};
        text::SetUnion(frames::FieldExitKeys, frames::FunctionKeySet, keys);
        text::InclElement(keys, 'v');
        for (;;) {
          key = support::ReadKey(keys);
          if (key == 'v') {
            text::Chars<80> name;
            text::Assign(frames::FieldInfo(frm, frm.currentField).record.Name(), name);
            frames::SetFieldValue(frm, name, "typed", false);
            continue;
          }
          frames::FunctionKeys(frm, key, command);
          if (text::InSet(frames::FieldExitKeys, key)) return;
        }
      });
  text::Chars<20> name("ONE"), last;
  char selector = 0;
  // ONE: help and back, v, down to GO, Enter: TWO; TWO: F10 gives OUT, which is not cached.
  Keys(kF1 + "x" + "v" + kDown + kEnter + kF10 + "~");
  frames::RunFrameChain(cache, *frm_, name, selector, last);
  EXPECT_EQ(Str(name), "OUT");
  EXPECT_EQ(Str(last), "TWO");
  EXPECT_EQ(selector, 0);
  EXPECT_TRUE(Unread('~'));
  EXPECT_TRUE(messages.empty());
  // ONE again: the pointer bar comes back on GO, and the value typed after the help is there.
  name = text::Chars<20>("ONE");
  Keys(kEsc + "~");
  frames::RunFrameChain(cache, *frm_, name, selector, last);
  EXPECT_EQ(Str(name), "");
  EXPECT_EQ(selector, 'g');
  text::Chars<80> value;
  frames::GetFieldValue(*frm_, "V", value);
  EXPECT_EQ(Str(value), "typed");
  frm_->root = 0;  // the cache's own list
  lists::DisposeList(cache);
}

}  // namespace
}  // namespace frames_test
