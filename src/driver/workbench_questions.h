// The workbench's forms of the questions and messages: frames of the tool display file run in
// the dialogue frame record.
#pragma once

#include "frames/frame.h"
#include "text/chars.h"

namespace driver {

// The dialogue frame record: the base frame made when the tool display file was opened, its
// display file the tool display file.
frames::FrameRecord& DialogueFrame();

// How a yes/no question frame was left.
enum class Answer { kYes, kNo, kCancelled };

// The yes/no question frame q: yes when the dialogue ends on the field whose selector is "Y"
// (either case), cancelled when it was left with Esc, else no.
Answer AskYesNoFrame(text::CharsView question);

// The yes/no question frame q: yes when the dialogue ends on the field whose selector is "Y"
// (either case) and was not cancelled; Esc counts as no.
bool AskYesFrame(text::CharsView question);

// The text question frame q with its field "TheStr" set to the default (right-justified); the
// answer is the field's text with blanks compressed. False when the question was cancelled
// (Esc) or left empty.
bool AskStringFrame(text::CharsView question, text::CharsView defaultAnswer,
                    text::CharsRef answer);

// Shows a message frame of the tool display file ("FileError", "NoCurrent") and waits for it.
void ShowMessageFrame(text::CharsView name);

}  // namespace driver
