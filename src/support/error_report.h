// The program-wide error report, its query, and the termination procedures.
#pragma once

#include "text/chars.h"
#include "text/error_hooks.h"

namespace support {

// The error hooks live in the text layer, which reports through them too; they are the
// support layer's as well.
using text::ErrorQuery;
using text::ErrorQueryProc;
using text::MessageHook;
using text::ReportError;
using text::ReportErrorProc;

// The exit status of a program ended at an error query (any key but C) or by AbortProgram.
inline constexpr int kExitAborted = 1;

// The standard report ends the program with kExitAborted when the query answers "end" (and
// with 0 for an empty message, which ends it without asking). AbortProgram does the same,
// and ends with kExitAborted in both cases.
void AbortProgram(text::CharsView message);

using TermProc = void (*)();
void InstallTermProc(TermProc p);
// Runs the termination procedures, newest first, once per program run.
void RunTermProcs();
// The exit procedure's form: runs whatever is still registered, also when RunTermProcs was
// already called (a procedure that ended the program leaves the older ones to this).
void FinishTermProcs();

void InitErrorReport();

}  // namespace support
