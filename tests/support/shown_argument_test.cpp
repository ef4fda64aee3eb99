// User-given text in messages: control characters escaped, everything else as given.
#include "support/shown_argument.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownArgument, ControlCharactersAreEscapedTheRestStays) {
  struct Case {
    std::string_view given;
    const char* shown;
  } cases[] = {
      {"ORDERS.DSP", "ORDERS.DSP"},
      {"C:\\APP\\MENUS", "C:\\APP\\MENUS"},  // backslashes are a DOS name's own
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x1b]2;owned\x07", "\\x1b]2;owned\\x07"},  // a title change and its bell
      {"x\x1b[31mred", "x\\x1b[31mred"},
      {std::string_view("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // the one-byte CSI, in UTF-8
      {"\x9b"
       "31m",
       "\\x9b31m"},  // and as a raw byte
      {"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80",
       "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xc3", "\\xc3"},  // cut short
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong slash
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(support::ShownArgument(c.given), c.shown) << c.shown;
}

}  // namespace
