// Keys for a test, as DOS key bytes on standard input: they arrive as the program's own keys
// do, so that each wait for a key also takes its snapshot. Restore puts the real standard
// input back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/keyboard.h"

class PipedKeys {
 public:
  void Feed(const std::string& bytes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    if (savedStdin_ < 0) savedStdin_ = ::dup(0);
    ASSERT_GE(::dup2(fds[0], 0), 0);
    ::close(fds[0]);
    platform::InitKeyboard(0);
  }
  void Restore() {
    if (savedStdin_ < 0) return;
    ::dup2(savedStdin_, 0);
    ::close(savedStdin_);
    savedStdin_ = -1;
  }

 private:
  int savedStdin_ = -1;
};
