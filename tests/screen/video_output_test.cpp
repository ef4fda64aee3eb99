// The renderer's terminal session: it takes the terminal over only when a key is awaited, and
// gives it back once.
#include "platform/video_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"

namespace {

// Sink appends, so a test clears this between steps to see only what the next step sent.
std::string sent;
void Sink(const char* data, std::size_t len) { sent.append(data, len); }

// Switches to the alternate screen and turns automatic line wrap off.
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l";
// Resets colours and cursor shape, shows the cursor, turns wrap back on and leaves the alternate
// screen last.
constexpr char kGiveBack[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

class VideoOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitVideoHardware(80, 25);
    platform::SetTerminalSink(Sink, 80, 25);
    sent.clear();
  }
  void TearDown() override { platform::SetTerminalSink(nullptr, 80, 25); }

  // BIOS function 09h writes a character without moving the cursor, so function 02h places it in
  // column i before each one.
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
  // Without a key wait before them, neither the flush nor the restore may send a byte.
  platform::FlushVideo();
  platform::RestoreVideoTerminal();
  EXPECT_EQ(sent, "");
  EXPECT_FALSE(platform::VideoShown());
}

TEST_F(VideoOutput, TheFirstKeyWaitTakesTheTerminalOverAndTheRestoreGivesItBackOnce) {
  Draw("hello");
  platform::VideoBeforeKeyRead();
  // Searching backwards from position 0 can match only there, so this tests that the output starts
  // with the sequence.
  ASSERT_EQ(sent.rfind(kTakeOver, 0), 0u) << sent;
  EXPECT_NE(sent.find("hello"), std::string::npos);
  EXPECT_TRUE(platform::VideoShown());

  sent.clear();
  platform::VideoBeforeKeyRead();
  EXPECT_EQ(sent, "") << "nothing changed, nothing sent";

  sent.clear();
  Draw("j");
  platform::RestoreVideoTerminal();
  // The last change goes out first, then the way back.
  ASSERT_GT(sent.size(), sizeof kGiveBack);
  // The give-back sequence holds no j, so a match can come only from the drawing.
  EXPECT_NE(sent.find('j'), std::string::npos) << sent;
  // sizeof counts the closing zero byte, hence the minus one; the size check above keeps the
  // subtraction from wrapping.
  EXPECT_EQ(sent.substr(sent.size() - (sizeof kGiveBack - 1)), kGiveBack);
  EXPECT_FALSE(platform::VideoShown());

  sent.clear();
  platform::RestoreVideoTerminal();
  platform::VideoBeforeKeyRead();
  EXPECT_EQ(sent, "") << "restored once; not taken over again";
}

TEST_F(VideoOutput, ScreenTextIsOneLinePerRowWithoutTrailingBlanks) {
  Draw("\xC9\xCD row one  ");
  std::string text = platform::ScreenText();
  std::string first = text.substr(0, text.find('\n'));
  // Code page 437 bytes C9 and CD come out as three UTF-8 bytes each, so this line is 6 + 8 = 14
  // bytes and the whole text 39.
  EXPECT_EQ(first, "╔═ row one");
  EXPECT_EQ(text.size(), first.size() + 25) << "24 empty rows and 25 line ends";
}

}  // namespace
