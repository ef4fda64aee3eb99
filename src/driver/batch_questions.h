// The questions batch compilation asks: a text (from the command line or the console) and a
// yes/no answer, and the default extension of a file name.
#pragma once

#include <cstdint>

#include "text/chars.h"

namespace driver {

// The next unused word of the command line as a name: every word is one, an absolute path
// too, except a final "/C" or "/c", which is the batch switch (written onto the last name, it
// is cut off; "/c" anywhere else belongs to the name). False when no word is left; counter
// counts the words taken. The name must fit (RequireNameFits).
bool NextNameParam(std::uint16_t& counter, text::CharsRef name);
// The next name from the command line is the answer; otherwise the question name and ":  " go
// to standard output and a line is read from standard input. An empty line is a refusal. The
// default is not used on the console.
bool AskString(text::CharsView question, text::CharsView defaultAnswer, text::CharsRef answer);
// An empty line, the question name and ":  "; keys are read, not echoed, until y, Y, n or N.
bool AskYes(text::CharsView question);
// The file layer takes names of at most 79 characters. A longer one, cut, would name another
// file: it is reported and the program ends with status 2.
inline constexpr std::size_t kLongestFileName = 79;
void RequireNameFits(text::CharsView name);
// Appends ext when the last component of name holds no ".".
void DefaultExtension(text::CharsRef name, text::CharsView ext);

}  // namespace driver
