// The mouse's hit test at the edges of a field: a click on the field's first and last cell,
// on its first and last row, makes it current; one cell beside it does not. The clicks come
// as a terminal sends them, through a pseudo-terminal.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/frame_stack.h"
#include "frames/prompts.h"
#include "frames_fixture.h"
#include "platform/keyboard.h"
#include "support/keyboard_ops.h"
#include "text/sets.h"

namespace frames_test {
namespace {

const std::string kSep(20, '=');
const std::string kEnd(20, '-');

class MouseEdges : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    support::InitKeyboardOps();
    text::InitSets();
    frames::InitFrameStack();
    frames::InitDisplay();
    frames::InitPrompts();
    frames::InitDialogue();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Raw from the start: a line discipline in canonical mode would hold the first report
    // back until a line end.
    termios t{};
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    platform::InitKeyboard(slave_);
    Show(14);
  }
  // Two fields on the first line inside the box, an EDITOR field of two lines below them, in
  // a window whose bottom row (the box's) is bottom.
  void Show(int bottom) {
    if (frm_ != nullptr) frames::DisposeFrame(frm_);
    std::vector<std::string> source{":F", kSep, "WINDOW:{ POSITION: (10, 5, 50, " + std::to_string(bottom) + ") }", "FIELDS:{",
                                    "() 'A' STRING", "() 'B' STRING", "() 'C' EDITOR 2 LINES", "}",
                                    kEnd, "", " #____#  #______#", "", " #__________#"};
    lists::List compiled = Compile(source);
    ASSERT_TRUE(lists::IsList(compiled));
    frames::NewFrame(nullptr, frm_);
    frames::AttachFrameList(*frm_, compiled);
    frames::ShowFrame(*frm_, 0, 0, 0, 0);
  }
  void TearDown() override {
    if (frm_ != nullptr) frames::DisposeFrame(frm_);
    platform::InitKeyboard(0);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    FramesTest::TearDown();
  }

  // A click at the terminal cell (from 1) with field 1 current: the field current after it.
  std::uint16_t ClickAt(std::uint16_t col, std::uint16_t row) {
    frm_->currentField = 0;
    frames::GotoField(*frm_, 1);
    const std::string press = "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M";
    EXPECT_EQ(write(master_, press.data(), press.size()), static_cast<ssize_t>(press.size()));
    EXPECT_EQ(platform::DosReadChar(), 0);
    EXPECT_EQ(platform::DosReadChar(), platform::kMouseScan);
    char command[32] = {};
    frames::MouseNavigation(*frm_, text::CharsRef(command));
    platform::MouseEvent e;
    frames::TakeEditorClick(*frm_, e);
    return frm_->currentField;
  }

  frames::Frame frm_ = nullptr;
  int master_ = -1, slave_ = -1;
};

TEST_F(MouseEdges, AClickOnAFieldsEdgeCellsTakesItAndOneBesideDoesNot) {
  const std::uint16_t c2 = frames::FieldScreenColumn(*frm_, 2), r2 = frames::FieldScreenRow(*frm_, 2);
  const std::uint16_t w2 = frames::FieldWidth(*frm_, 2);
  const std::uint16_t c3 = frames::FieldScreenColumn(*frm_, 3), r3 = frames::FieldScreenRow(*frm_, 3);
  const std::uint16_t w3 = frames::FieldWidth(*frm_, 3), h3 = frames::FieldHeight(*frm_, 3);
  ASSERT_GE(w2, 2u);
  ASSERT_EQ(h3, 2u);
  struct Case {
    const char* what;
    std::uint16_t col, row, field;
  } cases[] = {
      {"B's first cell", c2, r2, 2},
      {"B's last cell", static_cast<std::uint16_t>(c2 + w2 - 1), r2, 2},
      {"the cell before B", static_cast<std::uint16_t>(c2 - 1), r2, 1},
      {"the cell after B", static_cast<std::uint16_t>(c2 + w2), r2, 1},
      {"the cell above B", c2, static_cast<std::uint16_t>(r2 - 1), 1},
      {"the cell below B", c2, static_cast<std::uint16_t>(r2 + 1), 1},
      {"C's first row", c3, r3, 3},
      {"C's last row", static_cast<std::uint16_t>(c3 + w3 - 1), static_cast<std::uint16_t>(r3 + h3 - 1), 3},
      {"the row below C", c3, static_cast<std::uint16_t>(r3 + h3), 1},
      {"the cell after C's last row", static_cast<std::uint16_t>(c3 + w3), static_cast<std::uint16_t>(r3 + h3 - 1), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ClickAt(c.col, c.row), c.field) << c.what << " (" << c.col << ", " << c.row << ")";
}

TEST_F(MouseEdges, AClickOnTheWindowsBorderOrOutsideItTakesNothing) {
  const frames::Rect inner = frames::InnerRect(*frm_);
  struct Case {
    const char* what;
    std::uint16_t col, row;
  } cases[] = {
      {"the left border", static_cast<std::uint16_t>(inner.left - 1), static_cast<std::uint16_t>(inner.top + 1)},
      {"the top border", static_cast<std::uint16_t>(inner.left + 1), static_cast<std::uint16_t>(inner.top - 1)},
      {"the right border", static_cast<std::uint16_t>(inner.right + 1), static_cast<std::uint16_t>(inner.top + 1)},
      {"the bottom border", static_cast<std::uint16_t>(inner.left + 1), static_cast<std::uint16_t>(inner.bottom + 1)},
      {"the top left corner of the screen", 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ClickAt(c.col, c.row), 1) << c.what;
}

TEST_F(MouseEdges, AFieldThatTheWindowCutsIsNotTakenWhereItShows) {
  // The box's bottom row is the EDITOR field's second row: its first row shows, the field is
  // not in view whole, and a click there leaves the current field.
  const std::uint16_t r3 = frames::FieldScreenRow(*frm_, 3);
  Show(r3 + 1);
  ASSERT_EQ(frames::InnerRect(*frm_).bottom, r3);
  EXPECT_EQ(ClickAt(frames::FieldScreenColumn(*frm_, 3), r3), 1);
  Show(r3 + 2);  // one row more: in view whole
  EXPECT_EQ(ClickAt(frames::FieldScreenColumn(*frm_, 3), r3), 3);
}

}  // namespace
}  // namespace frames_test
