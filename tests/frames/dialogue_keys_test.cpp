// The dialogue's key sets, built from the named key codes, hold exactly the keys its header
// lists: a key left out of a table, or one too many, changes what ends a field.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/start_up.h"
#include "frames/dialogue.h"
#include "text/sets.h"

namespace {

TEST(DialogueKeys, EachSetHoldsTheKeysItsHeaderLists) {
  vbtest::StartUp(vbtest::Layer::kFrames);
  const std::string moves = "13, 9, 271, 328, 336, 329, 331, 333, 337, 374, 388";
  const struct {
    const char* name;
    const text::KeySet& set;
    std::string literal;
  } cases[] = {
      {"FunctionKeySet", frames::FunctionKeySet, "{27, 315, 316, 317, 324}"},
      {"NavigationKeys", frames::NavigationKeys, "{" + moves + "}"},
      {"FieldExitKeys", frames::FieldExitKeys, "{" + moves + ", 27, 317, 324, 510}"},
      {"EditKeys", frames::EditKeys,
       "{8, ' '..'~', 128..175, 224..253, 274, 288, 338, 339, 327, 335, 371, 372}"},
  };
  for (const auto& c : cases) {
    text::KeySet expected = {};
    text::AppendSet(expected, text::CharsView(c.literal.c_str(), c.literal.size() + 1));
    for (std::uint16_t k = 0; k < 512; ++k)
      EXPECT_EQ(text::InSet(c.set, k), text::InSet(expected, k)) << c.name << " key " << k;
  }
}

}  // namespace
