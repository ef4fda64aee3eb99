// Calculator-style entry: what the field shows after each run of keys, the beeps, the exit key.
#include "entry/num_edit.h"

#include <cstring>

#include "entry_fixture.h"
#include "fixtures/hook_guard.h"

namespace entry_test {
namespace {

// Drives the numeric entry field with queued keys and compares the text buffer, the screen cells,
// the key that ended the call and the speaker counts. Keys are queued before NumEdit runs, since
// the call returns once it meets a key from its exit set. The decimal mode goes in and out by
// reference, so a test can begin a call among the decimal places or read where the last one
// stopped. The final test gives TypeNumber whole strings and checks both its verdict and the text
// it makes.
class NumEditTest : public EntryTest {};

// One row of the table. The buffer is compared whole with shown, so shown must be exactly width
// characters long, leading blanks included.
struct NumCase {
  const char* name;
  std::string start;   // the field text
  std::uint16_t width;
  bool isReal;
  std::string keys;    // ended by Enter, the exit key
  std::string shown;
  std::uint32_t beeps;
};

TEST_F(NumEditTest, KeysGiveTheNumberShown) {
  // In "12.3\b\b5" the first backspace turns the place back to 0 (12.0), the second leaves the
  // places, and 5 then joins the whole part: 125.0. In the ".777" row two digits fill the two
  // places and the third beeps; isReal is false there, but the start text already has a point.
  const NumCase cases[] = {
      {"empty integer", "     ", 5, false, "", "    0", 0},
      {"digits push left", "     ", 5, false, "123", "  123", 0},
      {"backspace removes the last digit", "     ", 5, false, "123\b", "   12", 0},
      {"back to zero", "     ", 5, false, "7\b", "    0", 0},
      {"zero ignores 0", "     ", 5, false, "00", "    0", 0},
      {"empty real", "      ", 6, true, "", "   0.0", 0},
      {"real with a fraction", "      ", 6, true, "4.5", "   4.5", 0},
      {"a fraction grows left", "      ", 6, true, "12.34", " 12.34", 0},
      {"the grown fraction shrinks", "      ", 6, true, "12.34\b", "  12.3", 0},
      {"the last place goes back to 0", "      ", 6, true, "12.3\b\b5", " 125.0", 0},
      {"minus among the places changes nothing", "      ", 6, true, ".5-", "   0.5", 0},
      {"point ignored in an integer", "     ", 5, false, "1.2", "   12", 0},
      {"minus on zero", "     ", 5, false, "-", "   -0", 0},
      {"minus then a digit", "     ", 5, false, "-7", "   -7", 0},
      {"minus again changes nothing", "     ", 5, false, "-7-", "   -7", 0},
      {"minus twice on zero", "     ", 5, false, "--", "   -0", 0},
      {"backspace removes the minus", "     ", 5, false, "-7\b", "    0", 0},
      {"a full field beeps", "12345", 5, false, "6", "12345", 1},
      {"a full fraction beeps", "  1.50", 6, false, ".777", "  1.77", 1},
      {"other keys silently ignored", "   42", 5, false, "a" + kF5 + "x", "   42", 0},
      {"text right-justified first", "42   ", 5, false, "", "   42", 0},
  };
  for (const NumCase& c : cases) {
    platform::InitSpeaker(-1);
    char text[81] = {};
    // string::copy writes no terminator. The zeroed array supplies it, and the last of its 81
    // bytes lies outside the 80 handed to NumEdit.
    c.start.copy(text, c.start.size());
    // Declared inside the loop so that a row ending among the places can't make the next one start
    // there.
    bool decimalMode = false;
    std::uint16_t key = 0;
    Keys(c.keys + kEnter);
    entry::NumEdit(nullptr, text::CharsRef(text, 80), 10, 5, c.width, 0, c.isReal, decimalMode,
                   key, Set("{13}"));
    EXPECT_EQ(Cells(10, 5, c.width), c.shown) << c.name;
    EXPECT_EQ(std::string(text), c.shown) << c.name;
    EXPECT_EQ(key, 13) << c.name;
    EXPECT_EQ(Beeps(), c.beeps) << c.name;
  }
}

// With decimalMode already true, 7 goes into the place, giving 4.7 and not 47.0.
TEST_F(NumEditTest, DigitsClickAndTheDecimalModeSurvivesACall) {
  char text[81] = "   4.0";
  bool decimalMode = true;
  std::uint16_t key = 0;
  Keys("7" + kF1);
  entry::NumEdit(nullptr, text::CharsRef(text, 80), 1, 1, 6, 0, true, decimalMode, key,
                 Set("{13, 315}"));
  EXPECT_EQ(std::string(text), "   4.7");
  EXPECT_TRUE(decimalMode);
  EXPECT_EQ(key, 315);
  EXPECT_EQ(platform::SpeakerActivity().clicks, 1u);
  // '7' is 55, so the click sounds at 5500 - 4400 = 1100.
  EXPECT_EQ(platform::SpeakerActivity().lastFrequency, 100 * '7' - 4400);
  EXPECT_EQ(platform::SpeakerActivity().tones, 0u);
  // Without the key click switch, digits are silent.
  vbtest::HookGuard keepKeyClickOn(entry::KeyClickOn, false);
  // The mode left by the first call still holds: backspace makes 4.7 into 4.0 and 9 fills the
  // place. The speaker isn't reset in between, so the click count must stay at 1.
  Keys(kBackspace + "9" + kEnter);
  entry::NumEdit(nullptr, text::CharsRef(text, 80), 1, 1, 6, 0, true, decimalMode, key,
                 Set("{13, 315}"));
  EXPECT_EQ(std::string(text), "   4.9");
  EXPECT_EQ(platform::SpeakerActivity().clicks, 1u);
}

// The place is already 0, so backspace clears decimalMode instead, and 7 replaces the zero before
// the point.
TEST_F(NumEditTest, BackFromThePlacesOfACallBegunAmongThemTheZeroIsReplaced) {
  char text[81] = "   0.0";
  bool decimalMode = true;  // left so by the call before a help key
  std::uint16_t key = 0;
  Keys(kBackspace + "7" + kEnter);
  entry::NumEdit(nullptr, text::CharsRef(text, 80), 1, 1, 6, 0, true, decimalMode, key,
                 Set("{13}"));
  EXPECT_EQ(std::string(text), "   7.0");
  EXPECT_FALSE(decimalMode);
}

TEST_F(NumEditTest, AnExitKeyThatEditsLeavesAfterItsEffectAndTheCursorShapeComesBack) {
  screen::ScreenInterface.setCursorSize(nullptr, 4);
  char text[81] = "   12";
  bool decimalMode = false;
  std::uint16_t key = 0;
  // Backspace is itself the exit key here, so no Enter is queued: 3 gives 123, then backspace
  // restores 12 and ends the call.
  Keys("3" + kBackspace);
  entry::NumEdit(nullptr, text::CharsRef(text, 80), 1, 1, 5, 0, false, decimalMode, key,
                 Set("{8}"));
  EXPECT_EQ(std::string(text), "   12");
  EXPECT_EQ(Cells(1, 1, 5), "   12");
  EXPECT_EQ(key, 8);
  EXPECT_EQ(screen::ScreenInterface.cursorSize(nullptr), 4);
}

// A value given whole (from the command line) is typed as keys into a blank field: taken only
// when every key is one the entry takes, and then in the form the entry gives it; quietly.
TEST_F(NumEditTest, AValueTypedWholeIsTakenOnlyAsTheEntryWouldMakeIt) {
  struct Case {
    const char* value;
    std::uint16_t width;
    bool isReal;
    const char* made;  // nullptr: refused
  } cases[] = {
      {"123", 5, false, "  123"},
      {"-7", 5, false, "   -7"},
      {"0", 5, false, "    0"},
      {"007", 5, false, "    7"},        // leading zeros stand where the zero is
      {"1.5", 5, false, nullptr},        // no point in an integer: it would become 15
      {"1e2", 5, false, nullptr},
      {"2e0", 5, false, nullptr},
      {"+5", 5, false, nullptr},
      {"5-", 5, false, nullptr},
      {"--5", 5, false, nullptr},
      {"123456", 5, false, nullptr},     // the field is full: the entry beeps
      {"3.5", 8, true, "     3.5"},
      {"3", 8, true, "     3.0"},          // a real has its point and place
      {"12.345", 8, true, "  12.345"},
      {"-0.25", 8, true, "   -0.25"},
      {".5", 8, true, "     0.5"},
      {"1.2.3", 8, true, nullptr},
      {"1e-400", 8, true, nullptr},
      {"1e400", 8, true, nullptr},
      {"1E5", 8, true, nullptr},
      {"1,5", 8, true, nullptr},
      {"1 5", 8, true, nullptr},
      {"123456789", 8, true, nullptr},
  };
  for (const Case& c : cases) {
    platform::InitSpeaker(-1);
    std::string made;
    const bool taken = entry::TypeNumber(text::CharsView(c.value, std::strlen(c.value)), c.width,
                                         c.isReal, made);
    EXPECT_EQ(taken, c.made != nullptr) << c.value;
    // A refused row has a null made, which must not reach the string comparison.
    if (taken && c.made != nullptr) {
      EXPECT_EQ(made, c.made) << c.value;
    }
    // Holds for "123456" too, although a digit typed into a full field beeps in NumEdit.
    EXPECT_EQ(Beeps(), 0u) << c.value;
  }
}

}  // namespace
}  // namespace entry_test
