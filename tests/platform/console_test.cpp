// Keyboard and console on pipes: key bytes passed through, line reads that share the input
// with key reads, output line ends, and the end of the input (also at a terminal).
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keyboard.h"

namespace {

// A pipe holding the given input, its write end closed: the input ends after it.
int InputPipe(const std::string& bytes) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(p[1]);
  return p[0];
}

// The keyboard on a terminal whose other side then goes away: reads on it end, as on a line
// that hung up. (Only the process that reads may hold the other side.)
void KeyboardOnAClosedTerminal() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) std::abort();
  platform::InitKeyboard(slave);
  close(master);
}

class Console : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::InitKeyboard();
    platform::InitConsole();
    if (in_ >= 0) close(in_);
  }
  void Input(const std::string& bytes) {
    in_ = InputPipe(bytes);
    platform::InitKeyboard(in_);
  }
  std::string Line(std::uint32_t count) {
    std::string buf(count, '?');
    std::uint32_t got = 0;
    EXPECT_EQ(platform::ConsoleRead(0, buf.data(), count, got), 0);
    buf.resize(got);
    return buf;
  }
  int in_ = -1;
};

TEST_F(Console, PipedKeyBytesPassUnchanged) {
  const std::string keys("\0P\r\x1b[A\x03\0\x03\xe9", 10);
  Input(keys);
  std::string got;
  for (std::size_t i = 0; i < keys.size(); ++i) got += static_cast<char>(platform::DosReadChar());
  EXPECT_EQ(got, keys);
}

TEST_F(Console, LineReadsGiveOneLineWithCrLfAndShareTheInputWithKeys) {
  Input("NAME\nx\r\nlonger line\nlast");
  EXPECT_EQ(Line(80), "NAME\r\n");
  EXPECT_EQ(platform::DosReadChar(), 'x');    // a key read takes the next byte
  EXPECT_EQ(Line(80), "\r\n");                // CR LF stays CR LF
  EXPECT_EQ(Line(4), "long");                 // what does not fit stays for the next read
  EXPECT_EQ(platform::DosReadChar(), 'e');
  EXPECT_EQ(Line(80), "r line\r\n");
  EXPECT_EQ(Line(80), "last");                // a last line without its end
}

TEST_F(Console, EndOfInputEndsTheProgramWithStatus3) {
  struct Case {
    const char* what;
    void (*read)();
  };
  const Case cases[] = {
      {"key read", [] { platform::DosReadChar(); }},
      {"line read", [] {
         char buf[10];
         std::uint32_t got = 0;
         platform::ConsoleRead(0, buf, sizeof buf, got);
       }},
  };
  for (const Case& c : cases) {
    Input("");
    EXPECT_EXIT(c.read(), ::testing::ExitedWithCode(3), "^Keyboard input ended.\n$") << c.what;
    close(in_);
    in_ = -1;
    EXPECT_EXIT({
      KeyboardOnAClosedTerminal();
      c.read();
    }, ::testing::ExitedWithCode(3), "^Keyboard input ended.\n$") << c.what << " at a terminal";
  }
}

// What has reached the read end of a pipe so far.
std::string Drain(int fd) {
  std::string all;
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  fcntl(fd, F_SETFL, flags);
  return all;
}

// Gathered output keeps the order of the two streams where they reach one file (two
// descriptors of one pipe here), and gathers each on its own where they go to different files.
TEST_F(Console, GatheredStreamsKeepTheirOrderWhereTheyMeet) {
  auto say = [](std::uint16_t handle, const char* text) {
    std::uint32_t written = 0;
    EXPECT_EQ(platform::ConsoleWrite(handle, text, static_cast<std::uint32_t>(std::strlen(text)), written), 0);
  };
  int one[2], other[2];
  ASSERT_EQ(pipe(one), 0);
  ASSERT_EQ(pipe(other), 0);
  const int again = dup(one[1]);
  platform::InitConsole(one[1], again);
  platform::SetConsoleBuffered(true);
  say(1, "a\r\n");
  say(2, "b\r\n");
  say(1, "c\r\n");
  platform::SetConsoleBuffered(false);
  EXPECT_EQ(Drain(one[0]), "a\nb\nc\n");

  platform::InitConsole(one[1], other[1]);
  platform::SetConsoleBuffered(true);
  say(1, "first\r\n");
  say(2, "warning\r\n");
  say(1, "second\r\n");
  EXPECT_EQ(Drain(one[0]), "") << "written out when the other stream was written";
  platform::SetConsoleBuffered(false);
  EXPECT_EQ(Drain(one[0]), "first\nsecond\n");
  EXPECT_EQ(Drain(other[0]), "warning\n");
  for (int fd : {one[0], one[1], other[0], other[1], again}) close(fd);
}

TEST_F(Console, OutputTurnsCrLfIntoLfOnHandles1And2Only) {
  struct Case {
    std::uint16_t handle;
    std::vector<std::string> writes;
    std::string shown;
  };
  const Case cases[] = {
      {1, {"A added to B\r\n"}, "A added to B\n"},
      {2, {"one\r\ntwo\r\n"}, "one\ntwo\n"},
      {1, {"split\r", "\nnext\r", "x"}, "split\nnext\rx"},  // a CR between writes waits
      {2, {"bare\rCR and LF\n"}, "bare\rCR and LF\n"},
      {1, {"held at the end\r"}, "held at the end\r"},      // written out when flushed
  };
  for (const Case& c : cases) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    platform::InitConsole(c.handle == 1 ? p[1] : 1, c.handle == 2 ? p[1] : 2);
    for (const std::string& w : c.writes) {
      std::uint32_t written = 0;
      EXPECT_EQ(platform::ConsoleWrite(c.handle, w.data(), static_cast<std::uint32_t>(w.size()), written), 0);
      EXPECT_EQ(written, w.size());
    }
    platform::FlushConsole();
    close(p[1]);
    std::string shown(200, 0);
    shown.resize(static_cast<std::size_t>(read(p[0], shown.data(), shown.size())));
    close(p[0]);
    EXPECT_EQ(shown, c.shown) << c.writes[0];
  }
  std::uint32_t written = 0;
  EXPECT_NE(platform::ConsoleWrite(5, "x", 1, written), 0);
  std::uint32_t got = 0;
  char c = 0;
  EXPECT_NE(platform::ConsoleRead(1, &c, 1, got), 0);
}

}  // namespace
