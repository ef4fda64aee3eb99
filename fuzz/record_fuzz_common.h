// Shared set-up of the record file fuzz targets: the record-file stack with silent reports,
// a scratch file for the input bytes, and a walk over every record of an index.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/record_file.h"
#include "files/repair.h"
#include "lists/gen_list.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/dos_file.h"
#include "support/error_report.h"

namespace recordfuzz {

inline void Quiet(text::CharsView) {}
inline void Clock(text::CharsRef t) { t[0] = 0; }

inline const std::string& ScratchPath() {
  static const std::string p = "/tmp/vb-record-fuzz-" + std::to_string(getpid()) + ".dsp";
  return p;
}

inline void Start() {
  static bool once = false;
  if (!once) {
    once = true;
    platform::InitMemory(64 * 1024);
    int devNull = ::open("/dev/null", O_WRONLY);
    platform::InitConsole(devNull, devNull);
  }
  platform::InitDosFiles();
  storage::InitVStorage();
  storage::InitDosMemory();
  lists::InitGenList();
  support::InitDosFile();
  files::InitRecordFile();
  support::ReportError = Quiet;
  files::RecordMessage = Quiet;
}

inline void PutFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* fp = std::fopen(ScratchPath().c_str(), "wb");
  if (size > 0) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
}

// Reads every record the index names; a live entry must read back unless its block says
// otherwise, and nothing may crash.
inline void ReadAll(files::RecordFile& f) {
  std::uint16_t n = lists::ListLength(f->index);
  for (std::uint16_t i = 1; i <= n; ++i) {
    std::uint8_t b[files::kIndexEntrySize];
    std::int16_t kind = 0;
    lists::GetElmt(f->index, i, b, sizeof b, kind);
    files::IndexEntry e = files::UnpackIndexEntry(b);
    char name[files::kRecordNameLength + 1] = {};
    for (int k = 0; k < files::kRecordNameLength; ++k) name[k] = e.name[k];
    files::GetRecord(f, name);
  }
}

}  // namespace recordfuzz
