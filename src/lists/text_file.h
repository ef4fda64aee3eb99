// Text files as lists of lines.
#pragma once

#include "lists/gen_list.h"
#include "support/file_ops.h"
#include "text/chars.h"

namespace lists {

// Reads a text file, found along the directories of "PATH", into a new list of lines
// (kind -2, no line ends, no 0 bytes). Lines end in CR LF; in a file whose first line ends in
// a lone LF, as files written on this host do, a lone LF ends every line. A last line without
// its line end is not part of the list; a Ctrl-Z at the very end is no text. Results: the
// file layer's code, 8 (not enough memory, or more than 65535 lines), 13 (a line longer than
// 32000 bytes in a file of more than one chunk); l is null after a failure.
support::ResultCode ReadTextFile(text::CharsView name, List& l);

// How the lines of a text file end.
enum class LineEnds { kCrLf, kLf };

// As above; ends := how the file's lines end (its first line end decides; a file without any
// is taken as this host's, LF), so that writing it back keeps them.
support::ResultCode ReadTextFile(text::CharsView name, List& l, LineEnds& ends);

// Writes every element (strings up to their 0 byte) followed by the line end as the file's
// new contents. The text goes to a new file beside it, which takes the old one's permissions
// and its place only once it is whole on the disk: a failed write leaves the old file as it
// was.
support::ResultCode WriteTextFile(text::CharsView name, List& l,
                                  LineEnds ends = LineEnds::kCrLf);

}  // namespace lists
