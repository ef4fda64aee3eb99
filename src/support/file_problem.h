// What is wrong with a file name, in words a user can act on: "DATA.DSP: is a directory".
//
// Failures to open, read, create or write a named file are reported through FileErrorText, so
// that the message names the file and says what is wrong with it rather than quoting only the
// DOS error ("Access denied" stands for a directory, a read-only file and a locked file alike).
#pragma once

#include <cstdint>

#include "support/file_ops.h"
#include "text/chars.h"

namespace support {

enum class FileTrouble : std::uint8_t {
  kNone,              // nothing seen wrong; the file may still fail for a reason of its own
  kMissing,           // "not found"
  kMissingDirectory,  // "is in a directory that is not found"
  kDirectory,         // "is a directory"
  kReadOnly,          // "is read-only"
};

// What the name points at, as far as it keeps the file from being read or written. kReadOnly
// only with forWriting; kMissing only without (a file about to be created is not missing).
FileTrouble FindFileTrouble(text::CharsView name, bool forWriting);
// The words for trouble ("" for kNone).
const char* FileTroubleText(FileTrouble trouble);

// "NAME: " and the trouble; when none is seen, "NAME: " and the text of code as DosErrorText
// gives it ("Access denied"), or "cannot be opened" for code 0.
void FileErrorText(text::CharsView name, ResultCode code, bool forWriting, text::CharsRef text);

}  // namespace support
