// The console forms of the batch questions.
#include "driver/batch_questions.h"

#include "driver/driver_state.h"
#include "support/dos_environment.h"
#include "support/dos_file.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace driver {

bool AskString(text::CharsView question, text::CharsView defaultAnswer, text::CharsRef answer) {
  (void)defaultAnswer;  // the console form offers none
  text::Chars<128> param;
  if (support::ParsedParam(static_cast<std::uint16_t>(state.paramCounter + 1), param) && param[0] != '/') {
    if (text::Pos("/c", param) < param.kCapacity || text::Pos("/C", param) < param.kCapacity) {
      text::SetLength(param, text::Length(param) - 2);
      text::CompressBlanks(param);
    }
    text::Assign(param, answer);
    ++state.paramCounter;
    return true;
  }
  support::WriteStr(support::kStdOut, question);
  support::WriteStr(support::kStdOut, ":  ");
  support::ReadStr(support::kStdIn, answer);
  return text::Length(answer) > 0;
}

bool AskYes(text::CharsView question) {
  support::WriteLine(support::kStdOut, "");
  support::WriteStr(support::kStdOut, question);
  support::WriteStr(support::kStdOut, ":  ");
  // The key is not echoed: the question is all the console shows.
  const std::uint16_t key = support::ReadKey(support::YesNoKeys);
  return key == 'y' || key == 'Y';
}

void DefaultExtension(text::CharsRef name, text::CharsView ext) {
  if (text::Pos(".", name) >= name.cap) text::Append(name, ext);
}

}  // namespace driver
