// Set-up shared by the record file tests: the emulated PC's memory and files, recorders for
// reports and messages, a scripted console for the repair's question, and byte helpers.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/record_file.h"
#include "files/repair.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/start_up.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "text/strings.h"

namespace recordtest {

struct Console {
  std::vector<std::string> reports;   // ReportError texts
  std::vector<std::string> messages;  // message names
};

inline Console& Seen() {
  static Console c;
  return c;
}

inline void RecordReport(text::CharsView m) { Seen().reports.emplace_back(m.data, m.Len()); }
inline void RecordMessage(text::CharsView m) { Seen().messages.emplace_back(m.data, m.Len()); }
inline void FixedClock(text::CharsRef t) { text::Assign(text::CharsView(" 3:07:09:45p"), t); }

// The console of the repair: answers typed on handle 0 come from a file, and what goes to
// handles 1 and 2 is kept in another. Answers beyond the given ones are "N".
class ScriptedConsole {
 public:
  explicit ScriptedConsole(const std::string& dir) : in_(dir + "/answers"), out_(dir + "/console") {
    Answer({});
  }
  ~ScriptedConsole() {
    platform::InitKeyboard(0);
    platform::InitConsole();
    if (inFd_ >= 0) ::close(inFd_);
    if (outFd_ >= 0) ::close(outFd_);
  }
  void Answer(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    for (int i = 0; i < 20000; ++i) text += "N\n";
    if (inFd_ >= 0) ::close(inFd_);
    if (outFd_ >= 0) ::close(outFd_);
    std::FILE* fp = std::fopen(in_.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
    inFd_ = ::open(in_.c_str(), O_RDONLY);
    outFd_ = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    platform::InitKeyboard(inFd_);
    platform::InitConsole(outFd_, outFd_);
  }
  std::string Text() const {
    platform::FlushConsole();
    std::ifstream in(out_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Questions() const {
    std::string t = Text();
    int n = 0;
    for (std::size_t at = t.find("truncate the file"); at != std::string::npos;
         at = t.find("truncate the file", at + 1))
      ++n;
    return n;
  }

 private:
  std::string in_, out_;
  int inFd_ = -1, outFd_ = -1;
};

// The whole record-file stack with recorders; kib chooses the size of conventional memory.
inline void StartRecords(std::uint32_t kib = 16 * 1024) {
  vbtest::StartUp(vbtest::Layer::kFilesAndScreen, {.memoryKib = kib});
  storage::VMemAvail();
  Seen() = Console{};
  support::ReportError = RecordReport;
  files::RecordMessage = RecordMessage;
  files::RepairClock = FixedClock;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRecords(); }
  void TearDown() override { platform::InitDosFiles(); }

  std::string Path(const std::string& name) const { return dir / name; }
  std::string Bytes(const std::string& name) const { return dir.Take(name); }

  testing_files::ScratchDir dir;
  ScriptedConsole console{dir.Path().string()};
};

// A string as a view with its 0 byte.
inline text::CharsView V(const std::string& s) { return text::CharsView(s.c_str(), s.size() + 1); }

// Puts value (kind -2 when it is text) as the whole record and writes it.
inline bool Store(files::RecordFile& f, const std::string& name, const std::string& value,
                  std::int16_t kind = 7) {
  return files::PutField(f, V(name), V("RECORD"), kind, value.data(),
                         static_cast<std::uint16_t>(value.size())) &&
         files::WriteRecord(f, V(name));
}

// The bytes of a record's only value, or "<missing>".
inline std::string Load(files::RecordFile& f, const std::string& name) {
  if (!files::GetRecord(f, V(name))) return "<missing>";
  if (lists::ListLength(f->currentRecord) != 1) return "<shape>";
  platform::Address a = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(f->currentRecord, 1, a, size, kind);
  return std::string(static_cast<const char*>(platform::Ptr(a)), size);
}

inline std::vector<files::IndexEntry> Entries(files::RecordFile f) {
  std::vector<files::IndexEntry> out;
  for (std::uint32_t i = 1; i <= lists::ListLength(f->index); ++i) {
    std::uint8_t b[files::kIndexEntrySize];
    std::int16_t kind = 0;
    lists::GetElmt(f->index, i, b, sizeof b, kind);
    out.push_back(format::DecodeIndexEntry(b));
  }
  return out;
}

inline std::string NameOf(const files::IndexEntry& e) {
  return std::string(e.name, strnlen(e.name, files::kRecordNameLength));
}

}  // namespace recordtest
