// The program-wide error hooks, declared at the bottom of the house so that the text utilities
// below the error report can report through them. The error report (support/error_report.h)
// fills them at start-up and every layer above calls them from there.
#pragma once

#include "text/chars.h"

namespace text {

// Hooks. ReportError may return (the user chose to continue); ErrorQuery answers TRUE when the
// program is to end. Both are filled by InitErrorReport and may be replaced.
using ReportErrorProc = void (*)(CharsView message);
using ErrorQueryProc = bool (*)(CharsView message);

// A procedure variable that is called like a function. Calling through a plain function pointer
// would not let g++ build a CharsView from a string literal; this wrapper does.
template <typename Result>
struct MessageHook {
  using Proc = Result (*)(CharsView message);
  Proc proc = nullptr;

  MessageHook& operator=(Proc p) {
    proc = p;
    return *this;
  }
  operator Proc() const { return proc; }  // NOLINT: saved and restored as a plain pointer
  Result operator()(CharsView message) const { return proc(message); }
};

extern MessageHook<void> ReportError;
extern MessageHook<bool> ErrorQuery;

}  // namespace text
