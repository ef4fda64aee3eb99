// `velbrick --picture FILE.DSP FRAME OUT.svg`: a frame drawn as the run shows it first, written
// as an SVG picture, without a terminal.
#pragma once

#include "text/chars.h"

namespace driver {

// Loads the frame, shows it and starts its dialogue as a run does (the pointer bar on its
// first input field, the prompt on the status line), takes the screen as it is when the
// dialogue first waits, and writes the picture to out through a temporary file. The keys the
// dialogue reads come from the program itself and the terminal is never touched. 0 when the
// picture is written; kRunFailed (a message on standard error) otherwise.
int DrawFramePicture(text::CharsView file, text::CharsView frame, const char* out);

}  // namespace driver
