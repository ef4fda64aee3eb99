// The environment block and program segment prefix, built from the host process at start-up.
#include "platform/environment.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

struct EnvironmentState {
  std::uint8_t psp[kPspSize] = {};
  std::vector<std::uint8_t> block = {0, 0, 1, 0, 0};
};

EnvironmentState env;

std::string HostProgramPath(const char* argv0) {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  return argv0 != nullptr ? argv0 : "";
}

template <typename Entries>
void Build(const Entries& entries, std::string_view programPath, std::string_view tail) {
  env = EnvironmentState();
  std::vector<std::uint8_t>& b = env.block;
  b.clear();
  // Room is kept for the double 0, the count word and the path; entries that do not fit in a
  // DOS-sized block are left out whole, and a 0 byte inside one would end it early.
  const std::size_t reserve = 4 + programPath.size();
  std::size_t wanted = reserve + 1;
  for (const std::string_view e : entries) wanted += e.size() + 1;
  b.reserve(std::min(wanted, kMaxEnvironmentBytes));
  for (const std::string_view e : entries) {
    if (e.empty() || e.find('\0') != std::string_view::npos) continue;
    if (b.size() + e.size() + 1 + reserve > kMaxEnvironmentBytes) continue;
    b.insert(b.end(), e.begin(), e.end());
    b.push_back(0);
  }
  if (b.empty()) b.push_back(0);  // no entries: the block starts with its double 0
  b.push_back(0);
  b.push_back(1);
  b.push_back(0);
  b.insert(b.end(), programPath.begin(), programPath.end());
  b.push_back(0);

  // The tail: a length byte, then a blank and the text, and CR when it fits.
  std::size_t len = tail.empty() ? 0 : std::min<std::size_t>(tail.size() + 1, kPspSize - kCommandTailOffset - 1);
  env.psp[0] = 0xCD;  // INT 20h, as every prefix begins
  env.psp[1] = 0x20;
  env.psp[kCommandTailOffset] = static_cast<std::uint8_t>(len);
  if (len > 0) {
    env.psp[kCommandTailOffset + 1] = ' ';
    std::memcpy(&env.psp[kCommandTailOffset + 2], tail.data(), len - 1);
  }
  if (kCommandTailOffset + 1 + len < kPspSize) env.psp[kCommandTailOffset + 1 + len] = '\r';
}

}  // namespace

void InitEnvironment(const std::vector<std::string>& entries, std::string_view programPath,
                     std::string_view tail) {
  Build(entries, programPath, tail);
}

void InitEnvironment(int argc, const char* const* argv) {
  // The process's entries are read where they are, not copied one by one first.
  std::vector<std::string_view> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  Build(entries, HostProgramPath(argc > 0 ? argv[0] : nullptr), tail);
}

const std::uint8_t* ProgramSegmentPrefixBytes() { return env.psp; }
const std::uint8_t* EnvironmentBlock() { return env.block.data(); }
std::size_t EnvironmentBlockSize() { return env.block.size(); }

void DosGetVersion(std::uint8_t& major, std::uint8_t& minor) {
  major = 5;
  minor = 0;
}

void DosGetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  tm local{};
  localtime_r(&t, &local);
  hour = static_cast<std::uint8_t>(local.tm_hour);
  minute = static_cast<std::uint8_t>(local.tm_min);
  second = static_cast<std::uint8_t>(local.tm_sec);
  hundredths = static_cast<std::uint8_t>(tv.tv_usec / 10000);
}

}  // namespace platform
