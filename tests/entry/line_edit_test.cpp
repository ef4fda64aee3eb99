// The line entry: every key of its table, overwrite and insert mode, pushed characters, the
// cursor shapes.
#include "entry/line_edit.h"

#include <vector>

#include "entry_fixture.h"
#include "fixtures/hook_guard.h"

namespace entry_test {
namespace {

// Runs the line editor on one field at a time: a zero-filled buffer is set up, DOS key bytes are
// queued, and LineEdit is called with the set of keys it may use and the set that may end the
// entry. Position, insert mode and buffer are passed by reference, so the tests check what the
// call leaves there, and some pass the same variables on to a second call. Screen cells, beeps and
// the cursor sizes gathered in shapes are checked as well. Keys must be queued before the call,
// which reads them until one of them ends the entry.
std::vector<std::uint16_t> shapes;

class LineEditTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // The vector lives at namespace scope and outlasts each test, so sizes from an earlier test
    // have to be dropped here.
    shapes.clear();
    // The lambda captures nothing, so it cannot reach the test object and records into the
    // namespace-scope vector. It only records and sets no cursor size.
    screen::ScreenInterface.setCursorSize = [](screen::Window, std::uint16_t n) {
      shapes.push_back(n);
    };
  }
};

struct LineCase {
  const char* name;
  // Copied without a terminator into a zeroed buffer; a start shorter than width comes back padded
  // with blanks, "ab" as "ab   ".
  std::string start;
  std::uint16_t width;
  bool insert;
  // Whether characters pushed off the right end can return. X typed before abcde pushes out the e;
  // Left and Del then give abcde when true, but "abcd " when false.
  bool keepPushed;
  std::uint16_t position;  // at the start
  std::string keys;        // ended by Enter unless they leave by themselves
  // Expected both in the screen cells and in the buffer, so it is width characters long, blanks
  // included.
  std::string shown;
  // Counts from 0 and may equal width: after the last cell is filled the cursor stands behind it,
  // and a further character beeps and is dropped.
  std::uint16_t endPosition;
  std::uint16_t key;       // that ended the entry
  std::uint32_t beeps;
};

