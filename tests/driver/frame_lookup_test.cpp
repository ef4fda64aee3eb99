// Looking a frame up in a source that holds as many lines as a list can: every walk over the
// lines ends, the last line included.
#include "driver/frame_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "lists/list_fixture.h"

namespace {

class FrameLookupTest : public listtest::ListTest {
 protected:
  void SetUp() override { Reset(16384); }

  // 65,535 lines of text; line last holds text of its own.
  static lists::List FullSource(const char* last) {
    lists::List l = 0;
    lists::NewList(l);
    constexpr std::uint32_t kLines = 65535;
    for (std::uint32_t i = 1; i < kLines; ++i) lists::Insert(text::CharsView("  text", 7), lists::kString, l, 65535);
    lists::Insert(text::CharsView(last, std::char_traits<char>::length(last) + 1), lists::kString, l, 65535);
    EXPECT_EQ(lists::ListLength(l), kLines);
    return l;
  }
};

TEST_F(FrameLookupTest, AFullSourceIsSearchedToItsLastLine) {
  struct Case {
    const char* last;
    const char* wanted;
    std::uint16_t start;
  };
  const Case cases[] = {
      {"  no header at all", "MAIN", 0},
      {":MAIN", "MAIN", 65535},
  };
  for (const Case& c : cases) {
    lists::List source = FullSource(c.last);
    EXPECT_EQ(driver::FindFrameStart(source, text::CharsView(c.wanted, 5)), c.start) << c.last;
    char name[32] = {};
    const std::uint16_t line = driver::HeaderName(source, text::CharsRef(name, sizeof name - 1));
    EXPECT_EQ(line, c.start) << c.last;
    lists::DisposeList(source);
  }
}

}  // namespace
