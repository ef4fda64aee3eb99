// Key names as scripts write them, against the codes the keyboard delivers.
#include "support/key_names.h"

#include <gtest/gtest.h>

#include "support/keys.h"

namespace {

TEST(KeyNames, NamesGiveTheKeyboardsCodes) {
  namespace key = support::key;
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {
      {"Tab", key::kTab},        {"shift-tab", key::kShiftTab}, {"Enter", key::kEnter},
      {"ESC", key::kEsc},        {"F1", key::kF1},              {"F10", key::kF10},
      {"F11", 389},              {"F12", 390},                  {"Shift-F7", key::kShiftF7},
      {"Shift-F1", 340},         {"Ctrl-F10", 359},             {"Alt-F1", 360},
      {"Alt-D", key::kAltD},     {"alt-e", key::kAltE},         {"Alt-U", key::kAltU},
      {"Alt-I", key::kAltI},     {"Alt-Q", 256 + 0x10},         {"Alt-M", 256 + 0x32},
      {"Alt-1", 256 + 0x78},     {"Alt-0", 256 + 0x81},         {"Up", key::kUp},
      {"PgDn", key::kPgDn},      {"Ctrl-PgUp", key::kCtrlPgUp}, {"Ctrl-End", 256 + 0x75},
      {"Del", key::kDel},        {"Space", ' '},
  };
  for (const auto& c : cases) {
    std::uint16_t code = 0;
    EXPECT_TRUE(support::KeyByName(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST(KeyNames, OtherWordsAreNoKeys) {
  for (const char* name : {"", "F0", "F13", "F01", "Shift-F11", "Alt-", "Alt-DD", "Ctrl-D",
                           "Shift-", "Tabs", "x"}) {
    std::uint16_t code = 0;
    EXPECT_FALSE(support::KeyByName(name, code)) << name;
  }
}

TEST(KeyNames, BytesAreThoseOfTheDosRead) {
  EXPECT_EQ(support::KeyBytes(support::key::kEnter), "\r");
  EXPECT_EQ(support::KeyBytes(support::key::kF10), std::string("\0D", 2));
}

}  // namespace
