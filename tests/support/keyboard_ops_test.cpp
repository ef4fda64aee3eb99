// ReadKey over piped key bytes: extended keys put together, keys outside the set dropped.
#include "support/keyboard_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures/start_up.h"
#include "platform/keyboard.h"
#include "support/error_report.h"

namespace {

TEST(ReadKey, ReturnsTheFirstKeyInTheSetAndDropsTheOthers) {
  vbtest::StartUp(vbtest::Layer::kSupport);
  text::KeySet keys = {};
  text::AppendSet(keys, "{'y', 336, 315}");
  const std::string input("x\0;\0Pn\0;y\r", 10);  // x, F1, Down, n, F1, y, Enter
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(p[1]);
  platform::InitKeyboard(p[0]);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(support::ReadKey(keys));
  EXPECT_EQ(got, (std::vector<int>{315, 336, 315, 'y'}));
  EXPECT_EQ(support::ReadKey(support::AnyKey), 13);
  platform::InitKeyboard();
  close(p[0]);

  for (auto [code, capped] : std::vector<std::pair<int, int>>{{'a', 'A'}, {'z', 'Z'}, {'C', 'C'}, {'{', '{'}, {'`', '`'}, {353, 353}}) {
    EXPECT_EQ(support::CapKey(static_cast<std::uint16_t>(code)), capped);
  }
}

}  // namespace
