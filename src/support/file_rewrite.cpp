// Writing a file through a new file beside it and a rename.
#include "support/file_rewrite.h"

#include <cstring>

#include "platform/dos_files.h"
#include "support/error_report.h"

namespace support {

ResultCode BeginRewrite(Rewrite& r, text::CharsView name) {
  r = Rewrite();
  std::size_t n = name.Len();
  if (n > sizeof r.name - 1) n = sizeof r.name - 1;
  std::memcpy(r.name, name.data, n);
  r.name[n] = 0;
  return platform::DosCreateBeside(r.name, r.handle, r.temp);
}

ResultCode WriteRewrite(Rewrite& r, const void* buffer, std::uint16_t n) {
  if (n == 0) return kOk;
  std::uint16_t written = 0;
  const ResultCode code = platform::DosWrite(r.handle, buffer, n, written);
  if (code != kOk) return code;
  if (written == n) return kOk;
  ReportError(text::CharsView("No room to write."));
  return kDiskFull;
}

ResultCode EndRewrite(Rewrite& r) {
  if (r.handle == 0) return 6;
  // Every byte is on the disk before the new file takes the old one's name.
  ResultCode code = platform::DosCommit(r.handle);
  const ResultCode closed = CloseFile(r.handle);
  r.handle = 0;
  if (code == kOk) code = closed;
  // No new file: the name is a device or a pipe, written as it is.
  if (r.temp.empty()) return code;
  if (code == kOk) code = platform::DosRename(r.temp.c_str(), r.name);
  if (code != kOk) platform::DosDelete(r.temp.c_str());
  r.temp.clear();
  return code;
}

void AbandonRewrite(Rewrite& r) {
  if (r.handle != 0) CloseFile(r.handle);
  r.handle = 0;
  if (!r.temp.empty()) platform::DosDelete(r.temp.c_str());
  r.temp.clear();
}

}  // namespace support
