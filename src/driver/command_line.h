// The options that come before the DOS-style command tail: --help (-h), --version and
// --run FILE.DSP ENTRY. Anything else is the tail of batch mode and the workbench.
#pragma once

#include <cstdio>

namespace driver {

enum class CommandForm : unsigned char {
  kTail,     // no option: the DOS-style tail chooses batch mode or the workbench
  kHelp,     // --help, -h
  kVersion,  // --version
  kRun,      // --run FILE.DSP ENTRY
  kCheck,    // --check FILE.DSP [ENTRY]
  kBad,      // an option not understood, or --run without its two names
  kTooLong,  // a tail longer than the 127 characters DOS gives it: cut, it would lose a name
};

// The exit status of a command line that is not understood.
inline constexpr int kExitUsage = 2;

struct CommandLine {
  CommandForm form = CommandForm::kTail;
  const char* file = nullptr;   // --run, --check: the display file
  const char* entry = nullptr;  // --run: the entry frame; --check: the entry frame or null
  const char* option = nullptr;  // kBad: the word not understood
};

// What the arguments after the program name ask for; argv[0] is the program.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Every command form with a line on each, then the exit statuses.
void PrintUsage(std::FILE* out);
void PrintVersion(std::FILE* out);

}  // namespace driver
