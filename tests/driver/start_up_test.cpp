// The start-up list: record files show their messages in the repertoire's box only once the
// layer above both of them is up, since files/ cannot call screen/ itself.
#include "driver/start_up.h"

#include <gtest/gtest.h>

#include "files/record_file.h"
#include "fixtures/start_up.h"
#include "screen/messages.h"

namespace {

TEST(StartUp, RecordMessagesReachTheScreenOnlyFromTheFramesUp) {
  const struct {
    vbtest::Layer top;
    bool onScreen;
  } cases[] = {{vbtest::Layer::kFilesAndScreen, false},
               {vbtest::Layer::kFrames, true},
               {vbtest::Layer::kDriver, true}};
  for (const auto& c : cases) {
    vbtest::StartUp(c.top);
    EXPECT_EQ(files::RecordMessage == screen::ShowMessage, c.onScreen)
        << static_cast<int>(c.top);
  }
}

}  // namespace
