// The program-wide error report, its query, and the termination procedures.
#pragma once

#include "text/chars.h"

namespace driver {

// Hooks. ReportError may return (the user chose to continue); ErrorQuery answers TRUE when the
// program is to end. Both are filled by InitErrorReport and may be replaced.
using ReportErrorProc = void (*)(text::CharsView message);
using ErrorQueryProc = bool (*)(text::CharsView message);
extern ReportErrorProc ReportError;
extern ErrorQueryProc ErrorQuery;

// As the standard report, but a program it ends exits with code 1.
void AbortProgram(text::CharsView message);

using TermProc = void (*)();
void InstallTermProc(TermProc p);
void RunTermProcs();

void InitErrorReport();

}  // namespace driver
