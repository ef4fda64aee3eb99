// `velbrick --test FILE.DSP CASES [--update]`: the cases of a case file run against a display
// file without a terminal, each screen compared with its golden file in CASES.d/.
#pragma once

namespace driver {

inline constexpr int kTestsFailed = 1;     // a case failed
inline constexpr int kTestsUnusable = 2;   // the case file cannot be read or holds a fault

// Runs every case and prints a line for each ("ok NAME" or "FAIL NAME: why", a failing screen's
// diff below it) and "N passed, N failed". With update, each screen step writes its golden
// file instead of comparing. 0 when every case passed. argc and argv are the program's, for
// the start-up each case makes.
int RunCaseTests(const char* file, const char* cases, bool update, int argc,
                 const char* const* argv);

}  // namespace driver
