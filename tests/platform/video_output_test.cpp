// The renderer's terminal session: it takes the terminal over only when a key is awaited, and
// gives it back once.
#include "platform/video_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/bios_video.h"

namespace {

// Both are shared by the fixture and its tests: SetUp empties them, and a test clears sent again
// to look at the bytes of one step alone.
std::string sent;
int writes = 0;
void Sink(const char* data, std::size_t len) {
  sent.append(data, len);
  ++writes;
}

constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l";
constexpr char kGiveBack[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

class VideoOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitVideoHardware(80, 25);
    platform::SetTerminalSink(Sink, 80, 25);
    // Cleared after the hardware and the sink are set, so that nothing those calls may send is
    // counted.
    sent.clear();
    writes = 0;
  }
  void TearDown() override { platform::SetTerminalSink(nullptr, 80, 25); }

  // Writes the text from column 0 through the BIOS video calls. Function 09h does not advance the
  // cursor, so function 02h has to move it to column i before every character.
  static void Draw(const char* text) {
    for (int i = 0; text[i] != 0; ++i) {
      platform::VideoRegs r;
      r.ah = 0x02;
      r.dl = static_cast<std::uint8_t>(i);
      platform::Int10(r);
      r = platform::VideoRegs{};
      r.ah = 0x09;
      r.al = static_cast<std::uint8_t>(text[i]);
      r.bl = 0x07;
      r.cl = 1;
      platform::Int10(r);
    }
  }
};

TEST_F(VideoOutput, ARunThatNeverWaitsForAKeyLeavesTheTerminalAlone) {
  Draw("drawn but never shown");
  platform::FlushVideo();
  platform::RestoreVideoTerminal();
  EXPECT_EQ(sent, "");
  EXPECT_FALSE(platform::VideoShown());
}

TEST_F(VideoOutput, TheFirstKeyWaitTakesTheTerminalOverAndTheRestoreGivesItBackOnce) {
  Draw("hello");
  platform::VideoBeforeKeyRead();
  // With start 0, rfind can match only at the very front, so this is a starts-with test.
  ASSERT_EQ(sent.rfind(kTakeOver, 0), 0u) << sent;
  EXPECT_NE(sent.find("hello"), std::string::npos);
  EXPECT_EQ(writes, 1) << "the take-over and the first screen go out in one write";
  EXPECT_TRUE(platform::VideoShown());

  sent.clear();
  platform::VideoBeforeKeyRead();
  EXPECT_EQ(sent, "") << "nothing changed, nothing sent";

  sent.clear();
  // The j replaces the h of hello, so one changed cell is waiting. Neither hello nor kGiveBack has
  // a j, so finding one shows that this cell was sent.
  Draw("j");
  platform::RestoreVideoTerminal();
  // The last change goes out first, then the way back.
  ASSERT_GT(sent.size(), sizeof kGiveBack);
  EXPECT_NE(sent.find('j'), std::string::npos) << sent;
  // sizeof counts the closing zero byte, hence the 1 taken off. The size check above keeps the
  // subtraction from wrapping below zero.
  EXPECT_EQ(sent.substr(sent.size() - (sizeof kGiveBack - 1)), kGiveBack);
  EXPECT_FALSE(platform::VideoShown());

  sent.clear();
  platform::RestoreVideoTerminal();
  platform::VideoBeforeKeyRead();
  EXPECT_EQ(sent, "") << "restored once; not taken over again";
}

// Message lines go to standard error without a terminal and with a terminal too small for the
// screen; with one that fits, the box is seen and they do not.
TEST_F(VideoOutput, MessageLinesGoToStandardErrorWhenTheTerminalIsTooSmall) {
  struct Case {
    std::uint16_t cols, rows;
    bool echoed;
  };
  // One dimension too short is enough: 60x25 lacks columns, 80x24 lacks a single row.
  for (const Case c : {Case{80, 25, false}, Case{60, 25, true}, Case{80, 24, true}}) {
    platform::SetTerminalSink(Sink, c.cols, c.rows);
    EXPECT_EQ(platform::TerminalTooSmall(), c.echoed) << c.cols << "x" << c.rows;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int saved = dup(2);
    dup2(pipeFds[1], 2);
    platform::EchoMessageLine("Frame: \x8e", 9);
    // Puts standard error back before a check can fail and print. It also closes the copy of the
    // pipe's write end at descriptor 2; once pipeFds[1] is closed as well, read returns 0 instead
    // of waiting when nothing was echoed.
    dup2(saved, 2);
    close(saved);
    close(pipeFds[1]);
    char buf[64] = {};
    const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
    close(pipeFds[0]);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0),
              c.echoed ? "Frame: \xc3\x84\n" : "")
        << c.cols << "x" << c.rows;
  }
}

TEST_F(VideoOutput, ScreenTextIsOneLinePerRowWithoutTrailingBlanks) {
  Draw("\xC9\xCD row one  ");
  std::string text = platform::ScreenText();
  std::string first = text.substr(0, text.find('\n'));
  EXPECT_EQ(first, "╔═ row one");
  // Both sizes count UTF-8 bytes, so the three-byte box characters do not upset the sum.
  EXPECT_EQ(text.size(), first.size() + 25) << "24 empty rows and 25 line ends";
}

}  // namespace
