// The options that come before the DOS-style command tail: --help (-h), --version,
// --run FILE.DSP ENTRY [--output FILE] [--set FRAME.FIELD=VALUE]... [--linear], --check FILE.DSP [ENTRY]
// and --picture FILE.DSP FRAME OUT.svg. Anything else is the tail of batch mode and the
// workbench.
#pragma once

#include <cstdio>
#include <vector>

namespace driver {

enum class CommandForm : unsigned char {
  kTail,     // no option: the DOS-style tail chooses batch mode or the workbench
  kHelp,     // --help, -h
  kVersion,  // --version
  kRun,      // --run FILE.DSP ENTRY
  kCheck,    // --check FILE.DSP [ENTRY]
  kPicture,  // --picture FILE.DSP FRAME OUT.svg
  kTest,     // --test FILE.DSP CASES [--update]
  kBad,      // an option not understood, or --run without its two names
  kTooLong,  // a tail longer than the 127 characters DOS gives it: cut, it would lose a name
  kBlankInName,  // a word of the tail holds a blank: split at it, it would name another file
  kControlInName,  // a word of the tail holds a control character, which no DOS name holds
};

// The exit status of a command line that is not understood.
inline constexpr int kExitUsage = 2;

struct CommandLine {
  CommandForm form = CommandForm::kTail;
  const char* file = nullptr;   // --run, --check, --picture: the display file
  const char* entry = nullptr;  // --run: the entry frame; --check: the entry frame or null;
                                // --picture: the frame drawn
  const char* output = nullptr;  // --run: the results file or null; --picture: the picture
  std::vector<const char*> settings;  // --run: each --set's FRAME.FIELD=VALUE
  bool linear = false;                // --run: --linear, the dialogue as lines
  const char* option = nullptr;  // kBad: the word not understood
  const char* cases = nullptr;   // --test: the case file
  bool update = false;           // --test: write the golden screens
};

// What the arguments after the program name ask for; argv[0] is the program.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// Every command form with a line on each, then the exit statuses.
void PrintUsage(std::FILE* out);
void PrintVersion(std::FILE* out);

}  // namespace driver
