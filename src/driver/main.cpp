// The program: the options before the DOS-style tail, then the start-up list and the driver
// body. Returning from main is normal termination: the termination procedures run on the way
// out.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/case_test.h"
#include "driver/check_mode.h"
#include "driver/command_line.h"
#include "driver/driver_body.h"
#include "driver/picture_mode.h"
#include "driver/run_mode.h"
#include "driver/serve_mode.h"
#include "driver/serve_session.h"
#include "driver/start_up.h"
#include "support/shown_argument.h"

// Picks one mode of the program from the arguments and makes its result the exit status. The two
// serve options are matched on the first argument before ParseCommandLine runs; every other
// command line is parsed into cl, and the switch on cl.form answers it. Help, version and refused
// command lines return without calling RunStartUp, while running, checking and drawing call it
// first. Only the tail form leaves the switch, to reach the start-up and the driver body below it.
int main(int argc, char** argv) {
  // The web server and the sessions it starts have option lines of their own.
  if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0) return driver::ServeApplication(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], driver::kServeSessionOption) == 0)
    return driver::RunServedSession(argc, argv);
  const driver::CommandLine cl = driver::ParseCommandLine(argc, argv);
  switch (cl.form) {
    case driver::CommandForm::kHelp:
      driver::PrintUsage(stdout);
      return 0;
    case driver::CommandForm::kVersion:
      driver::PrintVersion(stdout);
      return 0;
    // The usage goes to standard error here and to standard output for the help form, so a caller
    // that reads standard output gets no usage text from a refused option.
    case driver::CommandForm::kBad:
      support::ArgumentMessage(std::string(cl.option) + " is not understood here.");
      driver::PrintUsage(stderr);
      return 2;
    case driver::CommandForm::kBlankInName:
      support::ArgumentMessage("\"" + std::string(cl.option) +
                               "\" holds a blank, which a name on this command line cannot; leave "
                               "it out and give it when it is asked for.");
      return driver::kExitUsage;
    case driver::CommandForm::kControlInName:
      support::ArgumentMessage("\"" + std::string(cl.option) +
                               "\" holds a control character, which a file name here cannot.");
      return driver::kExitUsage;
    case driver::CommandForm::kTooLong:
      std::fputs("velbrick: the command line is longer than 127 characters; give shorter names.\n",
                 stderr);
      return driver::kExitUsage;
    // The braces keep options inside this case; without them the later case labels would jump past
    // its initialisation, which C++ refuses.
    case driver::CommandForm::kRun: {
      driver::RunStartUp(argc, argv);
      driver::RunOptions options;
      options.output = cl.output;
      options.settings = cl.settings;
      options.linear = cl.linear;
      // strlen needs both pointers set, so this form counts on the parser having filled in file
      // and entry.
      return driver::RunApplication(text::CharsView(cl.file, std::strlen(cl.file)),
                                    text::CharsView(cl.entry, std::strlen(cl.entry)), options);
    }
    case driver::CommandForm::kCheck:
      driver::RunStartUp(argc, argv);
      // The entry may be left out in this form: a null pointer becomes an empty view before strlen
      // could read it.
      return driver::CheckDisplayFile(
          text::CharsView(cl.file, std::strlen(cl.file)),
          cl.entry != nullptr ? text::CharsView(cl.entry, std::strlen(cl.entry)) : text::CharsView("", 0));
    case driver::CommandForm::kPicture:
      driver::RunStartUp(argc, argv);
      return driver::DrawFramePicture(text::CharsView(cl.file, std::strlen(cl.file)),
                                      text::CharsView(cl.entry, std::strlen(cl.entry)),
                                      cl.output);
    case driver::CommandForm::kTest:
      return driver::RunCaseTests(cl.file, cl.cases, cl.update, argc, argv);
    case driver::CommandForm::kTail:
      break;
  }
  driver::RunStartUp(argc, argv);
  driver::RunDriver();
  return 0;
}
