// The restore routine: registered steps run newest first, once for each time the terminal was
// taken over, in the normal and the signal-safe form.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string steps;

TEST(TerminalRestore, StepsRunNewestFirstOncePerTakeOver) {
  platform::InitTerminal();
  steps.clear();
  platform::AddRestoreStep([](bool emergency) { steps += emergency ? "a!" : "a"; });
  platform::AddRestoreStep([](bool emergency) { steps += emergency ? "b!" : "b"; });
  platform::RestoreTerminal();
  platform::RestoreTerminal();  // nothing taken over since
  EXPECT_EQ(steps, "ba");
  platform::ArmTerminalRestore();
  platform::EmergencyRestoreTerminal();
  platform::EmergencyRestoreTerminal();
  platform::RestoreTerminal();
  EXPECT_EQ(steps, "bab!a!");
  platform::InitTerminal();
}

}  // namespace
