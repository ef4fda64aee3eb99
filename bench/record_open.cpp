// Opening a clean record file against the floor of one pass over its index.
//
// For files of N records the open (header, trailer, index read into its list and every entry
// checked) is timed against reading the same index bytes with one pread and unpacking each
// 28-byte entry, which any open must at least do; and the check of the entries alone (order,
// extents, overlaps) against that pass.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/record_check.h"
#include "files/record_file.h"
#include "files/repair.h"
#include "lists/list_stack.h"
#include "platform/dos_files.h"
#include "support/error_report.h"
#include "support/file_ops.h"

#include "record_files_start.h"

namespace {

using Clock = std::chrono::steady_clock;

void Complain(text::CharsView m) {
  std::fprintf(stderr, "unexpected report: %s\n", m.data);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The best of several runs of f, in seconds.
template <typename F>
double Best(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

std::string MakeFile(const std::string& dir, std::size_t n) {
  std::string path = dir + "/open" + std::to_string(n) + ".dsp";
  files::RecordFile f = nullptr;
  files::CreateRecordFile(f, text::CharsView(path.c_str(), path.size() + 1), "");
  std::string value(200, 'v');
  for (std::size_t i = 0; i < n; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "frame%08zu", i * 7919 % 100000000);
    files::PutField(f, name, "RECORD", 7, value.data(), static_cast<std::uint16_t>(value.size()));
    files::WriteRecord(f, name);
  }
  files::CloseRecordFile(f);
  return path;
}

// The floor: the index bytes read at once and every entry unpacked.
std::size_t IndexPass(const std::string& path, std::vector<files::IndexEntry>* out = nullptr,
                      std::int32_t* end = nullptr) {
  int fd = ::open(path.c_str(), O_RDONLY);
  off_t length = ::lseek(fd, 0, SEEK_END);
  std::uint8_t trailer[4];
  ::pread(fd, trailer, 4, length - 4);
  std::int32_t dataEnd = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (trailer[3] << 24);
  std::vector<std::uint8_t> index(static_cast<std::size_t>(length - dataEnd - 6));
  ::pread(fd, index.data(), index.size(), dataEnd + 2);
  ::close(fd);
  std::size_t named = 0;
  for (std::size_t at = 0; at + files::kIndexEntrySize <= index.size(); at += files::kIndexEntrySize) {
    files::IndexEntry e = format::DecodeIndexEntry(index.data() + at);
    if (e.name[0] != 0) ++named;
    if (out != nullptr) out->push_back(e);
  }
  if (end != nullptr) *end = dataEnd;
  return named;
}

}  // namespace

int main() {
  StartRecordFiles(Complain);
  std::string dir = (std::filesystem::temp_directory_path() / "vb-bench-open").string();
  std::filesystem::create_directories(dir);
  std::printf("%8s %10s %10s %10s %12s %12s\n", "records", "open ms", "pass ms", "check ms",
              "open/pass", "check/pass");
  for (std::size_t n : {100u, 5000u, 60000u}) {
    std::string path = MakeFile(dir, n);
    text::CharsView name(path.c_str(), path.size() + 1);
    std::size_t entries = 0;
    double open = Best(15, [&] {
      files::RecordFile f = nullptr;
      files::OpenRecordFile(f, name);
      entries = lists::ListLength(f->index);
      files::CloseRecordFile(f);
    });
    std::size_t named = 0;
    double pass = Best(15, [&] { named = IndexPass(path); });
    std::vector<files::IndexEntry> all;
    std::int32_t dataEnd = 0;
    IndexPass(path, &all, &dataEnd);
    bool ok = false;
    double check = Best(15, [&] { ok = files::EntriesCheckOut(all, 25, dataEnd); });
    if (entries != n || named != n || !ok)
      std::fprintf(stderr, "index of %zu entries, %zu named, checks out: %d\n", entries, named, ok);
    std::printf("%8zu %10.3f %10.3f %10.3f %12.2f %12.2f\n", n, open * 1e3, pass * 1e3,
                check * 1e3, open / pass, check / pass);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
