// Files written anew in full that are never seen half written: the bytes go to a new file
// beside the old one, which is made durable and renamed over it only when every byte is there.
// Any failure on the way leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "support/file_ops.h"
#include "text/chars.h"

namespace support {

struct Rewrite {
  FileHandle handle = 0;  // the new file, open for writing; 0 when none
  std::string temp;       // its host path; empty when the name is written as it is (a device)
  char name[80] = {};     // the file it replaces, as DOS gets the name: 79 characters at most
};

// Opens the new file beside name (it takes name's permissions); r.handle is written with
// WriteBlock. Names are cut to 79 characters as by CreateFile.
ResultCode BeginRewrite(Rewrite& r, text::CharsView name);
// DOS's extended error 27h, insufficient disk space: what a write answers that the disk could
// not take whole.
inline constexpr ResultCode kDiskFull = 39;

// Writes n bytes to the new file. A write the disk cannot take whole is reported ("No room to
// write.", as WriteBlock does) and answers kDiskFull, so that the cut file never replaces the
// old one.
ResultCode WriteRewrite(Rewrite& r, const void* buffer, std::uint16_t n);
// Commits and closes the new file and renames it over the name; after a failure the new file
// is removed, as by AbandonRewrite.
ResultCode EndRewrite(Rewrite& r);
// Closes and removes the new file; the old one stays.
void AbandonRewrite(Rewrite& r);

}  // namespace support
