// The speaker and the sound module: tones and beeps ring the bell on a terminal, at most four
// times a second; clicks never; nothing at all when the speaker is no terminal.
#include "entry/sound.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "entry_fixture.h"
#include "platform/speaker.h"

namespace entry_test {
namespace {

std::uint64_t fakeNow = 0;

class SoundTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    fakeNow = 1000;
    clock_ = platform::SpeakerClock;
    platform::SpeakerClock = [] { return fakeNow; };
  }
  void TearDown() override {
    platform::SpeakerClock = clock_;
    platform::InitSpeaker(-1);
    ::close(slave_);
    ::close(master_);
    EntryTest::TearDown();
  }
  // The bytes the terminal received.
  std::string Received() {
    std::string s;
    char buf[64];
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) s.append(buf, n);
    return s;
  }
  int master_ = -1, slave_ = -1;
  platform::SpeakerClockProc clock_ = nullptr;
};

TEST_F(SoundTest, BeepsRingTheBellAtMostFourTimesASecondAndClicksNever) {
  platform::InitSpeaker(slave_);
  entry::ErrorBeep();  // four tones: one bell
  EXPECT_EQ(platform::SpeakerActivity().tones, 4u);
  EXPECT_EQ(platform::SpeakerActivity().lastFrequency, 440);
  fakeNow += 100;
  entry::Beep(false, 3, 2);  // within the quarter second: silent
  EXPECT_EQ(platform::SpeakerActivity().lastFrequency, 1800);
  fakeNow += 200;
  entry::Tone(1000, 5);
  for (char c = '0'; c <= '9'; ++c) entry::KeyClick(static_cast<std::uint16_t>(c));
  EXPECT_EQ(platform::SpeakerActivity().clicks, 10u);
  EXPECT_EQ(platform::SpeakerActivity().lastFrequency, 1300);
  EXPECT_EQ(platform::SpeakerActivity().bells, 2u);
  EXPECT_EQ(Received(), "\a\a");
}

TEST_F(SoundTest, NoTerminalNoSound) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  platform::InitSpeaker(p[1]);
  entry::ErrorBeep();
  fakeNow += 1000;
  entry::Beep(true, 0, 0);
  EXPECT_EQ(platform::SpeakerActivity().tones, 8u);
  EXPECT_EQ(platform::SpeakerActivity().lastFrequency, 100);
  EXPECT_EQ(platform::SpeakerActivity().bells, 0u);
  ::fcntl(p[0], F_SETFL, O_NONBLOCK);
  char c;
  EXPECT_LT(::read(p[0], &c, 1), 1);
  ::close(p[0]);
  ::close(p[1]);
}

}  // namespace
}  // namespace entry_test
