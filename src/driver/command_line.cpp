// The options before the DOS-style tail, and the usage text that lists every command form.
#include "driver/command_line.h"

#include <cstring>

#include "frames/display_file.h"

namespace driver {

namespace {

#ifndef VB_VERSION
// A build that defines VB_VERSION must give it as a quoted string, since PrintVersion passes it to
// a %s.
#define VB_VERSION "0.0.0"
#endif

// Counts the words and the single blanks between them. RunDriver's tail buffer of 128 characters
// has room for these and a closing zero.
constexpr std::size_t kTailLength = 127;

// The options after --run's two names: --output FILE once, --set FRAME.FIELD=VALUE any number
// of times, --linear once or more. Anything else, or an option without its word, makes the line
// not understood.
void ParseRunOptions(int argc, const char* const* argv, CommandLine& cl) {
  // Starts behind the program, --run, the display file and the entry frame. The step of two fits
  // an option followed by its word.
  for (int i = 4; i < argc; i += 2) {
    const char* option = argv[i];
    if (std::strcmp(option, "--linear") == 0) {
      cl.linear = true;
      // --linear has no word of its own, so half the step is taken back: from i = 4 it goes to 3,
      // and the loop's += 2 then reaches 5.
      --i;
      continue;
    }
    const bool output = std::strcmp(option, "--output") == 0;
    const bool set = std::strcmp(option, "--set") == 0;
    // Tested before argv[i + 1] is read below, so an option in last place never reads past the
    // arguments. A second --output is refused instead of replacing the first, while --set may
    // repeat. The word after an option is taken as it stands, which lets "--output -" through.
    if ((!output && !set) || i + 1 >= argc || (output && cl.output != nullptr)) {
      // Replaces the kRun set by ParseCommandLine. The file, the entry and the options read so far
      // stay filled in, so a caller has to look at form before it uses them.
      cl.form = CommandForm::kBad;
      cl.option = option;
      return;
    }
    if (output)
      cl.output = argv[i + 1];
    else
      cl.settings.push_back(argv[i + 1]);
  }
}

}  // namespace

// The first word alone picks the form; a line that matches no option keeps the default kTail and
// goes through the tail checks at the end. The pointers in the result are those of argv, not
// copies, so argv must outlive it.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  // With no arguments the form is kTail and the tail is empty, which leaves nothing to check.
  if (argc < 2) return cl;
  const char* first = argv[1];
  // Words after --help, -h or --version are ignored, unlike those after the other options.
  if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
    cl.form = CommandForm::kHelp;
  } else if (std::strcmp(first, "--version") == 0) {
    cl.form = CommandForm::kVersion;
  } else if (std::strcmp(first, "--run") == 0) {
    // A lower bound only, because options may follow the two names; ParseRunOptions judges them
    // and can still turn the form into kBad.
    if (argc >= 4) {
      cl.form = CommandForm::kRun;
      cl.file = argv[2];
      cl.entry = argv[3];
      ParseRunOptions(argc, argv, cl);
    } else {
      cl.form = CommandForm::kBad;
      cl.option = first;
    }
  } else if (std::strcmp(first, "--picture") == 0) {
    if (argc == 5) {
      cl.form = CommandForm::kPicture;
      cl.file = argv[2];
      cl.entry = argv[3];
      cl.output = argv[4];
    } else {
      cl.form = CommandForm::kBad;
      cl.option = first;
    }
  } else if (std::strcmp(first, "--test") == 0) {
    cl.update = argc == 5 && std::strcmp(argv[4], "--update") == 0;
    // The condition groups as (argc == 4 || cl.update): either the two names alone, or the two
    // names and exactly --update.
    cl.form = argc == 4 || cl.update ? CommandForm::kTest : CommandForm::kBad;
    // With five words the fifth is the one not understood: "--test A.DSP B --updat" names
    // "--updat". With any other wrong count the names are missing or too many, so --test itself is
    // named.
    cl.option = cl.form == CommandForm::kBad ? (argc == 5 ? argv[4] : first) : nullptr;
    if (cl.form == CommandForm::kTest) {
      cl.file = argv[2];
      cl.cases = argv[3];
    }
  } else if (std::strcmp(first, "--check") == 0) {
    if (argc == 3 || argc == 4) {
      cl.form = CommandForm::kCheck;
      cl.file = argv[2];
      // Null tells a missing entry frame from one that was given.
      cl.entry = argc == 4 ? argv[3] : nullptr;
    } else {
      cl.form = CommandForm::kBad;
      cl.option = first;
    }
  } else if (first[0] == '-' && first[1] != 0) {
    // "-x" is an option as "--x" is: taken for a file name, it would start a compilation.
    cl.form = CommandForm::kBad;
    // Only the first word is tested this way; a later word that starts with '-' stays part of the
    // tail, and so does a lone "-" in first place.
    cl.option = first;
  }
  // The option forms skip these checks because their names are taken from argv word by word and
  // are never joined, so a path with a blank works there.
  if (cl.form == CommandForm::kTail) {
    // The tail is the words joined by blanks; cut to its 127 characters it would end inside
    // a name or lose its final /C.
    std::size_t length = 0;
    // Each word is counted with a blank after it, one blank more than the joined tail has, hence
    // the + 1 in the test. Words of 60 and 66 characters give 61 + 67 = 128 and just fit, being
    // 127 when joined; one character more is too long.
    for (int i = 1; i < argc; ++i) length += std::strlen(argv[i]) + 1;
    if (length > kTailLength + 1) cl.form = CommandForm::kTooLong;
    // Joined by blanks, "my dir/out" would become the two names "my" and "dir/out".
    for (int i = 1; i < argc && cl.form == CommandForm::kTail; ++i) {
      // The form set here also ends this loop and keeps the next one from starting, so option
      // names the first offending word. A tab counts as a blank and is reported here, not as a
      // control character.
      if (std::strpbrk(argv[i], " \t") != nullptr) {
        cl.form = CommandForm::kBlankInName;
        cl.option = argv[i];
      }
    }
    // A name with a control character would be echoed in every progress line and message,
    // where a terminal takes an escape sequence as an order; no DOS name holds one.
    for (int i = 1; i < argc && cl.form == CommandForm::kTail; ++i) {
      for (const char* p = argv[i]; *p != 0; ++p) {
        // Where char is signed, the bytes of a UTF-8 name from 0x80 up would be negative, and
        // without the cast they would pass for control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) {
          cl.form = CommandForm::kControlInName;
          cl.option = argv[i];
          // Leaves the inner loop only; the outer one stops because form is no longer kTail.
          break;
        }
      }
    }
  }
  return cl;
}

