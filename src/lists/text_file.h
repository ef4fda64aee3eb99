// Text files as lists of lines.
#pragma once

#include "lists/gen_list.h"
#include "support/dos_file.h"
#include "text/chars.h"

namespace lists {

// Reads a text file, found along the directories of "PATH", into a new list of lines
// (kind -2, no line ends, no 0 bytes). Lines end in CR LF; in a file whose first line ends in
// a lone LF, as files written on this host do, a lone LF ends every line. A last line without
// its line end is not part of the list; a Ctrl-Z at the very end is no text. Results: the
// file layer's code, 8 (not enough memory, or more than 65535 lines), 13 (a line longer than
// 32000 bytes in a file of more than one chunk); l is null after a failure.
support::ResultCode ReadTextFile(text::CharsView name, List& l);

// Writes every element followed by CR LF to a new file (strings up to their 0 byte).
support::ResultCode WriteTextFile(text::CharsView name, List& l);

}  // namespace lists
