// Writing a whole file so that it is never seen half written: the bytes go to a new file
// beside it, which is renamed over the old one only once everything is on the disk.
#pragma once

#include <string>

namespace platform {

// Can a file of that name be made (its directory exists and may be written, the name is free
// or a regular file, not a directory, a device, a FIFO or a symbolic link, and leaves room for
// the temporary file's)? false with the reason in why.
bool CanReplaceFile(const char* path, std::string& why);
// path := bytes, through a temporary file in the same directory, flushed to the disk and
// renamed into place, unless the name has meanwhile come to stand for something CanReplaceFile
// refuses. false with the reason in why; an earlier file is then left as it was.
bool ReplaceFile(const char* path, const std::string& bytes, std::string& why);

// Does path name the file open on fd (the same file, whatever the names)?
bool NamesOpenFile(const char* path, int fd);

}  // namespace platform
