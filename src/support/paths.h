// File names and the search path: splitting DOS path names, the current drive and directory,
// opening a file along the program's directory, the current directory and a variable such as
// PATH, and cutting a file at its current position.
#pragma once

#include "support/file_ops.h"
#include "text/chars.h"

namespace support {

inline constexpr std::size_t kPathCapacity = 81;  // 80 characters and the 0 byte

// "A" plus the DOS drive number: "C" here.
char CurrentDrive();
// dir := "\" and the drive's current directory ("\" for the root). The drive is upper-cased
// first; "Z" asks for the default drive.
ResultCode GetCurrentDir(char drive, text::CharsRef dir);
// Splits path into drive (an upper-case letter; "Z" or none means the current drive),
// directory (ending in a backslash, the current directory when none is given) and name
// (empty when the rest holds "*" or "?").
void SplitPath(text::CharsView path, char& drive, text::CharsRef dir, text::CharsRef name);
// Opens name as given; else its bare name in the program's directory, then in the current
// directory, then in each directory of envVar (";"-separated; a ":" that does not follow a
// drive letter separates too, as in the host's PATH). Afterwards name holds: the name as given
// or the path along envVar that opened; the bare name when the program's or the current
// directory had it, or when nothing opened. The result is the code of the last attempt;
// nothing is reported.
ResultCode OpenSearch(FileHandle& h, text::CharsRef name, text::CharsView envVar);
// Ends the file at the current position and commits it.
void TruncateHere(FileHandle h);

}  // namespace support
