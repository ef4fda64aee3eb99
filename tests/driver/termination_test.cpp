// Every way out of the program runs the termination procedures once, newest first, and ends
// with its own exit status: the numbers are the ones the program is documented to give.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "driver/start_up.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "support/error_report.h"

namespace {

// Ends the program in each possible way inside a child process and compares its exit status and
// standard error text. StartUp, called in the child, wires up the exit handling and installs three
// procedures that write P1, P2 and P3, so the text "P3 P2 P1 " proves that each ran once, newest
// first. EndTheProgram takes the place of the user's answer to an error report and lets the report
// end the program.
bool EndTheProgram(text::CharsView) { return true; }

// The exit wiring of the start-up, with three termination procedures that say when they run.
void StartUp() {
  platform::InitProcess();
  support::InitErrorReport();
  support::ErrorQuery = EndTheProgram;
  driver::InitExitProcedure();
  // Handle 2 is standard error, the stream that EXPECT_EXIT matches.
  support::InstallTermProc([] { platform::ConsoleWriteText(2, "P1 "); });
  support::InstallTermProc([] { platform::ConsoleWriteText(2, "P2 "); });
  support::InstallTermProc([] { platform::ConsoleWriteText(2, "P3 "); });
}

TEST(Termination, EveryWayOutRunsTheProceduresOnceWithItsExitStatus) {
  struct Case {
    const char* what;
    void (*end)();
    int status;
  };
  const Case cases[] = {
      {"std::exit", [] { std::exit(0); }, 0},
      {"normal termination with a code", [] { platform::Exit(3); }, 3},
      {"report ended by the user: an abort", [] { support::ReportError("Bad frame"); }, 1},
      {"abort", [] { support::AbortProgram("Exit pressed twice"); }, 1},
      {"termination procedures run first, then exit", [] {
         // The procedures have all run by the time of the exit, which must not run them again.
         support::RunTermProcs();
         std::exit(0);
       }, 0},
      {"SIGTERM, acted on at the next safe point", [] {
         // Raising the signal does not end the program by itself; the empty write that follows
         // acts on it and adds nothing to the text. The status is 128 plus the signal number, 15,
         // which gives 143.
         raise(SIGTERM);
         platform::ConsoleWriteText(2, "");
       }, 143},
      {"SIGINT outside key reads", [] {
         // SIGINT is signal 2, hence 130.
         raise(SIGINT);
         platform::CheckSignals();
       }, 130},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT({
      StartUp();
      c.end();
    }, ::testing::ExitedWithCode(c.status), "^P3 P2 P1 $") << c.what;
  }
}

TEST(Termination, AProcedureThatEndsTheProgramLeavesTheOthersToRunOnce) {
  EXPECT_EXIT({
    StartUp();
    support::InstallTermProc([] {
      // Installed last, this runs first. Its exit code 7 replaces the 0 already under way, and P4
      // is not run a second time.
      platform::ConsoleWriteText(2, "P4 ");
      platform::Exit(7);
    });
    std::exit(0);
  }, ::testing::ExitedWithCode(7), "^P4 P3 P2 P1 $");
}

TEST(Termination, InputEndingAgainInsideTerminationProceduresIsToldOnceAndTheRestRun) {
  EXPECT_EXIT({
    StartUp();
    int p[2];
    if (pipe(p) != 0) std::abort();
    close(p[1]);
    platform::InitKeyboard(p[0]);
    support::InstallTermProc([] { platform::DosReadChar(); });
    support::InstallTermProc([] { platform::DosReadChar(); });
    platform::DosReadChar();
  }, ::testing::ExitedWithCode(3), "^Keyboard input ended.\nP3 P2 P1 $");
}

TEST(Termination, AReportInsideATerminationProcedureIsDroppedWhileTheEndingReportRuns) {
  EXPECT_EXIT({
    StartUp();
    support::InstallTermProc([] {
      // The call must return without asking or ending anything, otherwise P4 would not be written.
      support::ReportError("not asked");
      platform::ConsoleWriteText(2, "P4 ");
    });
    support::ReportError("ends");
  }, ::testing::ExitedWithCode(support::kExitAborted), "^P4 P3 P2 P1 $");
}

}  // namespace
