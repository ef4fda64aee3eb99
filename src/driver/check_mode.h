// `velbrick --check FILE.DSP [ENTRY]`: the link checker on a display file, a line per finding.
#pragma once

#include "text/chars.h"

namespace driver {

// Writes every finding to standard output as "FILE.DSP: FRAME: TEXT". 0 when there is none, 2
// when there are findings or the file cannot be opened.
int CheckDisplayFile(text::CharsView file, text::CharsView entry);

}  // namespace driver
