// Writing a whole file so that it is never seen half written: the bytes go to a new file
// beside it, which is renamed over the old one only once everything is on the disk.
#pragma once

#include <string>

namespace platform {

// Can a file of that name be made (its directory exists and may be written, the name is not a
// directory and leaves room for the temporary file's)? false with the reason in why.
bool CanReplaceFile(const char* path, std::string& why);
// path := bytes, through a temporary file in the same directory, flushed to the disk and
// renamed into place. false with the reason in why; an earlier file is then left as it was.
bool ReplaceFile(const char* path, const std::string& bytes, std::string& why);

}  // namespace platform
