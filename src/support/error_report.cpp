// The standard error report, the console query, and the termination procedures.
#include "support/error_report.h"

#include <vector>

#include "platform/console.h"
#include "platform/process.h"
#include "support/keyboard_ops.h"

namespace support {

namespace {

constexpr int kTermSlots = 8;

struct TermProcs {
  TermProc slots[kTermSlots + 1] = {};  // 1-based, as counted
  std::vector<TermProc> list;           // beyond the slots; the back is the list head
  int count = 0;
  bool ran = false;
};

TermProcs term;
bool reportInProgress = false;  // the reentry guard

// Runs what is still registered, newest first. Each procedure is taken off before it is
// called, so one that ends the program itself is not run a second time on the way out.
void RunPending() {
  while (term.count > 0) {
    TermProc p;
    if (term.count > kTermSlots && !term.list.empty()) {
      p = term.list.back();
      term.list.pop_back();
    } else {
      p = term.slots[term.count];
      term.slots[term.count] = nullptr;
    }
    --term.count;
    if (p != nullptr) p();
  }
}

// An empty message ends the program without asking: a normal end. An end chosen at the
// query is an abort, which a script must not take for success.
void Report(text::CharsView message, int exitCode) {
  if (reportInProgress) return;
  reportInProgress = true;
  const bool asked = message.Len() > 0;
  if (asked && !ErrorQuery(message)) {
    reportInProgress = false;
    return;
  }
  RunTermProcs();
  platform::Exit(asked ? kExitAborted : exitCode);
}

void StandardReportError(text::CharsView message) { Report(message, 0); }

bool ConsoleErrorQuery(text::CharsView message) {
  std::uint32_t written = 0;
  platform::ConsoleWrite(2, "\r\n", 2, written);
  platform::ConsoleWrite(2, message.data, static_cast<std::uint32_t>(message.Len()), written);
  platform::ConsoleWriteText(2, ". Press C to continue, anything else to abort.\r\n");
  return CapKey(ReadKey(AnyKey)) != 'C';
}

}  // namespace

void AbortProgram(text::CharsView message) { Report(message, 1); }

void InstallTermProc(TermProc p) {
  ++term.count;
  if (term.count <= kTermSlots) {
    term.slots[term.count] = p;
  } else {
    term.list.push_back(p);
  }
}

void RunTermProcs() {
  if (term.ran || term.count == 0) return;
  term.ran = true;
  RunPending();
}

void FinishTermProcs() {
  term.ran = true;
  RunPending();
}

void InitErrorReport() {
  ReportError = StandardReportError;
  ErrorQuery = ConsoleErrorQuery;
  reportInProgress = false;
  term = TermProcs();
}

}  // namespace support
