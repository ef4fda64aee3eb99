// The program-wide error report, its query, and the termination procedures.
#pragma once

#include "text/chars.h"

namespace driver {

// Hooks. ReportError may return (the user chose to continue); ErrorQuery answers TRUE when the
// program is to end. Both are filled by InitErrorReport and may be replaced.
using ReportErrorProc = void (*)(text::CharsView message);
using ErrorQueryProc = bool (*)(text::CharsView message);

// A procedure variable that is called like a function. Calling through a plain function pointer
// would not let g++ build a CharsView from a string literal; this wrapper does.
template <typename Result>
struct MessageHook {
  using Proc = Result (*)(text::CharsView message);
  Proc proc = nullptr;

  MessageHook& operator=(Proc p) {
    proc = p;
    return *this;
  }
  operator Proc() const { return proc; }  // NOLINT: saved and restored as a plain pointer
  Result operator()(text::CharsView message) const { return proc(message); }
};

extern MessageHook<void> ReportError;
extern MessageHook<bool> ErrorQuery;

// As the standard report, but a program it ends exits with code 1.
void AbortProgram(text::CharsView message);

using TermProc = void (*)();
void InstallTermProc(TermProc p);
// Runs the termination procedures, newest first, once per program run.
void RunTermProcs();
// The exit procedure's form: runs whatever is still registered, also when RunTermProcs was
// already called (a procedure that ended the program leaves the older ones to this).
void FinishTermProcs();

void InitErrorReport();

}  // namespace driver
