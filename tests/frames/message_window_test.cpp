// Message windows over a frame: where they go, their colours, and a frame too small for one.
#include <unistd.h>

#include <algorithm>

#include "frames/dialogue.h"
#include "frames/display.h"
#include "platform/keyboard.h"
#include "run_time_fixture.h"
#include "screen/video_layer.h"

namespace frames_test {
namespace {

struct Written {
  int col, row;
  std::string text;
  std::uint8_t attr;
};
std::vector<Written> written;

class MessageWindow : public RunTimeFrame {
 protected:
  void SetUp() override {
    RunTimeFrame::SetUp();
    frames::InitDialogue();
    written.clear();
    screen::ScreenInterface.write = [](screen::Window w, std::uint16_t col, std::uint16_t row,
                                       const char* t, std::uint16_t len) {
      written.push_back({col, row, std::string(t, len != 0 ? len : std::strlen(t)),
                         screen::AttrByte()});
      realHooks.write(w, col, row, t, len);
    };
  }
  void TearDown() override {
    if (savedStdin_ >= 0) {
      ::dup2(savedStdin_, 0);
      ::close(savedStdin_);
    }
    RunTimeFrame::TearDown();
  }
  // The keys the dialogue of the window reads, as DOS key bytes on standard input.
  void Keys(const std::string& bytes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    savedStdin_ = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    platform::InitKeyboard(0);
  }
  const Written* Find(const std::string& text) const {
    for (const Written& w : written)
      if (w.text.find(text) != std::string::npos) return &w;
    return nullptr;
  }
  int savedStdin_ = -1;
};

TEST_F(MessageWindow, TextInTheCallersMessageColoursAtItsPlacement) {
  Place(0, 0, 79, 24, false);
  frames::AddStringField(*frm_, 5, 3, "value", 10);
  frm_->currentField = 1;
  frm_->colours[2 * frames::kMessages] = 14;      // yellow
  frm_->colours[2 * frames::kMessages + 1] = 4;   // on red
  Keys("\r");
  frames::ShowMessageWindow(*frm_, 7, "This field must be filled in. Press any key.");
  const Written* w = Find("This field must");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->attr, ColourByte(14, 4));
  // Placement 7, bottom right: from right - w/2 to right - 4, bottom - h/2 to bottom - 4; the
  // text one in from the box.
  EXPECT_EQ(w->col, 39 + 2);
  EXPECT_EQ(w->row, 12 + 2);
  // Afterwards the calling frame is drawn again, its field with the pointer bar.
  EXPECT_EQ(Text(5, 3, 5), "value");
  EXPECT_EQ(Attr(5, 3), RoleByte(frames::kPointerBar));
  EXPECT_EQ(Text(44, 15, 10), std::string(10, ' '));
  EXPECT_TRUE(reports.empty());
}

TEST_F(MessageWindow, AFrameEightColumnsWideHasNoRoomForOne) {
  Place(10, 2, 17, 20, true);
  frames::ShowMessageWindow(*frm_, 7, "Entry out of range.");
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(reports.empty());  // the cursor stack stayed balanced
}

// Help texts of every length the compiler takes (lines of up to 192 characters, paragraphs
// joined from several lines) show whole, wrapped to the window, and Enter closes the window.
TEST_F(MessageWindow, LongLinesAndParagraphsAreWrappedWhole) {
  const std::string w40(40, 'w'), x43(43, 'x');
  const std::vector<std::vector<std::string>> cases = {
      {w40 + " " + x43},
      {std::string(192, 'y')},
      {w40, x43, "zz"},
  };
  for (const auto& lines : cases) {
    Place(0, 0, 79, 24, false);
    lists::List l = 0;
    lists::NewList(l);
    for (const std::string& line : lines)
      lists::Insert(text::CharsView(line.c_str(), line.size() + 1), lists::kString, l, 0xFFFF);
    written.clear();
    reports.clear();
    Keys("\r");
    frames::ShowTextWindow(*frm_, 4, l);
    lists::DisposeList(l);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());
    std::string shown;
    for (const Written& w : written)
      if (w.text.find_first_not_of(' ') != std::string::npos && w.col > 4 && w.col < 40)
        shown += w.text.substr(0, w.text.find_last_not_of(' ') + 1);
    std::string whole;
    for (const std::string& line : lines) whole += line;
    for (char c : std::string("wxyz")) {
      EXPECT_EQ(std::count(shown.begin(), shown.end(), c), std::count(whole.begin(), whole.end(), c))
          << c << " in " << shown;
    }
  }
}

}  // namespace
}  // namespace frames_test
