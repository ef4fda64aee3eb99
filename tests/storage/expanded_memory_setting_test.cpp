// VB_EMS_PAGES at start-up: a number of pages gives virtual storage in expanded memory; a bad
// value is named on standard error and the program goes on without expanded memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "lists/list_stack.h"
#include "platform/ems.h"
#include "storage/vstorage.h"

namespace {

// Sets VB_EMS_PAGES for the life of the object and puts the run's own value back afterwards.
class EmsPagesSetting {
 public:
  explicit EmsPagesSetting(const char* value) {
    if (const char* v = std::getenv("VB_EMS_PAGES")) saved_ = v;
    if (value == nullptr) {
      ::unsetenv("VB_EMS_PAGES");
    } else {
      ::setenv("VB_EMS_PAGES", value, 1);
    }
  }
  ~EmsPagesSetting() {
    if (saved_) {
      ::setenv("VB_EMS_PAGES", saved_->c_str(), 1);
    } else {
      ::unsetenv("VB_EMS_PAGES");
    }
  }
  EmsPagesSetting(const EmsPagesSetting&) = delete;
  EmsPagesSetting& operator=(const EmsPagesSetting&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(ExpandedMemorySetting, PagesGiveExpandedMemoryAndBadValuesAreNamed) {
  struct Case {
    const char* value;
    bool ems;
    bool named;
  } cases[] = {
      {nullptr, false, false}, {"", false, false},     {"16", true, false},    {"9999", true, false},
      {"abc", false, true},    {"0", false, true},     {"10000", false, true}, {"-5", false, true},
      {"12x", false, true},    {"99999999999999999999", false, true},
  };
  for (const Case& c : cases) {
    EmsPagesSetting setting(c.value);
    testing::internal::CaptureStderr();
    lists::InitListStack(1024);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string what = c.value == nullptr ? "(unset)" : c.value;
    EXPECT_EQ(storage::UsesEMS(), c.ems) << what;
    if (c.ems) {
      EXPECT_EQ(storage::VMemAvail(), std::atoi(c.value) * std::int32_t{platform::kEmsPageSize}) << what;
    }
    if (c.named) {
      EXPECT_EQ(err, "VB_EMS_PAGES=" + what +
                         " is not a number of 16 KiB pages from 1 to 9999; running without expanded memory.\n");
    } else {
      EXPECT_EQ(err, "") << what;
    }
  }
  lists::InitListStack(1024);
}

}  // namespace
