// The question and message frames of the workbench.
#include "driver/workbench_questions.h"

#include <cstring>
#include <string>

#include "driver/batch_output.h"
#include "driver/driver_state.h"
#include "entry/line_edit.h"
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/display.h"
#include "frames/display_file.h"
#include "frames/fields.h"
#include "frames/frame_run.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "support/file_ops.h"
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

// The questions whose answer names a file.
bool AsksForFileName(text::CharsView question) {
  return text::Equal(question, "EdtName") || text::Equal(question, "DspName") ||
         text::Equal(question, "FileName");
}

// One run of the question frame; false when it was cancelled (Esc).
bool RunQuestion(frames::FrameRecord& frm, text::CharsView question, text::CharsView offered,
                 bool cp437, text::CharsRef answer) {
  frames::LoadFrame(state.toolDisplayFile, frm, question);
  // The answers are the host's names, in UTF-8, while the field shows and a terminal types
  // code page 437; piped keys are the host's bytes already.
  const std::string given(offered.data, offered.Len());
  const std::string shown = cp437 ? platform::Utf8TextToCp437(given) : given;
  // The offer stands where typing begins, and a name typed at once takes its place whole. The
  // field keeps its width: blanks after the offer, up to the width the frame gave it.
  const std::size_t width = frames::FieldWidth(frm, frames::FieldIndex(frm, "TheStr"));
  std::string padded = shown.substr(0, width);
  padded.resize(width, ' ');
  frames::SetFieldValue(frm, "TheStr", text::CharsView(padded.c_str(), padded.size()), false);
  frames::ShowFrame(frm, 0, 0, 0, 0);
  frames::Command command(frm.nextFrame);
  entry::OfferNextText = true;
  frames::ControlFrame(frm, 1, "", false, command);
  entry::OfferNextText = false;
  if (text::Equal(command, frm.parentFrame)) return false;
  text::Chars<frames::kSegmentTextLength + 1> value;
  frames::GetFieldValue(frm, "TheStr", value);
  text::CompressBlanks(value);
  if (cp437) {
    const std::string host = Cp437TextToUtf8(value);
    text::AssignCut(text::CharsView(host.c_str(), host.size()), answer);
  } else {
    text::Assign(value, answer);
  }
  return true;
}

}  // namespace

bool AskStringFrame(text::CharsView question, text::CharsView defaultAnswer,
                    text::CharsRef answer) {
  frames::FrameRecord& frm = DialogueFrame();
  const bool fileName = AsksForFileName(question);
  const bool cp437 = fileName && platform::IsTerminal(support::kStdIn);
  text::Chars<frames::kSegmentTextLength + 1> offered(defaultAnswer);
  for (;;) {
    if (!RunQuestion(frm, question, offered, cp437, answer)) return false;
    // Two words are no file name: they would name a file of their first word and more.
    if (!fileName || std::memchr(answer.data, ' ', answer.Len()) == nullptr) break;
    ShowMessageFrame("BlankName");
    text::Assign(answer, offered);
  }
  // An empty answer asks for nothing: as on the console, it is a refusal.
  return text::Length(answer) > 0;
}

void ShowMessageFrame(text::CharsView name) {
  frames::Command command(name);
  frames::RunFrame(DialogueFrame(), command);
}

}  // namespace driver
