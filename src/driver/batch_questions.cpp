// The console forms of the batch questions.
#include "driver/batch_questions.h"

#include <string>

#include "driver/batch_output.h"
#include "driver/command_line.h"
#include "driver/driver_state.h"
#include "driver/workbench_questions.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support/dos_environment.h"
#include "support/file_ops.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace driver {

namespace {

// A line typed at a terminal arrives in code page 437, as keys do; a file name is the host's,
// in UTF-8, as it is on the command line. Piped answers are the host's bytes already.
void TypedNameToHost(text::CharsRef name) {
  const std::string host = Cp437TextToUtf8(name);
  text::AssignCut(text::CharsView(host.c_str(), host.size()), name);
}

bool EndsInSwitch(text::CharsView word) {
  const std::size_t n = word.Len();
  return n >= 2 && word[n - 2] == '/' && (word[n - 1] == 'C' || word[n - 1] == 'c');
}

}  // namespace

bool NextNameParam(std::uint16_t& counter, text::CharsRef name) {
  text::Chars<128> param;
  const auto n = static_cast<std::uint16_t>(counter + 1);
  if (!support::ParsedParam(n, param)) return false;
  text::Chars<128> next;
  if (!support::ParsedParam(static_cast<std::uint16_t>(n + 1), next) && EndsInSwitch(param)) {
    // The last word: a final "/C" is the switch, alone or written onto the name.
    if (param.Len() == 2) return false;
    text::SetLength(param, param.Len() - 2);
  }
  RequireNameFits(param);
  text::Assign(param, name);
  ++counter;
  return true;
}

bool AskString(text::CharsView question, text::CharsView defaultAnswer, text::CharsRef answer) {
  if (!state.batch) return AskStringFrame(question, defaultAnswer, answer);
  (void)defaultAnswer;  // the console form offers none
  if (NextNameParam(state.paramCounter, answer)) return true;
  support::WriteStr(support::kStdOut, question);
  support::WriteStr(support::kStdOut, ":  ");
  support::ReadStr(support::kStdIn, answer);
  if (platform::IsTerminal(support::kStdIn)) TypedNameToHost(answer);
  return text::Length(answer) > 0;
}

bool AskYes(text::CharsView question) {
  if (!state.batch) return AskYesFrame(question);
  support::WriteLine(support::kStdOut, "");
  if (platform::IsTerminal(support::kStdIn)) {
    // At a terminal the answer is a line, as the names are: a key read would bring up the
    // screen, which would cover the console and its question.
    for (;;) {
      support::WriteStr(support::kStdOut, question);
      support::WriteStr(support::kStdOut, ":  ");
      text::Chars<80> answer;
      support::ReadStr(support::kStdIn, answer);
      std::size_t i = 0;
      while (answer[i] == ' ') ++i;
      const char c = answer[i];
      if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') return c == 'y' || c == 'Y';
    }
  }
  support::WriteStr(support::kStdOut, question);
  support::WriteStr(support::kStdOut, ":  ");
  // The key is not echoed: the question is all the console shows.
  const std::uint16_t key = support::ReadKey(support::YesNoKeys);
  return key == 'y' || key == 'Y';
}

void RequireNameFits(text::CharsView name) {
  if (name.Len() <= kLongestFileName) return;
  support::WriteStr(support::kStdErr, name);
  support::WriteLine(support::kStdErr, ": a file name has at most 79 characters");
  platform::Exit(kExitUsage);
}

void DefaultExtension(text::CharsRef name, text::CharsView ext) {
  // Only the last component counts: a dot in a directory ("v1.0/OUT", "../orders") is no
  // extension.
  const std::size_t n = name.Len();
  for (std::size_t i = n; i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return;
    if (c == '/' || c == '\\') break;
  }
  text::Append(name, ext);
}

}  // namespace driver
