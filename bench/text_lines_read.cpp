// Reading text into lines: ReadTextFile plus a GetElmt walk of every line, against
// std::getline into a std::vector<std::string> over the same files in the same run.
//
// 200,000 lines in all. A list holds at most 65535 elements, so the text is four files of
// 50,000 lines, each read into a list of its own, as the system reads its source files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lists/gen_list.h"
#include "lists/text_file.h"
#include "platform/dos_files.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "support/file_ops.h"
#include "support/paths.h"

namespace {

constexpr int kFiles = 4;
constexpr int kLinesPerFile = 50000;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// The seed starts afresh on each call, so both line endings get the same text. The file names
// repeat too, and a second call overwrites the first one's files.
std::vector<std::string> MakeFiles(const std::filesystem::path& dir, const char* lineEnd) {
  std::vector<std::string> names;
  unsigned seed = 12345;
  for (int f = 0; f < kFiles; ++f) {
    std::string text;
    for (int i = 0; i < kLinesPerFile; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The length comes from the upper bits, since the low bits of such a generator repeat after
      // short periods. The unsigned multiplication may wrap, which is well defined.
      const std::size_t len = (seed >> 16) % 72;  // 0 to 71 characters, as source text
      std::string line(len, ' ');
      for (std::size_t k = 0; k < len; ++k) line[k] = static_cast<char>('a' + (k * 7 + i) % 26);
      text += line;
      text += lineEnd;
    }
    const std::filesystem::path p = dir / ("t" + std::to_string(f) + ".txt");
    // Binary mode keeps the line ends as given. The temporary stream is closed at the end of the
    // statement, so the file is complete before it is read.
    std::ofstream(p, std::ios::binary) << text;
    names.push_back(p.string());
  }
  return names;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Best of kRounds for fn, which returns a checksum so that nothing is optimised away.
template <typename Fn>
double Best(Fn fn, unsigned long& check) {
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = Clock::now();
    // The smallest time is kept because interruptions only add to it. check keeps the last round's
    // sum, and each round reads the same files.
    check = fn();
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

// Must compute the same sum as ReadVectors: for every line its first byte, or 0 when it is empty,
// plus the line count of its file. buf is not cleared between lines, so an empty line has to
// arrive with a zero in buf[0].
unsigned long ReadLists(const std::vector<std::string>& names) {
  unsigned long sum = 0;
  char buf[256];
  for (const std::string& name : names) {
    lists::List l = 0;
    text::Chars<support::kPathCapacity> path(text::CharsView(name.c_str(), name.size() + 1));
    if (lists::ReadTextFile(path, l) != support::kOk) {
      std::fprintf(stderr, "ReadTextFile failed for %s\n", name.c_str());
      std::exit(1);
    }
    const std::uint16_t n = lists::ListLength(l);
    // Elements count from 1. The counter is wider than n because a 16-bit one would wrap to 0
    // after 65535 and never pass a full list's length.
    for (std::uint32_t i = 1; i <= n; ++i) {
      std::int16_t kind = 0;
      lists::GetElmt(l, static_cast<std::uint16_t>(i), buf, kind);
      sum += static_cast<unsigned char>(buf[0]) + n;
    }
    // Disposed of inside the timed run, as the vector's destruction is in ReadVectors, and before
    // the next file is read.
    lists::DisposeList(l);
  }
  return sum;
}

unsigned long ReadVectors(const std::vector<std::string>& names) {
  unsigned long sum = 0;
  for (const std::string& name : names) {
    std::ifstream in(name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      // Binary mode leaves the CR of a CR LF pair at the end of the line, so it is dropped here.
      // In LF files the test never matches, as the text holds only letters.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    const std::size_t n = lines.size();
    for (const std::string& s : lines) sum += static_cast<unsigned char>(s.empty() ? 0 : s[0]) + n;
  }
  return sum;
}

}  // namespace

int main() {
  platform::InitMemory();
  storage::InitVStorage();
  storage::InitDosMemory();
  lists::InitGenList();
  platform::InitDosFiles();
  support::InitDosFile();
  support::ReportError = [](text::CharsView m) { std::fprintf(stderr, "report: %.*s\n", static_cast<int>(m.Len()), m.data); };

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vb-bench-lines";
  std::filesystem::create_directories(dir);
  int status = 0;
  for (const char* end : {"\r\n", "\n"}) {
    const std::vector<std::string> names = MakeFiles(dir, end);
    unsigned long listSum = 0;
    unsigned long vectorSum = 0;
    const double lists = Best([&] { return ReadLists(names); }, listSum);
    const double vectors = Best([&] { return ReadVectors(names); }, vectorSum);
    // A mismatch means the two readers saw different lines. The figures are still printed, and
    // only the exit status tells of it.
    if (listSum != vectorSum) {
      std::printf("checksums differ: %lu against %lu\n", listSum, vectorSum);
      status = 1;
    }
    // As a double, so that the rate below is not cut to whole numbers: 200,000 lines in 0.02 s
    // print as 10.0 M lines/s.
    const double lines = double{kFiles} * kLinesPerFile;
    std::printf("%s lines, %d lines: ReadTextFile + GetElmt %.2f ms (%.1f M lines/s), "
                "getline + vector %.2f ms; ratio %.2f (below 1 is faster than getline)\n",
                end[0] == '\r' ? "CR LF" : "LF", static_cast<int>(lines), lists * 1e3, lines / lists / 1e6,
                vectors * 1e3, lists / vectors);
  }
  std::filesystem::remove_all(dir);
  return status;
}
