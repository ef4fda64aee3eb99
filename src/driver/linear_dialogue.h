// The line dialogue (`--run ... --linear`): the run's frames as plain lines on standard output
// and answers read as lines from standard input, for screen readers, braille lines and
// scripts.
//
// The frames run through the screen dialogue itself, which decides where each answer leads:
// the line dialogue stands in for the keyboard, the field entry and the function keys, turning
// each answer into the key the screen's user would press. The screen is kept in video memory
// as always but never shown: no key is read from the terminal, so the renderer never starts.
#pragma once

#include "frames/frame.h"

namespace driver {

// From now on the dialogue of frm (the run's one frame record) is asked line by line.
void BeginLinearDialogue(frames::FrameRecord& frm);
// The run loaded a frame into the record and made its settings: its caption and text are
// written out, before anything is asked in it.
void LinearFrameLoaded(frames::FrameRecord& frm);
// The keyboard, the field entry and the function keys as they were before.
void EndLinearDialogue();

}  // namespace driver