TEST_F(LineEditTest, KeysGiveTheTextShown) {
  const LineCase cases[] = {
      {"overwrite", "abcde", 5, false, true, 0, "XY", "XYcde", 2, 13, 0},
      {"insert", "abcde", 5, true, true, 0, "X", "Xabcd", 1, 13, 0},
      {"insert, Del brings the pushed back", "abcde", 5, true, true, 0, "X" + kDel, "Xbcde", 1,
       13, 0},
      {"insert at the start, Del at it", "abcde", 5, true, true, 0, "X" + kLeft + kDel, "abcde",
       0, 13, 0},
      {"insert without keepPushed drops the last", "abcde", 5, true, false, 0,
       "X" + kLeft + kDel, "abcd ", 0, 13, 0},
      {"short text padded", "ab", 5, false, true, 0, "", "ab   ", 0, 13, 0},
      {"backspace overwriting blanks", "abcde", 5, false, true, 2, kBackspace, "a cde", 1, 13, 0},
      {"backspace inserting closes up", "abcde", 5, true, true, 2, kBackspace, "acde ", 1, 13, 0},
      {"end after the last non-blank", "ab   ", 5, false, true, 0, kEnd + "c", "abc  ", 3, 13, 0},
      {"home", "abcde", 5, false, true, 3, kHome + "X", "Xbcde", 1, 13, 0},
      {"alt-e blanks to the end", "abcde", 5, false, true, 2, kAltE, "ab   ", 2, 13, 0},
      {"alt-d blanks all", "abcde", 5, false, true, 3, kAltD, "     ", 0, 13, 0},
      {"ins toggles", "abcde", 5, false, true, 0, kIns + "X", "Xabcd", 1, 13, 0},
      {"right to the last character", "abcde", 5, false, true, 0,
       kRight + kRight + kRight + kRight + "X", "abcdX", 5, 13, 0},
      {"right at the last character leaves", "abcde", 5, false, true, 3, kRight + kRight,
       "abcde", 4, 333, 0},
      {"typing at the end beeps", "abcde", 5, false, true, 4, "XY", "abcdX", 5, 13, 1},
      {"ctrl-right to the next word", "ab cd", 5, false, true, 0, kCtrlRight + "X", "ab Xd", 4,
       13, 0},
      {"ctrl-left to the previous word", "ab cd", 5, false, true, 4, kCtrlLeft + "X", "ab Xd", 4,
       13, 0},
      {"ctrl-left twice", "ab cd", 5, false, true, 4, kCtrlLeft + kCtrlLeft + "X", "Xb cd", 1,
       13, 0},
      {"left at 0 leaves when it is an exit key", "abcde", 5, false, true, 1, kLeft + kLeft,
       "abcde", 0, 331, 0},
      {"left inside moves", "abcde", 5, false, true, 2, kLeft + "X", "aXcde", 2, 13, 0},
      {"tab leaves", "abcde", 5, false, true, 2, kTab, "abcde", 2, 9, 0},
      {"esc leaves", "abcde", 5, false, true, 2, kEsc, "abcde", 2, 27, 0},
      {"an allowed key without a use beeps", "abcde", 5, false, true, 0, kF5, "abcde", 0, 13, 1},
      {"a key neither allowed nor exit is ignored", "abcde", 5, false, true, 0, kF1, "abcde", 0,
       13, 0},
  };
  for (const LineCase& c : cases) {
    // Beeps() derives its number from a running tone count, so the count starts afresh for each
    // case.
    platform::InitSpeaker(-1);
    char text[81] = {};
    c.start.copy(text, c.start.size());
    bool insert = c.insert;
    std::uint16_t position = c.position;
    std::uint16_t key = 0;
    // The added Enter ends the cases whose own keys do not leave the field.
    Keys(c.keys + kEnter);
    // Extended keys are 256 plus the scan code. F5 is 256 + 63 = 319, allowed but without a use,
    // so it beeps; F1 is 315, in neither set, so it is ignored silently. Left and Right (331, 333)
    // stand only in the exit set, yet they move inside the field and leave only at its ends.
    entry::LineEdit(nullptr, text::CharsRef(text, 80), 10, 5, c.width, position, insert,
                    c.keepPushed, key, Set("{8, ' '..'~', 274, 288, 338, 339, 327, 335, 371, 372, 319}"),
                    Set("{13, 9, 27, 331, 333}"));
    EXPECT_EQ(Cells(10, 5, c.width), c.shown) << c.name;
    EXPECT_EQ(std::string(text), c.shown) << c.name;
    EXPECT_EQ(position, c.endPosition) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(Beeps(), c.beeps) << c.name;
  }
}

TEST_F(LineEditTest, PushedCharactersComeBackAndAreCutAtTheEnd) {
  char text[81] = "abcde";
  bool insert = true;
  std::uint16_t position = 0;
  std::uint16_t key = 0;
  // Two inserted, two deleted: everything is back.
  Keys("XY" + kHome + kDel + kDel + kEnter);
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 1, 1, 5, position, insert, true, key,
                  Set("{' '..'~', 327, 339}"), Set("{13}"));
  EXPECT_EQ(std::string(text), "abcde");
  // Leaving while pushed: the pushed characters are gone, the rest of the buffer is zero.
  Keys("XY" + kEnter);
  // Starts at position 0 because Home put the cursor there and Del does not move it. Typing XY
  // pushes out d and e, and Enter discards them.
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 1, 1, 5, position, insert, true, key,
                  Set("{' '..'~', 327, 339}"), Set("{13}"));
  EXPECT_EQ(std::string(text), "XYabc");
  // Bytes 5 to 79 are compared one by one, since the string comparison above stops at the first
  // zero.
  EXPECT_EQ(std::string(text + 5, 75), std::string(75, '\0'));
}

