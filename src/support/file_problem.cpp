// File errors that name the file and what is wrong with it.
#include "support/file_problem.h"

#include <cstring>

#include "platform/dos_files.h"
#include "text/strings.h"

namespace support {

namespace {

constexpr std::size_t kNameCapacity = 256;

}  // namespace

// Asks DOS for the name's attributes and sorts the answer; the file itself is not opened here.
FileTrouble FindFileTrouble(text::CharsView name, bool forWriting) {
  // The platform takes a name ended by its 0 byte, as DOS names are passed.
  char dosName[kNameCapacity] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends a name of 255
  // characters or more.
  text::Assign(name, text::CharsRef(dosName, sizeof dosName - 1));
  std::uint8_t attributes = 0;
  const ResultCode code = platform::DosGetAttributes(dosName, attributes);
  if (code == kFileNotFound) return forWriting ? FileTrouble::kNone : FileTrouble::kMissing;
  // Trouble for writing too, unlike a missing file: creating a file does not create its directory.
  if (code == kPathNotFound) return FileTrouble::kMissingDirectory;
  // Any other DOS error gives no verdict, and FileErrorText then falls back on its caller's code.
  if (code != kOk) return FileTrouble::kNone;
  // Tested before read-only, so a directory with both attributes is called a directory.
  if ((attributes & platform::kDirectoryAttribute) != 0) return FileTrouble::kDirectory;
  if (forWriting && (attributes & platform::kReadOnlyAttribute) != 0) return FileTrouble::kReadOnly;
  return FileTrouble::kNone;
}

const char* FileTroubleText(FileTrouble trouble) {
  switch (trouble) {
    case FileTrouble::kMissing:
      return "not found";
    case FileTrouble::kMissingDirectory:
      return "is in a directory that is not found";
    case FileTrouble::kDirectory:
      return "is a directory";
    case FileTrouble::kReadOnly:
      return "is read-only";
    case FileTrouble::kNone:
      break;
  }
  return "";
}

// The trouble found now outranks code: code 5 for a directory DATA gives "DATA: is a directory".
void FileErrorText(text::CharsView name, ResultCode code, bool forWriting, text::CharsRef text) {
  text::Assign(name, text);
  text::Append(text, ": ");
  const FileTrouble trouble = FindFileTrouble(name, forWriting);
  if (trouble != FileTrouble::kNone) {
    const char* why = FileTroubleText(trouble);
    // The size counts the 0 byte: 15 for "is a directory".
    text::Append(text, text::CharsView(why, std::strlen(why) + 1));
  } else if (code == kOk) {
    text::Append(text, "cannot be opened");
  } else {
    text::Chars<80> why;
    DosErrorText(code, why);
    text::Append(text, why);
  }
}

}  // namespace support
