// Fuzz target: the record writer and compaction on files that the open check accepts.
//
// The input is a script and a file: two bytes giving the script's length, the script, and the
// file's bytes. A file whose index or whose records do not check out is left alone (the damage
// handler only counts). Every other file is opened again, and the script runs on it before any
// of its records has been read: Put (a record of up to 64 KB,
// replacing one of the file's records or a new one), Delete, Compact, Flush and Get (which must
// read what the script last put). Then the file is closed and opened again: it must open
// clean, name no record that was neither there nor put, read back every record the script put
// and every record it did not touch byte for byte, and miss every record it deleted.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "files/compact.h"
#include "record_fuzz_common.h"

namespace {

using recordfuzz::DamageCalls;

struct Model {
  std::map<std::string, std::optional<std::string>> records;  // nullopt: deleted
  std::set<std::string> unknown;  // a write that failed: its record may be either way
};

std::string NameArg(const std::vector<std::string>& names, std::uint8_t b) {
  if (!names.empty() && b < 200) return names[b % names.size()];
  std::string n = "new" + std::to_string(b % 16);
  if (b % 5 == 0) n += '\xFD';  // names that hold 0FDh
  if (b % 10 == 0) n += 'X';
  return n;
}

bool Get(files::RecordFile& f, const std::string& name, std::string& values) {
  if (!files::GetRecord(f, text::CharsView((name + '\0').c_str(), name.size() + 1))) return false;
  values = recordfuzz::Values(f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Each seed: a script that grows a record, deletes one, adds one and compacts.
  const std::string script = std::string("\x00\x05\x00\xF0\x61\x01\x07\x00\xC9\x40\x00\x33\x02", 13);
  recordfuzz::SeedCorpus(argc, argv, std::string(1, static_cast<char>(script.size())) + '\0' + script);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t scriptLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::uint8_t* script = data + 2;
  recordfuzz::Start();
  recordfuzz::PutFile(data + 2 + scriptLength, size - 2 - scriptLength);
  files::FileDamage = recordfuzz::CountDamage;
  DamageCalls() = 0;
  files::RecordFile f = nullptr;
  if (!files::OpenRecordFile(f, recordfuzz::ScratchName())) return 0;

  // What the file holds before the script; the first access of every record checks it.
  std::vector<std::string> names;
  std::map<std::string, std::string> before;
  for (std::uint16_t i = 1; i <= lists::ListLength(f->index); ++i) {
    std::string name = recordfuzz::NameOf(recordfuzz::EntryAt(f, i));
    if (!name.empty()) names.push_back(name);
  }
  for (const std::string& name : names) {
    std::string values;
    if (Get(f, name, values)) before[name] = values;
  }
  f->dirty = false;
  files::CloseRecordFile(f);
  if (DamageCalls() != 0) return 0;
  // The script runs on a file opened again, so that its writes, deletes and compactions
  // meet every record before any read of it has been checked.
  FUZZ_CHECK(files::OpenRecordFile(f, recordfuzz::ScratchName()));
  FUZZ_CHECK(DamageCalls() == 0);

  Model model;
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < scriptLength ? script[at++] : 0; };
  while (at < scriptLength) {
    std::uint8_t op = next() % 5;
    if (op == 0) {
      std::string name = NameArg(names, next());
      std::size_t length = next() | (next() << 8);
      std::uint8_t fill = next();
      std::string value(length, static_cast<char>(fill));
      for (std::size_t k = 0; k < length; k += 97) value[k] = static_cast<char>(fill ^ k);
      std::string z = name + '\0';
      text::CharsView v(z.c_str(), z.size());
      bool put = files::PutField(f, v, "RECORD", 7, value.data(), static_cast<std::uint16_t>(value.size()));
      bool written = put && files::WriteRecord(f, v);
      std::string values;
      if (written && Get(f, name, values)) {
        model.records[name] = values;
        model.unknown.erase(name);
      } else {
        // Refused (a record too long for a block): the old copy may stand or be gone.
        model.unknown.insert(name);
      }
    } else if (op == 1) {
      std::string name = NameArg(names, next());
      std::string z = name + '\0';
      if (files::DeleteRecord(f, text::CharsView(z.c_str(), z.size()))) {
        model.records[name] = std::nullopt;
        model.unknown.erase(name);
      }
    } else if (op == 2) {
      files::CompactRecordFile(f);
    } else if (op == 3) {
      files::FlushRecordFile(f);
    } else {
      std::string name = NameArg(names, next());
      auto it = model.records.find(name);
      if (it != model.records.end() && it->second && model.unknown.count(name) == 0) {
        std::string values;
        FUZZ_CHECK(Get(f, name, values));
        FUZZ_CHECK(values == *it->second);
      }
    }
    FUZZ_CHECK(DamageCalls() == 0);
  }
  files::CloseRecordFile(f);

  files::RecordFile g = nullptr;
  FUZZ_CHECK(files::OpenRecordFile(g, recordfuzz::ScratchName()));
  FUZZ_CHECK(DamageCalls() == 0);
  for (std::uint16_t i = 1; i <= lists::ListLength(g->index); ++i) {
    std::string name = recordfuzz::NameOf(recordfuzz::EntryAt(g, i));
    FUZZ_CHECK(name.empty() || before.count(name) != 0 || model.records.count(name) != 0 ||
                      std::find(names.begin(), names.end(), name) != names.end() ||
                      model.unknown.count(name) != 0);
  }
  for (const auto& [name, values] : before) {
    if (model.records.count(name) != 0 || model.unknown.count(name) != 0) continue;
    std::string now;
    FUZZ_CHECK(Get(g, name, now));
    FUZZ_CHECK(now == values);
  }
  for (const auto& [name, values] : model.records) {
    if (model.unknown.count(name) != 0) continue;
    std::string now;
    bool read = Get(g, name, now);
    FUZZ_CHECK(read == values.has_value());
    if (read) FUZZ_CHECK(now == *values);
  }
  FUZZ_CHECK(DamageCalls() == 0);
  g->dirty = false;
  files::CloseRecordFile(g);
  return 0;
}