TEST_F(LineEditTest, TheCursorShapeFollowsTheModeAndComesBack) {
  char text[81] = "abcde";
  bool insert = false;
  std::uint16_t position = 0;
  std::uint16_t key = 0;
  // Read before the entry, because the last size it sets must be this one.
  const std::uint16_t saved = screen::ScreenInterface.cursorSize(nullptr);
  Keys(kIns + kIns + kIns + kEnter);
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 1, 1, 5, position, insert, true, key,
                  Set("{338}"), Set("{13}"));
  EXPECT_TRUE(insert);
  // Size 2 goes with overwriting and 6 with inserting: one call on entry, one for each of the
  // three Ins keys, then the saved size.
  EXPECT_EQ(shapes, (std::vector<std::uint16_t>{2, 6, 2, 6, saved}));
}

TEST_F(LineEditTest, AFieldInTheLastColumnsKeepsItsWidthAndNoMore) {
  char text[81] = "abcde";
  bool insert = false;
  std::uint16_t position = 0;
  std::uint16_t key = 0;
  Keys("XYZUVW" + kEnter);
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 76, 1, 5, position, insert, true, key,
                  Set("{' '..'~'}"), Set("{13}"));
  EXPECT_EQ(std::string(text), "XYZUV");
  EXPECT_EQ(Cells(76, 1, 5), "XYZUV");
  Keys("12" + kEnter);
  // The first entry filled the field and left the position at its end, so it has to go back to the
  // start.
  position = 0;
  // Columns 79 and 80 remain, so the width of 5 is cut to 2. The buffer still holds XYZUV, and its
  // last three characters must be gone afterwards.
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 79, 2, 5, position, insert, true, key,
                  Set("{' '..'~'}"), Set("{13}"));
  EXPECT_EQ(std::string(text), "12");  // only two columns are left on the screen
}

}  // namespace
// The first key decides what happens to the offered text: a printable one blanks the field before
// it is entered, in either mode, while a movement key keeps the text. After Home, XY therefore
// overwrites just two characters, giving XYUB.
TEST_F(LineEditTest, AnOfferedTextIsReplacedByWhatIsTypedFirst) {
  struct Offer {
    const char* name;
    bool insert;
    std::string keys;
    const char* result;
  };
  const Offer cases[] = {
      {"typed over", false, "NEW", "NEW     "},
      {"typed over in insert mode", true, "NEW", "NEW     "},
      {"taken as it stands", false, "", "CLUB    "},
      {"a movement key first keeps it for editing", false, kEnd + "S", "CLUBS   "},
      {"the offer holds for the first key only", false, kHome + "XY", "XYUB    "},
  };
  for (const Offer& c : cases) {
    char text[81] = "CLUB";
    bool insert = c.insert;
    std::uint16_t position = 0;
    std::uint16_t key = 0;
    // Set again for each case, as the entry uses the offer up, even when Enter is the only key.
    // The guard is still alive at the last check, which therefore sees the value the entry left.
    vbtest::HookGuard keepOfferNextText(entry::OfferNextText, true);
    Keys(c.keys + kEnter);
    entry::LineEdit(nullptr, text::CharsRef(text, 80), 1, 1, 8, position, insert, true, key,
                    Set("{' '..'~', 327, 335}"), Set("{13}"));
    EXPECT_EQ(std::string(text), c.result) << c.name;
    EXPECT_FALSE(entry::OfferNextText) << c.name;
  }
  // Without an offer, typing overwrites from the cursor.
  char text[81] = "CLUB";
  bool insert = false;
  std::uint16_t position = 0;
  std::uint16_t key = 0;
  Keys("NE" + kEnter);
  entry::LineEdit(nullptr, text::CharsRef(text, 80), 1, 1, 8, position, insert, true, key,
                  Set("{' '..'~'}"), Set("{13}"));
  EXPECT_EQ(std::string(text), "NEUB    ");
}

}  // namespace entry_test