// The text repeats by hand what ParseCommandLine accepts and the exit statuses, so a change to
// either has to be made here too.
void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage:\n"
      "  velbrick                          the workbench (batch mode when Velbrick.dsp is missing)\n"
      "  velbrick [SOURCE [DISPLAY]] /C    compile SOURCE.EDT into DISPLAY.DSP, a line per frame;\n"
      "                                    names left out are asked for on the console\n"
      "  velbrick --run FILE.DSP ENTRY     run the application in FILE.DSP from frame ENTRY\n"
      "      [--output FILE]               and write the last command, how the run ended\n"
      "                                    (\"finished\" or \"cancelled\") and the values of the\n"
      "                                    frames' named fields to FILE (- for standard\n"
      "                                    output) as JSON\n"
      "      [--set FRAME.FIELD=VALUE]...  fill a field before its frame is shown\n"
      "      [--linear]                    the dialogue as plain lines on standard input and\n"
      "                                    output, for screen readers and scripts\n"
      "  velbrick --check FILE.DSP [ENTRY] list the names in FILE.DSP's frames that name no\n"
      "                                    frame; with ENTRY also the frames not reached from\n"
      "                                    it and help sequences that lead back\n"
      "  velbrick --picture FILE.DSP FRAME OUT.svg\n"
      "                                    draw FRAME as the run shows it first, as SVG\n"
      "  velbrick --test FILE.DSP CASES [--update]\n"
      "                                    run the dialogue cases of the file CASES, the\n"
      "                                    screens compared with CASES.d/NAME.txt (--update\n"
      "                                    writes them instead), without a terminal\n"
      "  velbrick --serve FILE.DSP ENTRY   serve the application to web browsers, a session\n"
      "      [--listen HOST:PORT]          per page (127.0.0.1:0, a free port, unless given)\n"
      "      [--results DIR] [--max-sessions N] [--idle-timeout SECONDS]\n"
      "      [--set FRAME.FIELD=VALUE]...  (docs/serve.md)\n"
      "  velbrick --help, -h               this text\n"
      "  velbrick --version                the program's and the display files' version\n"
      "\n"
      "Only a final /C (a word of its own, or written onto the last name) chooses batch\n"
      "compilation; every other word is a file name. A name whose last component has no dot\n"
      "gets .EDT or .DSP. Compile errors and warnings go to standard error as\n"
      "FILE:LINE: error: TEXT and FILE:LINE: warning: TEXT.\n"
      "\n"
      "Exit status:\n"
      "  0    done\n"
      "  1    ended at an error question (any key but C) or by the exit key pressed twice\n"
      "       (--test: a case failed)\n"
      "  2    a frame failed to compile or to be stored, the source cannot be read or\n"
      "       the display file written, a name question got no answer, the display file\n"
      "       or entry frame given to --run cannot be used, a --set cannot\n"
      "       be made, the results or the picture cannot be written, --check found\n"
      "       something, --test's case file cannot be used, or the command line is not\n"
      "       understood\n"
      "  3    the input ended while a question waited for its answer\n"
      "  4    --run: the entry frame was left with Esc (the dialogue was cancelled)\n"
      "  130  interrupted (Ctrl-C)\n"
      "  128+N ended by signal N (143 for SIGTERM), the terminal put back first\n"
      "\n"
      "Environment: VB_MOUSE=off leaves the mouse to the terminal; VB_CURSOR=follow keeps\n"
      "the terminal's cursor on the current field.\n"
      "\n"
      "The manual page velbrick(1) says more.\n",
      out);
}

void PrintVersion(std::FILE* out) {
  std::fprintf(out, "velbrick %s, display files of version %s\n", VB_VERSION,
               frames::kDisplayFileVersion);
}

}  // namespace driver
