// The choice between batch mode and the workbench.
#include "driver/driver_body.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ModeChoice, TailEndingInSlashCOrTheMissingToolFileMeanBatch) {
  struct Case {
    const char* tail;
    bool toolFileOpens;
    driver::Mode mode;
  };
  const Case cases[] = {
      {"SCREENS.EDT MENUS.DSP /C", true, driver::Mode::kBatch},
      {"SCREENS.EDT MENUS.DSP/c", true, driver::Mode::kBatch},  // the tail only has to end so
      {"X /C   ", true, driver::Mode::kBatch},                    // blanks compressed first
      {"/C", true, driver::Mode::kBatch},
      {"C", true, driver::Mode::kWorkbench},
      {"/X", true, driver::Mode::kWorkbench},
      {"/C X", true, driver::Mode::kWorkbench},
      {"", true, driver::Mode::kWorkbench},
      {"", false, driver::Mode::kBatch},                          // no tool display file
      {"SCREENS MENUS", false, driver::Mode::kBatch},
  };
  for (const Case& c : cases) {
    auto open = c.toolFileOpens ? +[] { return true; } : +[] { return false; };
    EXPECT_EQ(driver::ChooseMode(text::CharsView(c.tail, std::strlen(c.tail)), open), c.mode) << c.tail;
  }
}

}  // namespace
