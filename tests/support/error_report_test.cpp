// The error report: hooks, reentry guard, console query, termination procedures and the two
// ways a report ends the program.
#include "support/error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fixtures/hook_guard.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "support/keyboard_ops.h"

namespace {

std::string ran;  // the termination procedures, in the order they ran
int queries = 0;

bool RecordingQuery(text::CharsView) {
  ++queries;
  return false;
}

template <char Name>
void Proc() {
  ran += Name;
}

class ErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    support::InitErrorReport();
    support::InitKeyboardOps();
    support::ErrorQuery = RecordingQuery;
    ran.clear();
    queries = 0;
  }
};

TEST_F(ErrorReport, NineTerminationProceduresRunNewestFirstAndOnce) {
  support::InstallTermProc(Proc<'1'>);
  support::InstallTermProc(Proc<'2'>);
  support::InstallTermProc(Proc<'3'>);
  support::InstallTermProc(Proc<'4'>);
  support::InstallTermProc(Proc<'5'>);
  support::InstallTermProc(Proc<'6'>);
  support::InstallTermProc(Proc<'7'>);
  support::InstallTermProc(Proc<'8'>);
  support::InstallTermProc(Proc<'9'>);
  support::RunTermProcs();
  support::RunTermProcs();
  support::FinishTermProcs();
  EXPECT_EQ(ran, "987654321");
}

TEST_F(ErrorReport, ContinuedReportReturnsAndAReportDuringAReportIsDropped) {
  support::ReportError("first");
  EXPECT_EQ(queries, 1);
  // A query that itself reports: the inner report is dropped while the outer one is shown.
  vbtest::HookGuard keepErrorQuery(support::ErrorQuery, [](text::CharsView) {
    ++queries;
    support::ReportError("inner");
    return false;
  });
  support::ReportError("outer");
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(ran, "");
}

TEST_F(ErrorReport, EndingReportRunsTerminationProceduresAndExitsWithItsCode) {
  struct Case {
    void (*report)(text::CharsView);
    const char* message;
    int code;
    const char* err;  // standard error: the query says when it is asked
  };
  const Case cases[] = {
      {[](text::CharsView m) { support::ReportError(m); }, "Frame: X", 1, "^asked P2 P1 $"},  // an abort
      {[](text::CharsView m) { support::ReportError(m); }, "", 0, "^P2 P1 $"},  // ends unasked
      {support::AbortProgram, "Exit twice", 1, "^asked P2 P1 $"},
  };
  for (const Case& c : cases) {
    SetUp();
    vbtest::HookGuard keepErrorQuery(support::ErrorQuery, [](text::CharsView) {
      platform::ConsoleWriteText(2, "asked ");
      return true;
    });
    support::InstallTermProc([] { platform::ConsoleWriteText(2, "P1 "); });
    support::InstallTermProc([] {
      platform::ConsoleWriteText(2, "P2 ");
      support::ReportError("dropped: the report that ends the program is still in progress");
    });
    EXPECT_EXIT(c.report(text::CharsView(c.message, std::strlen(c.message))), ::testing::ExitedWithCode(c.code), c.err) << c.message;
  }
}

// The console query: its text on standard error, then one key; only c or C continues.
TEST(ConsoleErrorQuery, WritesTheMessageLineAndOnlyCContinues) {
  struct Case {
    const char* keys;
    bool endsProgram;
  };
  const Case cases[] = {{"c", false}, {"C", false}, {"\x1b", true}, {"\r", true}, {"\0;", true}, {"x", true}};
  for (const Case& c : cases) {
    int in[2];
    int err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(write(in[1], c.keys, c.keys[0] == 0 ? 2 : 1), c.keys[0] == 0 ? 2 : 1);
    close(in[1]);
    platform::InitKeyboard(in[0]);
    platform::InitConsole(1, err[1]);
    support::InitErrorReport();
    support::InitKeyboardOps();
    EXPECT_EQ(support::ErrorQuery("Bad frame MENU"), c.endsProgram) << c.keys;
    platform::InitConsole();
    close(err[1]);
    char buf[200] = {};
    ssize_t n = read(err[0], buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "\nBad frame MENU. Press C to continue, anything else to abort.\n");
    EXPECT_GT(n, 0);
    close(in[0]);
    close(err[0]);
  }
  platform::InitKeyboard();
}

}  // namespace
