// Shared set-up of the record file fuzz targets: the record-file stack with silent reports and
// the repair's fixed clock, a scratch file for the input bytes, a check of every record an
// index names against the file's bytes, and seed files for an empty corpus directory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/record_codec.h"
#include "files/record_file.h"
#include "files/repair.h"
#include "fuzz_check.h"
#include "lists/gen_list.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "support/file_ops.h"

namespace recordfuzz {

inline void Quiet(text::CharsView) {}
// The repair's clock: no time at all, so that made-up names do not depend on when a run is.
inline void Clock(text::CharsRef t) { t[0] = 0; }

inline const std::string& ScratchPath() {
  static const std::string p = "/tmp/vb-record-fuzz-" + std::to_string(getpid()) + ".dsp";
  return p;
}

inline text::CharsView ScratchName() {
  return text::CharsView(ScratchPath().c_str(), ScratchPath().size() + 1);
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
  files::InitRepair();
  files::RepairClock = Clock;
  support::ReportError = Quiet;
  files::RecordMessage = Quiet;
}

inline void PutFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* fp = std::fopen(ScratchPath().c_str(), "wb");
  if (size > 0) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
}

inline std::string TakeFile() {
  std::ifstream in(ScratchPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file-damage handler that only counts its calls.
inline int& DamageCalls() {
  static int n = 0;
  return n;
}
inline void CountDamage(files::RecordFile&) { ++DamageCalls(); }

inline files::IndexEntry EntryAt(files::RecordFile f, std::uint16_t i) {
  std::uint8_t b[files::kIndexEntrySize];
  std::int16_t kind = 0;
  lists::GetElmt(f->index, i, b, sizeof b, kind);
  return format::DecodeIndexEntry(b);
}

inline std::string NameOf(const files::IndexEntry& e) {
  return std::string(e.name, strnlen(e.name, files::kRecordNameLength));
}

// The current record written back into the element notation under name: the block it was
// read from, byte for byte.
inline std::string Reencoded(files::RecordFile f, const std::string& name) {
  std::string z = name + '\0';
  text::CharsView v(z.c_str(), z.size());
  std::vector<std::uint8_t> out(files::EncodedLength(
      f->currentRecord, static_cast<std::int32_t>(files::EscapedLength(name.data(), name.size()))));
  files::EncodeBlock(f->currentRecord, out.data(), 'O', v);
  return std::string(out.begin(), out.end());
}

// The values of the current record in the element notation.
inline std::string Values(files::RecordFile f) {
  std::vector<std::uint8_t> out(files::EncodedLength(f->currentRecord));
  files::EncodeBlock(f->currentRecord, out.data());
  return std::string(out.begin(), out.end());
}

// A string element (kind -2) of the block whose data are not text and one 0 byte at its end.
inline bool StringWithoutZero(const std::string& block) {
  const std::string begin("\xFD\x42\xFE\xFF", 4);
  for (std::size_t at = block.find(begin); at != std::string::npos; at = block.find(begin, at + 4)) {
    std::size_t end = block.find("\xFD\x45", at + 4);
    if (end == std::string::npos || end == at + 4 || block.find('\0', at + 4) != end - 1) return true;
  }
  return false;
}

// Reads every record the index names. A record that reads must be exactly the bytes its
// entry gives in the file (bytes); with strict, every named entry must read.
inline void ReadAll(files::RecordFile& f, const std::string& bytes, bool strict) {
  std::uint16_t n = lists::ListLength(f->index);
  for (std::uint16_t i = 1; i <= n && lists::ListLength(f->index) == n; ++i) {
    files::IndexEntry e = EntryAt(f, i);
    std::string name = NameOf(e);
    if (name.empty()) continue;
    bool read = files::GetRecord(f, text::CharsView((name + '\0').c_str(), name.size() + 1));
    if (strict) FUZZ_CHECK(read);
    if (!read) continue;
    // The entry read is the one of the name in its normal form (a foreign index may hold
    // another spelling, which no lookup reaches).
    text::Chars<files::kRecordNameLength + 1> key(f->currentName);
    std::int32_t position = 0;
    std::uint16_t used = 0, capacity = 0;
    FUZZ_CHECK(files::FindRecord(f, key, position, used, capacity));
    std::string found(f->currentName.s, f->currentName.Len());
    FUZZ_CHECK(position >= 0 && position + used <= static_cast<std::int64_t>(bytes.size()));
    std::string block = bytes.substr(position, used);
    // The list layer keeps a string up to its first 0 byte and gives it one when the file's
    // lacks it: such a block reads back that way.
    if (!StringWithoutZero(block)) FUZZ_CHECK(Reencoded(f, found) == block);
  }
}

// ---- seeds ----

inline void StoreValue(files::RecordFile& f, const std::string& name, const std::string& value) {
  std::string z = name + '\0';
  text::CharsView v(z.c_str(), z.size());
  files::PutField(f, v, "RECORD", 7, value.data(), static_cast<std::uint16_t>(value.size()));
  files::WriteRecord(f, v);
}

// Record files written through the writer: small, with records near 64 KB, with an index of
// more than one read chunk, with free space, nested lists beginning "O" and names holding 0FDh.
inline std::vector<std::string> SeedFiles() {
  std::vector<std::string> seeds;
  auto make = [&](auto fill) {
    Start();
    files::RecordFile f = nullptr;
    files::CreateRecordFile(f, ScratchName(), "");
    fill(f);
    files::CloseRecordFile(f);
    seeds.push_back(TakeFile());
  };
  make([](files::RecordFile& f) {
    for (int i = 0; i < 8; ++i) StoreValue(f, "frame" + std::to_string(i), std::string(40 + 30 * i, 'a' + i));
    StoreValue(f, std::string("n\xFDX", 3), std::string("v\xFD\x58", 3));
    files::DeleteRecord(f, "frame3");
    lists::List l = 0;
    lists::NewList(l);
    lists::Insert("ORDER", lists::kString, l, 1);
    lists::List outer = 0;
    lists::NewList(outer);
    lists::InsertBlock(&l, 4, lists::kSubList, outer, 1);
    files::PutField(f, "linked", "RECORD", lists::kSubList, &outer, 4);
    files::WriteRecord(f, "linked");
  });
  make([](files::RecordFile& f) {
    for (int i = 0; i < 3; ++i) StoreValue(f, "big" + std::to_string(i), std::string(65400 + 20 * i, 'A' + i));
    files::DeleteRecord(f, "big1");
  });
  make([](files::RecordFile& f) {
    for (int i = 0; i < 2400; ++i) StoreValue(f, "r" + std::to_string(i), std::string(1 + i % 7, 'x'));
  });
  // Rewrites that stopped half way: a pending copy of "frameP" behind its live old copy, and
  // behind its dead one.
  for (bool oldDead : {false, true}) {
    make([](files::RecordFile& f) {
      StoreValue(f, "frameP", std::string(60, 'p'));
      StoreValue(f, "frameQ", std::string(90, 'q'));
    });
    std::string& file = seeds.back();
    const std::size_t q = file.find("OframeQ");
    file[q] = files::kStatusPending;
    file[q + 6] = 'P';
    if (oldDead) file[file.find("OframeP")] = files::kStatusOpen;
    file[files::kHeaderStatusOffset] = files::kStatusOpen;
  }
  return seeds;
}

// Writes the seeds (each behind prefix) into the corpus directory named on the command line,
// when that directory is empty.
inline void SeedCorpus(int* argc, char*** argv, const std::string& prefix) {
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    if (arg[0] == '-') continue;
    std::error_code ec;
    if (!std::filesystem::is_directory(arg, ec) || !std::filesystem::is_empty(arg, ec)) return;
    int k = 0;
    for (const std::string& s : SeedFiles()) {
      std::ofstream out(std::string(arg) + "/seed" + std::to_string(k++), std::ios::binary);
      out << prefix << s;
    }
    return;
  }
}

}  // namespace recordfuzz
