// The question and message frames of the workbench.
#include "driver/workbench_questions.h"

#include <string>

#include "driver/batch_output.h"
#include "driver/driver_state.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/fields.h"
#include "frames/frame_run.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "support/dos_file.h"
#include "text/strings.h"

namespace driver {

frames::FrameRecord& DialogueFrame() {
  frames::FrameRecord& frm = *frames::BaseFrame();
  frm.file = state.toolDisplayFile;
  return frm;
}

Answer AskYesNoFrame(text::CharsView question) {
  frames::FrameRecord& frm = DialogueFrame();
  frames::Command command(question);
  frames::RunFrame(frm, command);
  // Esc leaves with the parent frame's name and whatever field was current: that is no answer.
  if (text::Equal(command, frm.parentFrame)) return Answer::kCancelled;
  const char selector = frames::CurrentSelector(frm);
  return selector == 'Y' || selector == 'y' ? Answer::kYes : Answer::kNo;
}

bool AskYesFrame(text::CharsView question) { return AskYesNoFrame(question) == Answer::kYes; }

namespace {

// The file-name questions. Their answers are the host's names, in UTF-8, while the field shows
// and a terminal types code page 437; piped keys are the host's bytes already.
bool AsksForFileName(text::CharsView question) {
  return platform::IsTerminal(support::kStdIn) &&
         (text::Equal(question, "EdtName") || text::Equal(question, "DspName") ||
          text::Equal(question, "FileName"));
}

}  // namespace

bool AskStringFrame(text::CharsView question, text::CharsView defaultAnswer,
                    text::CharsRef answer) {
  frames::FrameRecord& frm = DialogueFrame();
  frames::LoadFrame(state.toolDisplayFile, frm, question);
  const bool fileName = AsksForFileName(question);
  const std::string shown =
      fileName ? platform::Utf8TextToCp437(std::string(defaultAnswer.data, defaultAnswer.Len()))
               : std::string(defaultAnswer.data, defaultAnswer.Len());
  frames::SetFieldValue(frm, "TheStr", text::CharsView(shown.c_str(), shown.size()), true);
  frames::ShowFrame(frm, 0, 0, 0, 0);
  frames::Command command(frm.nextFrame);
  frames::ControlFrame(frm, 1, "", false, command);
  if (text::Equal(command, frm.parentFrame)) return false;
  text::Chars<frames::kSegmentTextLength + 1> value;
  frames::GetFieldValue(frm, "TheStr", value);
  text::CompressBlanks(value);
  if (fileName) {
    const std::string host = Cp437TextToUtf8(value);
    text::AssignCut(text::CharsView(host.c_str(), host.size()), answer);
  } else {
    text::Assign(value, answer);
  }
  // An empty answer asks for nothing: as on the console, it is a refusal.
  return text::Length(answer) > 0;
}

void ShowMessageFrame(text::CharsView name) {
  frames::Command command(name);
  frames::RunFrame(DialogueFrame(), command);
}

}  // namespace driver
