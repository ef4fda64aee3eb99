// The options before the DOS-style tail, and the usage text that lists every command form.
#include "driver/command_line.h"

#include <cstring>

#include "frames/display_file.h"

namespace driver {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  if (argc < 2) return cl;
  const char* first = argv[1];
  if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
    cl.form = CommandForm::kHelp;
  } else if (std::strcmp(first, "--version") == 0) {
    cl.form = CommandForm::kVersion;
  } else if (std::strcmp(first, "--run") == 0) {
    if (argc == 4) {
      cl.form = CommandForm::kRun;
      cl.file = argv[2];
      cl.entry = argv[3];
    } else {
      cl.form = CommandForm::kBad;
      cl.option = first;
    }
  } else if (std::strncmp(first, "--", 2) == 0) {
    cl.form = CommandForm::kBad;
    cl.option = first;
  }
  return cl;
}

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage:\n"
      "  velbrick                          the workbench (batch mode when Velbrick.dsp is missing)\n"
      "  velbrick [SOURCE [DISPLAY]] /C    compile SOURCE.EDT into DISPLAY.DSP, a line per frame\n"
      "  velbrick --run FILE.DSP ENTRY     run the application in FILE.DSP from frame ENTRY\n"
      "  velbrick --help, -h               this text\n"
      "  velbrick --version                the program's and the display files' version\n",
      out);
}

void PrintVersion(std::FILE* out) {
  std::fprintf(out, "velbrick, display files of version %s\n", frames::kDisplayFileVersion);
}

}  // namespace driver
