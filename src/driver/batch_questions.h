// The questions batch compilation asks: a text (from the command line or the console) and a
// yes/no answer, and the default extension of a file name.
#pragma once

#include "text/chars.h"

namespace driver {

// The next unused command-line parameter that does not begin with "/" is the answer (a final
// "/C" written onto it is cut off); otherwise the question name and ":  " go to standard output
// and a line is read from standard input. An empty line is a refusal. The default is not used
// on the console.
bool AskString(text::CharsView question, text::CharsView defaultAnswer, text::CharsRef answer);
// An empty line, the question name and ":  "; keys are read, not echoed, until y, Y, n or N.
bool AskYes(text::CharsView question);
// Appends ext when name holds no "." anywhere.
void DefaultExtension(text::CharsRef name, text::CharsView ext);

}  // namespace driver
